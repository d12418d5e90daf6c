/*
 * Builds a text table that summarizes a workbook page by page, and lets a command show or keep it.
 * The builder writes four heading lines, then passes one running row number by reference through
 * put_page and put_structure, so each block starts where the last one stopped. Within a page the
 * objects are tallied by type code first, and the rows are written from the tallies afterwards.
 * The command picks the workbook, builds the table, shows it, and hands it to the current page
 * when an output name is given.
 */
#include "output/table_commands/workfile_statistics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/page.h"
#include "data/workfile/page_structure.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/object_commands/command_objects.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"

using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

// Type codes index the tally arrays directly, so every code in kDataKinds has to stay below this
// size; the largest there is 49.
constexpr int kKindCodes = 50;
constexpr int kUndatedCode = 39;
constexpr int kRowsPerPage = 60;
constexpr int kColumnWidths[] = {30, 120, 150, 150, 100};
// The kinds that carry data points, in the order they are listed.
constexpr int kDataKinds[] = {44, 15, 43, 42, 41, 40, 35, 49};
constexpr int kAlphaCode = 15;

// The display name of a frequency code.
std::string frequency_display_name(int code) {
  // The position is the code: 10 gives Annual and 39, the last entry, gives Undated, which must
  // stay equal to kUndatedCode. Codes outside the list give an empty name.
  static const char* const kNames[] = {
      "20Year",   "10Year",   "9Year",    "8Year",    "7Year",    "6Year",    "5Year",    "4Year",
      "3Year",    "2Year",    "Annual",   "Semiannual", "Quarterly", "Monthly", "Bimonthly", "Fortnight",
      "Ten-day",  "Weekly",   "Daily5",   "Daily",    "12Hour",   "8Hour",    "6Hour",    "4Hour",
      "3Hour",    "2Hour",    "Hour",     "30Minute", "20Minute", "15Minute", "10Minute", "5Minute",
      "2Minute",  "Minute",   "30Second", "15Second", "10Second", "5Second",  "Second",   "Undated"};
  return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : std::string();
}

std::string g12(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", x);
  return text;
}

bool is_data_kind(int code) {
  for (int k : kDataKinds)
    if (k == code) return true;
  return false;
}

// The structure lines of a page, in column 1 from row on.
void put_structure(DenseTable& table, int& row, workfile& page) {
  // Dereferenced without a test, because put_page returns early for a page that has no structure.
  const WFStructure& st = *page.Structure();
  const WFIrregular* irr = st.UseIrregular() ? st.Irregular() : nullptr;
  std::string text = "Workfile structure: ";
  if (irr && irr->IdCount() > 0) {
    const int code = freq_code_from_unit(st.Frequency().unit, 1);
    const std::string name = frequency_display_name(code);
    const int ids = irr->IdCount();
    // With several ids the page is a panel, for example "Panel - Annual". With one, a date id
    // gives "Monthly (irregular)" and any other id the bare frequency name. The undated code has
    // its own wording in the first two cases.
    if (ids > 1)
      text += code == kUndatedCode ? (irr->HasDateId() ? "Integer dates" : "Undated") : "Panel - " + name;
    else if (irr->HasDateId())
      text += code == kUndatedCode ? std::string("Integer date irregular") : name + " (irregular)";
    else
      text += name;
    table.SetText(1, row++, text);
    std::string names, sizes;
    // Ids are listed from the last to the first, and names and sizes share the loop so that they
    // line up: sizes 12 for id 0 and 5 for id 1 read "5 x 12".
    for (int k = ids - 1; k >= 0; --k) {
      const char* join = k == ids - 1 ? "" : " x ";
      names += join + irr->IdName(k).str();
      sizes += join + std::to_string(irr->DimensionSize(k));
    }
    table.SetText(1, row++, (ids > 1 ? "Indices: " : "Index: ") + names);
    table.SetText(1, row++, "Panel dimension: " + sizes);
    return;
  }
  if (page.FrequencyCode() == kUndatedCode)
    text += st.IsUnstructured() ? "Unstructured/Undated" : "Integer dates";
  else
    text += frequency_display_name(page.FrequencyCode());
  table.SetText(1, row++, text);
}

