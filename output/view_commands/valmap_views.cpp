/*
 * Builds two views of a value map and plugs them into the object view hooks: view code 1 gives a
 * text object of summary lines, view code 3 a one-column table of usage rows. The options hook and
 * the run hook share one test of object type and code, so they accept the same views. The built
 * object is released to the caller as a raw pointer, which is null when building the table failed.
 */
#include "output/view_commands/valmap_views.h"

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_view_hooks.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/value_map_report.h"
#include "data/workfile/page.h"
#include "lang/command/name_environment.h"
#include "output/tables/dense_table.h"
#include "output/text_objects/text_object.h"

namespace {

constexpr int kViewStats = 1;
constexpr int kViewUsage = 3;
constexpr int kUsageColumnWidth = 400;
constexpr int kUsageSpareRows = 10;

std::unique_ptr<TextObject> summary_view(const ValMap& map) {
  auto text = std::make_unique<TextObject>(0, 0);
  for (const std::string& line : valmap_summary_lines(map)) text->Append(std::string_view(line), true);
  return text;
}

std::unique_ptr<DenseTable> usage_view(const ValMap& map) {
  const ObjectHolder* holder = const_cast<ValMap&>(map).GetHolder();
  // A map without a holder is looked up on the current page; a holder that is not a workfile
  // leaves page null and ends in the error below.
  const workfile* page = holder ? dynamic_cast<const workfile*>(holder) : current_workfile();
  if (!page) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  const std::vector<ValMapUsageRow> rows = valmap_usage_rows(map, *page, table_date_stamp());
  auto table = std::make_unique<DenseTable>(1, static_cast<int>(rows.size()) + kUsageSpareRows);
  table->SetColWidth(0, kUsageColumnWidth);
  for (size_t r = 0; r < rows.size() && !ErrorCode(); ++r) {
    const int row = static_cast<int>(r);
    if (rows[r].rule) table->SetRowLineFlag(row, 1);
    else table->SetText(0, row, rows[r].text);
  }
  // The table was made ten rows longer than its content; with four rows of content, hiding starts
  // at row 4, the first spare one.
  table->HideRowsFrom(static_cast<int>(rows.size()));
  if (ErrorCode()) return nullptr;
  return table;
}

bool is_valmap_view(const nobject& obj, int code) {
  return dynamic_cast<const ValMap*>(&obj) && (code == kViewStats || code == kViewUsage);
}

// The summary and the usage table take no options.
const OptionTable* valmap_view_options(const nobject& obj, int code) {
  return is_valmap_view(obj, code) ? &kNoOptions : nullptr;
}

object* run_valmap_view(nobject& obj, int& code, const CommandOptions&, const vstring&, bool* handled) {
  // Leaves handled unset, which tells a view that belongs elsewhere from one that failed here, as
  // both return null.
  if (!is_valmap_view(obj, code)) return nullptr;
  auto* map = static_cast<ValMap*>(&obj);
  *handled = true;
  if (code == kViewStats) return summary_view(*map).release();
  return usage_view(*map).release();
}

}  // namespace

void register_valmap_views() {
  register_object_view_hook(ObjectViewHook{nullptr, valmap_view_options, run_valmap_view});
}
