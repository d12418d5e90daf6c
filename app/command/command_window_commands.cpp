/*
 * Runs six registration functions in a fixed order, so that register_application_commands needs
 * just one call for the command window; no result is checked between them.
 */
#include "app/command/command_window_commands.h"

#include "app/command/log_commands.h"
#include "app/command/process_commands.h"
#include "app/command/processor_state.h"
#include "app/command/rtf_echo.h"
#include "app/command/text_object.h"
#include "app/shell/idle_processing.h"

void register_command_window_commands() {
  register_text_object_kind();
  register_log_commands();
  register_processor_state_commands();
  register_process_commands();
  register_rtf_echo();
  register_exit_command();
}
