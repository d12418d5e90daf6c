/*
 * Fills and edits dense tables that users type into, and builds frozen copies of other tables.
 * Both copying constructors first size the grid, then pass rows one by one to CopyRowFrom, which
 * also makes borders agree between neighbours. Typed text goes through SetChars, which grows the
 * table, decides between number and text and writes the cell back. Typing also pushes out a
 * remembered extent that the scroll ranges depend on and that ResetTypedExtent recomputes from the
 * contents. Block inserts and deletes are passed to the dense table's grid operations, whereas
 * MoveCells shifts the records itself.
 */
#include "output/tables/dense_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/base/display_format.h"
#include "core/errors/error_state.h"
#include "core/objects/io_helpers.h"
#include "output/tables/cell_address.h"

namespace {
// A static inside the function is built on first use, so an evaluator can be registered at any
// point of start-up. Until then it is empty, and SetChars tests for that.
FormulaEvaluator& formula_evaluator() {
  static FormulaEvaluator evaluator;
  return evaluator;
}

// Every text that reads wholly as a number.
bool read_number(const std::string& text, double& value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  if (!*begin) return false;
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}
}  // namespace

void set_formula_evaluator(FormulaEvaluator evaluator) { formula_evaluator() = std::move(evaluator); }

// Runs after the DenseTable constructor and replaces the table type that was set there.
void DenseSheet::InitSheet() {
  tableType_ = kTableSheet;
  selection_ = TableSelection();
  frozen_ = true;
  const LogFont font = default_table_font();
  SetTableFont(&font);
  compactAttributes_ = true;
}

DenseSheet::DenseSheet(int columns, int rows, int defaultWidth, bool header)
    : DenseTable(columns, rows, defaultWidth, header) {
  InitSheet();
}

// Writes straight into the records of targetRow, which must exist. Rows have to be copied from top
// to bottom, because the border step takes lines over from the row above.
void DenseSheet::CopyRowFrom(Table& source, int sourceRow, int targetRow, int firstCol, int colCount, int headerCols) {
  const uint16_t rowWord = source.RowFlags(sourceRow);
  auto copyCell = [&](int sourceCol, int targetCol) {
    CellData* found = source.GetCell(sourceCol, sourceRow);
    CellRecord* target = Record(targetCol, targetRow);
    if (!found || !target) return;
    // Copied by value because a dense source returns a pointer to its single cell buffer, which
    // its next GetCell overwrites.
    const CellData cell = *found;
    CopyCellInto(*target, cell, source);
    target->flags &= ~cellflag::kLocked;
    // Rules of the source row are carried by the copied cells as well as by the row word.
    if (rowWord & rowflag::kDoubleRule) target->flags |= cellflag::kDoubleRule;
    if (rowWord & rowflag::kSingleRule) target->flags |= cellflag::kSingleRule;
  };
  // Header columns keep their place and the block follows them: with headerCols 1, firstCol 3 and
  // colCount 2, source columns 0, 3 and 4 land in 0, 1 and 2.
  for (int h = 0; h < headerCols; ++h) copyCell(h, h);
  for (int c = 0; c < colCount; ++c) copyCell(firstCol + c, headerCols + c);
  // Mirror the borders onto the neighbours so both sides of every line agree.
  for (int c = 0; c < columns_; ++c) {
    CellRecord* rec = Record(c, targetRow);
    if (CellRecord* right = Record(c + 1, targetRow); right && (rec->flags & cellflag::kRightBorder))
      right->flags |= cellflag::kLeftBorder;
    if (CellRecord* left = Record(c - 1, targetRow); left && (rec->flags & cellflag::kLeftBorder))
      left->flags |= cellflag::kRightBorder;
    if (CellRecord* above = Record(c, targetRow - 1); above && (rec->flags & cellflag::kTopBorder))
      above->flags |= cellflag::kBottomBorder;
    if (CellRecord* below = Record(c, targetRow + 1); below && (rec->flags & cellflag::kBottomBorder))
      below->flags |= cellflag::kTopBorder;
    // The border set on the row below may be replaced when that row is copied in its turn, so a
    // row also fetches its top line from the one above.
    if (CellRecord* above = Record(c, targetRow - 1); above && (above->flags & cellflag::kBottomBorder))
      rec->flags |= cellflag::kTopBorder;
  }
  rowFlags_[static_cast<size_t>(targetRow)] = rowWord & 0xfb3a;
  SetRowHeight(targetRow, source.GetRowHeight(sourceRow));
}

