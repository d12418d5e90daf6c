/*
 * Second level of the start-up registration: register_application_commands calls this first, and
 * the calls here go on to the kinds, commands and views of objects. The kind creators are entered
 * ahead of the commands that declare objects. The statistics, correlogram, filter and seasonal
 * views come from the analysis folders and are hooked in here, next to the view commands.
 */
#include "app/command/object_command_registration.h"

#include "analysis/seasonal/seasonal_views.h"
#include "analysis/series_procs/series_filter_views.h"
#include "analysis/series_tests/correlogram_views.h"
#include "analysis/tabulate/statistics_views.h"
#include "app/command/help_commands.h"
#include "app/command/object_copy.h"
#include "app/command/object_copyattr.h"
#include "app/command/object_declarations.h"
#include "app/command/object_delete_rename.h"
#include "app/command/object_forwarded_commands.h"
#include "app/command/object_kind_creators.h"
#include "app/command/object_view_commands.h"
#include "app/command/utility_commands.h"

void register_object_commands() {
  register_object_kind_creators();
  register_object_declaration_commands();
  register_object_copy_commands();
  register_object_copyattr_commands();
  register_object_delete_rename_commands();
  register_object_view_commands();
  register_statistics_views();
  register_correlogram_views();
  register_series_filter_views();
  register_seasonal_views();
  register_object_forwarded_commands();
  register_utility_commands();
  register_help_commands();
}
