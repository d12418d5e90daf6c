/*
 * Start-up wiring for the command layer: one function calls the registration functions of the
 * command families one after another. No result is looked at between the calls, so the list runs
 * on whatever a family reports. Some entries fan out further: register_object_commands and
 * register_command_window_commands work through lists of their own.
 */
#include "app/command/application_commands.h"

#include "app/command/attribute_import_command.h"
#include "app/command/command_window_commands.h"
#include "app/command/estimation_commands.h"
#include "app/command/graph_commands.h"
#include "app/command/import_commands.h"
#include "app/command/import_table_commands.h"
#include "app/command/link_commands.h"
#include "app/command/matrix_series_commands.h"
#include "app/command/object_command_registration.h"
#include "app/command/page_data_commands.h"
#include "app/command/readwrite_commands.h"
#include "app/command/sample_commands.h"
#include "app/command/sendkeys_command.h"
#include "app/command/series_commands.h"
#include "app/command/settings_commands.h"
#include "app/command/theme_command.h"
#include "app/command/valmap_views.h"
#include "app/command/window_close_command.h"
#include "app/command/workfile_commands.h"

// A new command family needs its header included above and its call added to this list, or to one
// of the nested lists that it calls.
void register_application_commands() {
  register_object_commands();
  register_workfile_commands();
  register_page_commands();
  register_page_data_commands();
  register_sample_commands();
  register_series_commands();
  register_command_window_commands();
  register_estimation_commands();
  register_graph_commands();
  register_readwrite_commands();
  register_link_commands();
  register_import_commands();
  register_import_table_commands();
  register_attribute_import_command();
  register_matrix_series_commands();
  register_settings_commands();
  register_window_close_command();
  register_sendkeys_commands();
  register_theme_commands();
  register_valmap_views();
}