// The extra row is for the double rule placed under the header row of a source that is not frozen.
// With 10 visible rows, none skipped and such a header, the copy has 11 rows. At least one row is
// made even when nothing is visible.
DenseSheet::DenseSheet(Table& source)
    : DenseSheet(source.Columns(),
                 std::max(1, source.CountVisibleRows(kRowModeOutput) - source.PrintRowsSkip() +
                                 (!source.Frozen() && source.PrintHeaderRow() >= 0 ? 1 : 0)),
                 100, false) {
  extendedColumns_ = std::max(source.ExtendedColumns(), columns_);
  for (int c = 0; c < columns_; ++c) SetColWidth(c, source.GetColWidth(c));
  int target = 0;
  for (int r = std::max(source.PrintRowsSkip(), 0); r < source.Rows() && target < rows_; ++r) {
    if (Table::RowSkipped(source.RowFlags(r), kRowModeOutput)) continue;
    CopyRowFrom(source, r, target, 0, source.Columns(), 0);
    ++target;
    // The header position is stored as a row of the copy, since skipped rows shift the numbering.
    // A frozen source gets no rule row added, so copying a copy does not insert a second one.
    if (r == source.PrintHeaderRow()) {
      printHeaderRow_ = target - 1;
      if (!source.Frozen() && target < rows_) {
        for (int c = 0; c < columns_; ++c) Record(c, target)->flags |= cellflag::kDoubleRule;
        ++target;
      }
    }
  }
  printFirstColAsHeader_ = source.PrintFirstColAsHeader();
  SetScale(source.ScaleHeight(), source.ScaleWidth());
  SetTableFont(source.TableFont() ? source.TableFont() : nullptr);
  // The font from InitSheet has just been replaced by the source's; when the source has none, the
  // default is set again.
  if (!TableFont()) {
    const LogFont font = default_table_font();
    SetTableFont(&font);
  }
  SetTitle(source.Title());
  // Skipped rows were left out of the copy, so there is nothing left to skip.
  printRowsSkip_ = 0;
  SetGrid(false);
  SetTableColors(source.TextColor(), source.Background());
  RecountUses(true);
}

DenseSheet::DenseSheet(Table& source, int firstRow, int rowCount, int firstCol, int colCount, bool withHeaders)
    : DenseSheet(colCount + (withHeaders ? source.HeaderColumns() : 0),
                 rowCount + (withHeaders && source.PrintHeaderRow() >= 0 ? source.HeaderRows() : 0), 100, false) {
  const int headerCols = withHeaders ? source.HeaderColumns() : 0;
  const int headerRows = withHeaders && source.PrintHeaderRow() >= 0 ? source.HeaderRows() : 0;
  for (int h = 0; h < headerCols; ++h) SetColWidth(h, source.GetColWidth(h));
  for (int c = 0; c < colCount; ++c) SetColWidth(headerCols + c, source.GetColWidth(firstCol + c));
  auto skipped = [&](int r) { return (source.RowFlags(r) & (rowflag::kHidden | rowflag::kNotInWindow)) != 0; };
  int target = 0;
  // Starts at the print header row and takes the next rows that are not skipped, until headerRows
  // are filled.
  for (int r = source.PrintHeaderRow(); headerRows > 0 && r < source.Rows() && target < headerRows; ++r) {
    if (skipped(r)) continue;
    CopyRowFrom(source, r, target++, firstCol, colCount, headerCols);
  }
  int visible = 0;
  for (int r = 0; r < source.Rows() && target < rows_; ++r) {
    if (skipped(r)) continue;
    // firstRow counts visible rows from the top of the source. With row 1 hidden, the visible rows
    // are 0, 2, 3 and so on, so firstRow 2 starts at source row 3. If the source runs out early,
    // the remaining target rows stay blank.
    if (visible++ < firstRow) continue;
    CopyRowFrom(source, r, target++, firstCol, colCount, headerCols);
  }
  SetHeaderCounts(headerCols, headerRows);
  printHeaderRow_ = headerRows > 0 ? 0 : -1;
  SetTableFont(source.TableFont());
  if (!TableFont()) {
    const LogFont font = default_table_font();
    SetTableFont(&font);
  }
  SetGrid(source.HasGrid());
  SetTitle(source.Title());
  RecountUses(true);
}

