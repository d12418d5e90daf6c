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
  table->HideRowsFrom(static_cast<int>(rows.size()));
  if (ErrorCode()) return nullptr;
  return table;
}

object* run_valmap_view(nobject& obj, int& code, const vstring&, const vstring&, bool* handled) {
  auto* map = dynamic_cast<ValMap*>(&obj);
  if (!map || (code != kViewStats && code != kViewUsage)) return nullptr;
  *handled = true;
  if (code == kViewStats) return summary_view(*map).release();
  return usage_view(*map).release();
}

}  // namespace

void register_valmap_views() { register_object_view_hook(ObjectViewHook{nullptr, run_valmap_view}); }
