/*
 * Gathers the session commands into one call: each group's own function is run once, in a fixed
 * order, and the groups shown pass names, handlers and option tables to the dispatcher.
 */
#include "lang/session_commands/session_command_registration.h"

#include "lang/session_commands/environment_commands.h"
#include "lang/session_commands/help_commands.h"
#include "lang/session_commands/idle_processing.h"
#include "lang/session_commands/processor_state.h"
#include "lang/session_commands/sendkeys_command.h"
#include "lang/session_commands/settings_commands.h"
#include "lang/session_commands/utility_commands.h"

void register_session_commands() {
  register_help_commands();
  register_utility_commands();
  register_processor_state_commands();
  register_environment_commands();
  register_exit_command();
  register_settings_commands();
  register_sendkeys_commands();
}
