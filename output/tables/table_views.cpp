/*
 * Turns a menu code into a table view: Table::MakeView passes it to OpenTableView, which returns
 * the table itself, a new plain-text sheet or null. Insert-Delete runs in a fixed order: consent
 * to edit mode, a preset from the selection, the dialog, the change to the table, then edit mode
 * and a refresh. Without a TableWindow no dialog runs. Cell positions are zero-based inside and
 * become texts such as "B3" for the dialog.
 */
#include "output/tables/table_views.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_address.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"
#include "platform/ui/ui_host.h"

namespace {

// A yes/no question on the edit-mode switch; false on no.
bool agree_to_edit_mode(Table& table, const char* purpose) {
  // A yes does not switch the mode here; the caller does that once its own steps have succeeded.
  if (table.EditMode()) return true;
  const std::string text = std::string("Must be in edit mode to modify table.\n\nWould you like to switch to edit mode and ") +
                           purpose + "?";
  const int answer = message_box(kMsgYesNo, text, 1, 0, -1, 0, nullptr);
  return answer == kAnswerYes || answer == kAnswerYesChecked;
}

// A cell address of the dialog; parts below 0 count as 0.
bool read_cell(const std::string& text, int& col, int& row) {
  if (!ParseCellAddress(text, col, row)) return false;
  col = std::max(col, 0);
  row = std::max(row, 0);
  return true;
}

bool has_selected_cell(const TableSelection& s) { return s.firstCol >= 0 && s.firstRow >= 0; }

// The table's lines of text, one per row of a one-column sheet, as the text view shows them.
nobject* plain_text_table(Table& table) {
  const std::vector<std::string> lines = table.AsText(-1, -1, -1, -1, true);
  size_t width = 1;
  // Counts bytes, so a line with multi-byte characters gets a column wider than it needs.
  for (const std::string& line : lines) width = std::max(width, line.size());
  auto sheet = std::make_unique<DenseSheet>(1, static_cast<int>(std::max<size_t>(lines.size(), 1)));
  // Column widths are in tenths of a character: a longest line of 40 bytes gives (40 + 1) * 10 =
  // 410, one character to spare.
  sheet->SetColWidth(0, static_cast<int>((width + 1) * 10));
  for (size_t r = 0; r < lines.size(); ++r)
    if (!lines[r].empty()) sheet->SetText(0, static_cast<int>(r), lines[r]);
  sheet->SetJust(0, 0, 0, static_cast<int>(lines.size()) - 1, cellflag::kJustLeft, true);
  return sheet.release();
}

}  // namespace

InsertDeleteChoice PresetInsertDeleteChoice(const Table& table) {
  InsertDeleteChoice choice;
  const TableSelection& s = table.GetSelection();
  if (!has_selected_cell(s)) return choice;
  // In a table of 3 columns a selection over columns 0 to 2 presets rows; one over 1 to 2 presets
  // columns.
  choice.rows = s.firstCol == 0 && s.lastCol >= table.Columns() - 1;
  choice.startCell = CellAddressText(s.firstCol, s.firstRow);
  // An end that is unset or lies before the start counts as the start, so the range holds at least
  // one cell.
  choice.lastCell = CellAddressText(std::max(s.lastCol, s.firstCol), std::max(s.lastRow, s.firstRow));
  return choice;
}

bool ApplyInsertDeleteChoice(Table& table, const InsertDeleteChoice& choice) {
  // Cells can be inserted and removed in a DenseTable; another kind of table gives false.
  auto* dense = dynamic_cast<DenseTable*>(&table);
  int col = 0, row = 0;
  if (!dense || !read_cell(choice.startCell, col, row)) return false;
  if (choice.insert) {
    // atoi gives 0 for a text without a leading number, which the next check refuses along with
    // negative counts.
    const int count = std::atoi(choice.second.c_str());
    if (count <= 0) return false;
    return choice.rows ? dense->InsertCells(0, count, 0, row, -1, -1) : dense->InsertCells(count, 0, col, 0, -1, -1);
  }
  int endCol = 0, endRow = 0;
  if (!read_cell(choice.second, endCol, endRow)) return false;
  // Both ends count and may come in either order: A7 and A4 are rows 6 and 3, so |6 - 3| + 1 = 4
  // rows go, starting at row 3.
  const bool done = choice.rows ? dense->RemoveCells(0, std::abs(row - endRow) + 1, 0, std::min(row, endRow), -1, -1)
                                : dense->RemoveCells(std::abs(col - endCol) + 1, 0, std::min(col, endCol), 0, -1, -1);
  TableSelection s = table.GetSelection();
  // The old end of the selection may lie in cells that are gone, so the selection shrinks to its
  // first cell.
  s.lastCol = s.firstCol;
  s.lastRow = s.firstRow;
  table.SetSelection(s);
  return done;
}

nobject* OpenTableView(Table& table, int view, vstring* commandOut) {
  if (ErrorCode() != 0) return nullptr;
  // Null when the table has no window or one of another type, so each use below checks it first.
  auto* window = dynamic_cast<TableWindow*>(table.Window());
  switch (view) {
    case kTableViewSheet:
      if (commandOut) *commandOut = vstring(table.GetName().str() + ".table");
      return &table;
    case kTableViewInsertDelete: {
      if (!window || !agree_to_edit_mode(table, "insert/delete observations")) return &table;
      InsertDeleteChoice choice = PresetInsertDeleteChoice(table);
      // Cancelling or a refused change leaves before the mode switch, so the table keeps the mode
      // it had.
      if (!window->RunInsertDeleteDialog(choice) || !ApplyInsertDeleteChoice(table, choice)) return &table;
      table.SetEditMode(true);
      window->SwitchToEditMode();
      window->Refresh();
      return &table;
    }
    case kTableViewCellFormat:
      // Checked before the window and the question: without a selected cell this view ends in a
      // reported error and null, not in the table.
      if (!has_selected_cell(table.GetSelection())) {
        SetError(kErrNoCellSelected);
        ReportError();
        return nullptr;
      }
      if (!window || !agree_to_edit_mode(table, "edit highlighted cell format(s)")) return &table;
      window->OpenCellFormatDialog();
      table.SetEditMode(true);
      window->SwitchToEditMode();
      return &table;
    case kTableViewMarkCurrent:
      table.SetMarksCurrentCell(!table.MarksCurrentCell());
      if (window) window->Refresh();
      return &table;
    case kTableViewPlainText: return plain_text_table(table);
    default: return nullptr;
  }
}

nobject* Table::MakeView(int code, int, vstring* commandOut) { return OpenTableView(*this, code, commandOut); }