void put_page(DenseTable& table, int& row, workfile& page) {
  if (!page.Structure()) return;
  table.SetText(0, row++, "Page: " + page.Name().str());
  put_structure(table, row, page);
  table.SetText(1, row++,
                "Range: " + page.Structure()->Describe().str() + "   --   " + std::to_string(page.ObsCount()) +
                    " obs");

  std::array<unsigned, kKindCodes> counts{};
  std::array<double, kKindCodes> points{};
  double characters = 0;
  const int n = page.ObsCount();
  for (const auto& obj : page.Objects()) {
    // Only what the page window lists; the built-in C and RESID are the page's own.
    if (!obj->IsUserVisible() || page.BuiltinIndex(*obj) >= 0) continue;
    const int code = obj->TypeCode();
    if (code < 0 || code >= kKindCodes) continue;
    ++counts[static_cast<size_t>(code)];
    double add = 0;
    // An alpha series or code 44 adds one point per observation, code 35 adds one, a matrix its
    // length, and the rest nothing. With 100 observations an alpha series of width 8 adds 100
    // points and 800 characters.
    if (auto* alpha = dynamic_cast<seriesAlpha*>(obj.get())) {
      add = n;
      characters += static_cast<double>(n) * alpha->Width();
    } else if (code == 44) {
      add = n;
    } else if (code == 35) {
      add = 1;
    } else if (auto* m = dynamic_cast<BaseMatrix*>(obj.get())) {
      add = m->Length();
    }
    points[static_cast<size_t>(code)] += add;
  }

  using namespace cellflag;
  const uint32_t rightAligned = kJustRight;
  table.PutString(1, row, "Object", kUnderLine | kJustLeft);
  table.PutString(2, row, "Count", kUnderLine | kJustRight);
  table.PutString(3, row, "Data Points", kUnderLine | kJustRight);
  table.SetRowHeight(row, table.GetRowHeight(row) * 12 / 10);
  ++row;

  unsigned totalCount = 0;
  double totalPoints = 0;
  int lastKindRow = -1;
  // Writes one row for a kind and adds it to the totals; a kind with no objects takes no row. Only
  // the data kinds fill the third column and count towards the total points.
  auto put_kind = [&](int code) {
    const unsigned count = counts[static_cast<size_t>(code)];
    if (count == 0) return;
    table.PutString(1, row, lower_ascii(object_type_word(code, false).str()), kJustLeft);
    table.PutString(2, row, std::to_string(count), rightAligned);
    if (is_data_kind(code)) {
      table.PutString(3, row, g12(points[static_cast<size_t>(code)]), rightAligned);
      if (code == kAlphaCode) table.SetCellComment(3, row, g12(characters) + " characters");
      totalPoints += points[static_cast<size_t>(code)];
    }
    totalCount += count;
    lastKindRow = row++;
  };
  for (int code : kDataKinds) put_kind(code);
  for (int code = 0; code < kKindCodes; ++code)
    if (!is_data_kind(code)) put_kind(code);
  // The line above Total goes under the last kind written, which is known only after both loops; a
  // page with nothing listed gets none.
  if (lastKindRow >= 0)
    for (int c = 1; c <= 3; ++c) table.SetCellFlags(c, lastKindRow, kUnderLine);

  table.PutString(1, row, "Total", cellflag::kJustLeft);
  table.PutString(2, row, std::to_string(totalCount), rightAligned);
  table.PutString(3, row, g12(totalPoints), rightAligned);
  row += 2;
}

}  // namespace

std::unique_ptr<DenseTable> workbook_statistics_table(workbook& book) {
  if (ErrorCode()) return nullptr;
  auto table = std::make_unique<DenseTable>(5, kRowsPerPage * std::max(book.PageCount(), 1));
  table->SetText(0, 0, "Workfile Statistics");
  table->SetText(0, 1, table_date_stamp());
  table->SetText(0, 2, "Name: " + open_workbook_name(&book).str());
  table->SetText(0, 3, "Number of pages: " + std::to_string(book.PageCount()));
  for (int c = 0; c < static_cast<int>(std::size(kColumnWidths)); ++c) table->SetColWidth(c, kColumnWidths[c]);
  int row = 5;
  for (int i = 0; i < book.PageCount() && !ErrorCode(); ++i) put_page(*table, row, *book.PageAt(i));
  // row is now the first unused one, so the spare rows from the allowance of 60 a page stay out of
  // sight.
  table->HideRowsFrom(row);
  return table;
}

void wfstats_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (require_open_workbook()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (!words.empty() && !select_open_workfile(vstring(words.front()))) return;
  std::unique_ptr<DenseTable> table = workbook_statistics_table(*current_workbook());
  if (!table) return;
  handler.Context().Host().Present(*table, ObjectView{});
  const std::string out = upper_ascii(parts.options.Value("out"));
  workfile* page = current_workfile();
  if (out.empty() || !page) return;
  if (!object_cmd::place_replacing(*page, *table, out)) return;
  // The page owns the table once it is placed, so the pointer lets go to avoid a second delete; on
  // the earlier returns the pointer frees it.
  table.release();
}
