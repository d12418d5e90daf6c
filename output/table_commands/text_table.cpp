/*
 * Cuts the text with one helper twice, first into rows and then each row into cells. The widest
 * row sets the number of columns before any cell is filled. The table belongs to this code until
 * the page holds it, and is deleted if storing fails.
 */
#include "output/table_commands/text_table.h"

#include <algorithm>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_hooks.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_sheet.h"

using tabrix::common::trim_white_space;

namespace {

// Empty pieces in the middle are kept, but nothing follows a final separator: "a,,b," gives "a",
// "" and "b". Empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(separator, from);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return pieces;
}

}  // namespace

bool text_to_table(ObjectHolder* page, const std::string& name, const std::string& text, char rowSeparator,
                   char columnSeparator, bool trim) {
  if (!page) return false;
  const std::vector<std::string> rows = split(text, rowSeparator);
  // Starts at 1 so that empty text still makes a table of one cell.
  size_t columns = 1;
  for (const std::string& row : rows)
    columns = std::max(columns, static_cast<size_t>(std::count(row.begin(), row.end(), columnSeparator)) + 1);
  auto* table = new DenseSheet(static_cast<int>(columns), static_cast<int>(std::max<size_t>(rows.size(), 1)));
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string> cells = split(rows[r], columnSeparator);
    for (size_t c = 0; c < cells.size(); ++c)
      table->SetText(static_cast<int>(c), static_cast<int>(r), trim ? trim_white_space(cells[c]) : cells[c]);
  }
  table->StoreReplacing(page, vstring(name), false, false, nullptr);
  // Comparing the pointers shows that the page holds this very table and not an older object of
  // the same name.
  if (ErrorCode() || page->FindObject(vstring(name)) != table) {
    delete table;
    return false;
  }
  return true;
}
