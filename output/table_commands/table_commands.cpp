/*
 * Hands the table functions to the registries and hooks of the command layer, which call them back
 * when a command needs them. No table is built during registration. register_table_commands
 * therefore has to run before a command that relies on these hooks.
 */
#include "output/table_commands/table_commands.h"

#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/object_commands/object_kind_creators.h"
#include "lang/session_commands/settings_commands.h"
#include "lang/workfile_commands/import_table_commands.h"
#include "output/table_commands/imported_series_table.h"
#include "output/table_commands/table_command_options.h"
#include "output/table_commands/text_table.h"
#include "output/table_commands/theme_command.h"
#include "output/table_commands/workfile_listing.h"
#include "output/table_commands/workfile_statistics.h"
#include "output/tables/dense_sheet.h"

namespace {

void register_table_kind() {
  register_object_creator(kObjTable, [](const ObjectCreateRequest& r) -> nobject* {
    int rows = 1, cols = 1;
    // The request gives rows first and columns second, while the DenseSheet constructor takes
    // columns first.
    if (!request_size(r, 0, 1, rows) || !request_size(r, 1, 1, cols)) return nullptr;
    return new DenseSheet(cols, rows);
  });
  register_object_resizer(kObjTable, [](nobject& obj, int rows, int cols) {
    auto* sheet = dynamic_cast<DenseTable*>(&obj);
    // Sizes below 1 are raised to 1, so 0 rows by 5 columns becomes 1 by 5. An object that is no
    // DenseTable gives false.
    return sheet && sheet->Resize(std::max(cols, 1), std::max(rows, 1));
  });
}

}  // namespace

void register_table_commands() {
  register_table_kind();
  register_command("WFSTATS", wfstats_command, kWorkfileStatisticsOptions);
  register_command("WFDIR", wfdir_command, kWorkfileListingOptions);
  register_command("WFDETAILS", wfdetails_command, kWorkfileListingOptions);
  set_process_output_table([](ExecutionHandler& handler, const std::string& name, const std::string& text) {
    // The page is looked up when the output arrives, so the table goes to the page current at that
    // moment.
    ObjectHolder* page = handler.Context().CurrentPage();
    if (!page) {
      SetError(kErrNoActiveWorkfile);
      return false;
    }
    return text_to_table(page, name, text, '\n', '\t', true);
  });
  set_imported_series_table(imported_series_table);
  register_theme_commands();
  // Only installs the function; the theme is not built here.
  set_settings_follower(build_startup_theme);
}
