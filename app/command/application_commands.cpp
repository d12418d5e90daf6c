#include "app/command/application_commands.h"

void register_application_commands() {
}
