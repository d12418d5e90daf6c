#include "app/shell/command_registration.h"

#include "analysis/seasonal/seasonal_views.h"
#include "analysis/series_procs/series_filter_views.h"
#include "analysis/series_tests/correlogram_views.h"
#include "analysis/tabulate/statistics_views.h"
#include "estimation/equation/equation_view_lines.h"
#include "estimation/equation/estimation_commands.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/session_commands/session_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"
#include "output/graph_commands/commands/graph_commands.h"
#include "output/table_commands/table_commands.h"
#include "output/text_objects/text_object_commands.h"
#include "output/view_commands/view_command_registration.h"

// A word registered twice runs the handler registered last, and the view hooks of objects are
// asked in the order they were registered: the order below is part of the behaviour.
void register_all_commands() {
  register_object_commands();
  // LINK replaces the declaration of a link.
  register_workfile_commands();
  register_session_commands();
  register_text_object_commands();
  register_view_commands();
  register_statistics_views();
  register_correlogram_views();
  register_series_filter_views();
  register_seasonal_views();
  register_table_commands();
  // DO, SHOW, PRINT and FREEZE of graph views, and GRAPH, replace the view commands' and the
  // declaration's.
  register_graph_commands();
  register_estimation_commands();
  register_equation_view_lines();
}
