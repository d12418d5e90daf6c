/*
 * Registers the text object kind, then the log commands.
 */
#include "app/command/text_object_commands.h"

#include "app/command/log_commands.h"
#include "app/command/text_object.h"

void register_text_object_commands() {
  register_text_object_kind();
  register_log_commands();
}
