/*
 * Gathers the registration functions of the workfile command groups behind one call, so that
 * start-up needs to make only this one.
 */
#include "lang/workfile_commands/workfile_command_registration.h"

#include "lang/workfile_commands/attribute_import_command.h"
#include "lang/workfile_commands/import_commands.h"
#include "lang/workfile_commands/import_table_commands.h"
#include "lang/workfile_commands/link_commands.h"
#include "lang/workfile_commands/page_commands.h"
#include "lang/workfile_commands/page_data_commands.h"
#include "lang/workfile_commands/readwrite_commands.h"
#include "lang/workfile_commands/sample_commands.h"
#include "lang/workfile_commands/window_close_command.h"
#include "lang/workfile_commands/workfile_commands.h"

void register_workfile_commands() {
  // This call also registers the range and page structure commands and the dependency updating,
  // which therefore have no line of their own here.
  register_workfile_file_commands();
  register_page_commands();
  register_page_data_commands();
  register_sample_commands();
  register_readwrite_commands();
  register_link_commands();
  register_import_commands();
  register_import_table_commands();
  register_attribute_import_command();
  register_window_close_command();
}