void DenseSheet::SetChars(int col, int row, const char* chars) {
  const std::string text = chars ? chars : "";
  // The typed extent grows even if the cell cannot be created afterwards.
  typedCol_ = std::max(typedCol_, col);
  typedRow_ = std::max(typedRow_, row);
  MarkTableModified();
  if (!EnsureCell(col, row, false)) return;
  double value = 0;
  bool isNumber = false;
  const FormulaEvaluator& evaluate = formula_evaluator();
  // Without the command language (a table layer on its own) a formula stays as typed text.
  if (text.size() > 1 && text[0] == '=' && evaluate) {
    // Only the result is stored, not the expression. After a failure has been reported the cell
    // still becomes a number, 0 unless the evaluator put something else into value.
    const bool ok = evaluate(text.substr(1), value);
    if (!ok || ErrorCode() != 0) ReportError();
    isNumber = true;
  } else {
    isNumber = read_number(text, value);
  }
  if (isNumber) {
    // NumberCellFor and StringCellFor prepare only the shared buffer; nothing reaches the grid
    // until PutCell. The pointer may be dereferenced because EnsureCell has succeeded.
    CellData cell = *NumberCellFor(col, row);
    cell.SetNumberDigits(value, -99);
    PutCell(col, row, cell);
  } else {
    CellData cell = *StringCellFor(col, row, static_cast<int>(text.size()));
    cell.SetText(text);
    PutCell(col, row, cell);
  }
}

void DenseSheet::SetRowLineFlag(int row, int kind) {
  if (row < 0) return;
  if (!EnsureRow(row, false)) return;
  for (int c = 0; c < columns_; ++c) SetCellFlags(c, row, kind == 1 ? cellflag::kDoubleRule : cellflag::kSingleRule);
  NoteChange();
}

// Finds the last used row from the bottom, then the last used column. Borders and rules count as
// use, so a ruled but empty row is kept. Without any use both results are 0.
void DenseSheet::UsedExtent(int& rows, int& columns, int mode) {
  int lastRow = -1;
  for (int r = rows_ - 1; r >= 0 && lastRow < 0; --r) {
    if (RowSkipped(RowFlags(r), mode)) continue;
    if (RowFlags(r) & (rowflag::kDoubleRule | rowflag::kSingleRule)) lastRow = r;
    for (int c = 0; c < columns_ && lastRow < 0; ++c) {
      const CellRecord* rec = Record(c, r);
      if (!CellData::FromRecord(*rec).IsEmpty() ||
          (rec->flags & (cellflag::kBottomBorder | cellflag::kRightBorder | cellflag::kDoubleRule)))
        lastRow = r;
    }
  }
  int lastCol = -1;
  for (int r = 0; r <= lastRow; ++r) {
    if (RowSkipped(RowFlags(r), mode)) continue;
    // Stopping at lastCol means a row can only widen the result, and columns already known to be
    // used are not tested again.
    for (int c = columns_ - 1; c > lastCol; --c) {
      const CellRecord* rec = Record(c, r);
      if (!CellData::FromRecord(*rec).IsEmpty() ||
          (rec->flags & (cellflag::kMergeRightRun | cellflag::kMergeLeftRun | cellflag::kRightBorder | cellflag::kDoubleRule))) {
        lastCol = c;
        break;
      }
    }
  }
  int hidden = 0;
  for (int r = 0; r <= lastRow; ++r)
    if (RowSkipped(RowFlags(r), mode)) ++hidden;
  columns = lastCol + 1;
  // Skipped rows inside the extent are not counted: a last used row of 7 with two skipped rows
  // above it gives 8 - 2 = 6.
  rows = lastRow + 1 - hidden;
}

// An empty sheet returns to -1 and -1, the state before anything was typed.
void DenseSheet::ResetTypedExtent() {
  int rows = 0, columns = 0;
  UsedExtent(rows, columns, kRowModeAll);
  typedRow_ = rows - 1;
  typedCol_ = columns - 1;
}

// The block's corners are inclusive while the span passed on ends before its last argument, hence
// c2 + 1 and r2 + 1. For mode 0 the span is a range of columns, for mode 1 a range of rows; -1, -1
// stands for whole rows or columns.
bool DenseSheet::InsertDeleteCells(int c1, int r1, int c2, int r2, bool remove, int mode) {
  const int nCols = c2 - c1 + 1, nRows = r2 - r1 + 1;
  if (nCols <= 0 || nRows <= 0) return false;
  bool done = false;
  switch (mode) {
    case 0: done = remove ? RemoveCells(0, nRows, c1, r1, c1, c2 + 1) : InsertCells(0, nRows, c1, r1, c1, c2 + 1); break;
    case 1: done = remove ? RemoveCells(nCols, 0, c1, r1, r1, r2 + 1) : InsertCells(nCols, 0, c1, r1, r1, r2 + 1); break;
    case 2: done = remove ? RemoveCells(0, nRows, 0, r1, -1, -1) : InsertCells(0, nRows, 0, r1, -1, -1); break;
    case 3: done = remove ? RemoveCells(nCols, 0, c1, 0, -1, -1) : InsertCells(nCols, 0, c1, 0, -1, -1); break;
    default: return false;
  }
  // The removed block no longer exists, so the selection shrinks to the cell now at its upper left
  // corner.
  if (done && remove) {
    TableSelection s;
    s.firstCol = s.lastCol = s.currentCol = c1;
    s.firstRow = s.lastRow = s.currentRow = r1;
    SetSelection(s);
  }
  if (done) MarkTableModified();
  return done;
}

// Positions are zero-based here and one-based in the command: r1 = 2 and r2 = 3 with count 0 give
// insertrow(3) 2. The cell forms ignore count, as the address range already states the size.
std::string DenseSheet::InsertDeleteCommand(int c1, int r1, int c2, int r2, bool remove, int mode, int count) const {
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  std::string text = DisplayName() + "." + (remove ? "delete" : "insert");
  switch (mode) {
    case 2: return text + "row(" + std::to_string(r1 + 1) + ") " + std::to_string(count > 0 ? count : r2 - r1 + 1);
    case 3: return text + "col(" + lower(ColumnLetters(c1)) + ") " + std::to_string(count > 0 ? count : c2 - c1 + 1);
    default:
      text += "cell(" + lower(CellAddressText(c1, r1)) + ":" + lower(CellAddressText(c2, r2)) + ")";
      if (mode == 0) return text + (remove ? " up" : " down");
      return text + (remove ? " left" : " right");
  }
}

bool DenseSheet::MoveCells(int firstCol, int colCount, int targetCol, int firstRow, int rowCount, int targetRow) {
  if (firstCol < 0 || firstRow < 0 || targetCol < 0 || targetRow < 0 || colCount <= 0 || rowCount <= 0) return false;
  if (firstCol == targetCol && firstRow == targetRow) return true;
  // Growing swaps in a new grid, so it must happen before moveOne takes references to records.
  if (!EnsureCell(std::max(firstCol, targetCol) + colCount - 1, targetRow + rowCount - 1, false)) return false;
  const int dc = targetCol - firstCol, dr = targetRow - firstRow;
  std::vector<uint32_t> movedLines;
  auto moveOne = [&](int i, int j) {
    CellRecord& source = *Record(firstCol + i, firstRow + j);
    CellRecord& target = *Record(targetCol + i, targetRow + j);
    // Edges are taken off and kept aside, to be drawn again once all cells have arrived. The
    // emptied source keeps its other flags and its format, so the place still looks as before.
    const uint32_t lines = source.flags & cellflag::kEdges;
    target = std::move(source);
    source = CellRecord();
    source.flags = target.flags & ~cellflag::kEdges;
    source.format = target.format;
    target.flags &= ~cellflag::kEdges;
    movedLines.push_back(lines);
  };
  // Walk from the far end in the direction of the move.
  std::vector<std::pair<int, int>> order;
  for (int j = 0; j < rowCount; ++j)
    for (int i = 0; i < colCount; ++i) order.emplace_back(i, j);
  // Moving three columns one place to the right handles them as 2, 1, 0, so column 1 has left
  // before column 0 lands on it. Rows follow the same rule for downward moves; otherwise the order
  // is ascending.
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const int ka = a.second * (dr > 0 ? -1 : 1), kb = b.second * (dr > 0 ? -1 : 1);
    if (ka != kb) return ka < kb;
    return a.first * (dc > 0 ? -1 : 1) < b.first * (dc > 0 ? -1 : 1);
  });
  for (const auto& [i, j] : order) moveOne(i, j);
  // The source block loses its borders; the moved cells take theirs along.
  for (int j = 0; j < rowCount; ++j)
    for (int i = 0; i < colCount; ++i) {
      const int c = firstCol + i, r = firstRow + j;
      // Where the two blocks overlap, the position already holds a moved cell and is left alone.
      const bool insideTarget = c >= targetCol && c < targetCol + colCount && r >= targetRow && r < targetRow + rowCount;
      if (!insideTarget) RemoveCellLines(c, r, cellflag::kEdges);
    }
  // movedLines was filled in walking order, so entry k belongs to order[k].
  for (size_t k = 0; k < order.size(); ++k) {
    const auto [i, j] = order[k];
    if (movedLines[k]) AddCellLines(targetCol + i, targetRow + j, movedLines[k]);
  }
  // Widths go along only when the move covers all rows, or all but one. They are all read before
  // the first is set, since overlapping ranges would otherwise pick up widths already changed.
  if (rows_ == rowCount + 1 || (firstRow == 0 && rowCount == rows_)) {
    std::vector<int> widths(static_cast<size_t>(colCount));
    for (int i = 0; i < colCount; ++i) widths[static_cast<size_t>(i)] = GetColWidth(firstCol + i);
    for (int i = 0; i < colCount; ++i) SetColWidth(targetCol + i, widths[static_cast<size_t>(i)]);
  }
  MarkTableModified();
  return true;
}
