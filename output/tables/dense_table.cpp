/*
 * Stores a table as one contiguous grid of cell records and changes its shape by rebuilding.
 * Resize, InsertCells and RemoveCells create a scratch table of the new size, move records,
 * widths, heights and row flags into it, and swap it in through ExchangeGrid. The insert and
 * remove paths first deal with merged runs that the change would cut, which the user can decline,
 * and finally repair border lines at the seam. Cell access goes through one shared buffer that
 * must be written back with PutCell. A pending error stops structural changes.
 */
#include "output/tables/dense_table.h"

#include <algorithm>
#include <new>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/ui/ui_host.h"

namespace {
// An error already pending, whatever raised it, blocks growing and reshaping. It also tells
// callers that a scratch table could not be allocated.
bool pending() { return ErrorCode() != 0; }

bool empty_plain(const CellRecord& rec) {
  const CellData c = CellData::FromRecord(rec);
  return c.IsEmpty() && c.IsPlain();
}

// What an empty plain cell passes on when it moves: its flag word, colour, attribute list and kind.
CellRecord moved_record(CellRecord&& rec) {
  // A cell with content moves whole. An empty one is rebuilt from the chosen fields, so anything
  // else it held is left behind.
  if (!empty_plain(rec)) return std::move(rec);
  CellRecord out;
  out.flags = rec.flags;
  out.color = rec.color;
  out.kind = rec.kind;
  out.attributes = std::move(rec.attributes);
  if (rec.kind == kCellInlineText) out.area = rec.area;
  return out;
}
}  // namespace

DenseTable::DenseTable() { tableType_ = kTableDense; }

// A constructor cannot return a failure: if the grid cannot be allocated the error stays pending,
// and code that builds a scratch table checks for it before moving cells.
DenseTable::DenseTable(int columns, int rows, int defaultWidth, bool header) : Table(columns, rows, defaultWidth) {
  tableType_ = kTableDense;
  if (!AllocateGrid()) return;
  if (header) {
    SetHeaderCounts(1, 1);
    SetPrintHeaderRow(0);
    SetGrid(true);
  }
  SetRowHeightMode(2, true);
}

// Negative sizes count as 0. The product is formed in size_t, so large tables do not overflow an
// int.
bool DenseTable::AllocateGrid() {
  try {
    grid_.assign(static_cast<size_t>(std::max(columns_, 0)) * static_cast<size_t>(std::max(rows_, 0)), CellRecord());
  } catch (const std::bad_alloc&) {
    grid_.clear();
    SetError(kErrOutOfMemory);
    return false;
  }
  return true;
}

// Rows lie one after another: in a table of 5 columns, column 2 of row 3 is entry 2 + 3 * 5 = 17.
// Positions outside give null, which callers use as their bounds test. A pointer must not be kept
// across a change of shape, because the grid is replaced.
CellRecord* DenseTable::Record(int col, int row) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return nullptr;
  return &grid_[static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(columns_)];
}

const CellRecord* DenseTable::Record(int col, int row) const {
  return const_cast<DenseTable*>(this)->Record(col, row);
}

// Grows the table just far enough: column 7 in a table of 5 columns adds 3. Appending at the end
// moves no cell, so the merge question cannot come up. The base class check then gives the answer,
// also after a failed growth.
bool DenseTable::EnsureCell(int col, int row, bool report) {
  if (col >= 0 && row >= 0 && !pending()) {
    const int addCols = col >= columns_ ? col - columns_ + 1 : 0;
    const int addRows = row >= rows_ ? row - rows_ + 1 : 0;
    if (addCols > 0) InsertCells(addCols, 0, columns_, 0, -1, -1);
    if (addRows > 0) InsertCells(0, addRows, 0, rows_, -1, -1);
  }
  return Table::EnsureCell(col, row, report);
}

// A negative row, or one that growth did not provide, is handed to the base class for the result
// and the report.
bool DenseTable::EnsureRow(int row, bool report) {
  if (row >= rows_ && !pending()) InsertCells(0, row - rows_ + 1, 0, rows_, -1, -1);
  if (row >= 0 && row < rows_) return true;
  return Table::EnsureCell(0, row, report);
}

// The result points into current_, a decoded copy of the record. It lasts until the next GetCell,
// StringCellFor or NumberCellFor on this table, and changes to it are lost unless PutCell stores
// them.
CellData* DenseTable::GetCell(int col, int row) {
  const CellRecord* rec = Record(col, row);
  if (!rec) return nullptr;
  current_ = CellData::FromRecord(*rec);
  return &current_;
}

CellData* DenseTable::StringCellFor(int col, int row, int length) {
  CellData* cell = GetCell(col, row);
  if (!cell) return nullptr;
  if (cell->IsTextCell()) {
    cell->ClearText();
    // The expected length picks the storage kind: up to kInlineTextMax the text stays in the
    // record, beyond that it is long text. The grid itself is not touched yet.
    cell->record.kind = length > kInlineTextMax ? kCellLongText : kCellInlineText;
  } else if (cell->IsPlain()) {
    cell->BecomeText();
  }
  return cell;
}

CellData* DenseTable::NumberCellFor(int col, int row) {
  CellData* cell = GetCell(col, row);
  if (cell && cell->IsTextCell()) cell->BecomeNumber();
  return cell;
}

void DenseTable::PutCell(int col, int row, const CellData& cell) {
  CellRecord* rec = Record(col, row);
  if (!rec) return;
  cell.Store(*rec);
  NoteChange();
}

// Replaces the whole flag word instead of adding to it, so callers must include the flags they
// want to keep.
void DenseTable::SetCellFlagsRaw(int col, int row, uint32_t flags) {
  CellData* found = GetCell(col, row);
  if (!found) return;
  CellData cell = *found;
  if (cell.IsEmpty() && cell.IsPlain() && cell.IsTextCell()) {
    cell.record.kind = kCellInlineText;
    cell.SetText("");
  }
  cell.record.flags = flags;
  PutCell(col, row, cell);
  NoteChange();
}

// This and the following overrides enlarge the table first and let the base class do the writing.
// When the cell cannot be provided nothing is written, and no report is requested.
void DenseTable::PutFormattedNumber(int col, int row, double x, uint16_t format) {
  if (EnsureCell(col, row, false)) Table::PutFormattedNumber(col, row, x, format);
}
void DenseTable::PutFormattedNumberFlags(int col, int row, double x, uint16_t format, uint32_t flags) {
  if (EnsureCell(col, row, false)) Table::PutFormattedNumberFlags(col, row, x, format, flags);
}
void DenseTable::PutNumber(int col, int row, double x, float spec, uint32_t flags) {
  if (EnsureCell(col, row, false)) Table::PutNumber(col, row, x, spec, flags);
}
void DenseTable::PutString(int col, int row, const std::string& text, uint32_t flags) {
  if (EnsureCell(col, row, false)) Table::PutString(col, row, text, flags);
}
void DenseTable::SetNumber(int col, int row, double x, float spec) {
  if (EnsureCell(col, row, false)) Table::SetNumber(col, row, x, spec);
}
void DenseTable::SetText(int col, int row, const std::string& text) {
  if (EnsureCell(col, row, false)) Table::SetText(col, row, text);
}

// The scratch table leaves with the old grid and shape and frees them when it goes out of scope.
// The old column count must be read before SwapShape, as extendedColumns_ shifts by the
// difference.
void DenseTable::ExchangeGrid(DenseTable& scratch) {
  grid_.swap(scratch.grid_);
  const int oldColumns = columns_;
  SwapShape(scratch);
  extendedColumns_ = std::max(extendedColumns_ + (columns_ - oldColumns), columns_);
  NoteChange();
}

bool DenseTable::Resize(int columns, int rows) {
  if (columns <= 0 || rows <= 0) {
    SetError(kErrTableDimension);
    return false;
  }
  DenseTable scratch(columns, rows, 100, false);
  // Last exit that leaves the table as it was. From here on records are moved out of grid_, so the
  // exchange has to follow.
  if (pending()) return false;
  for (int c = 0; c < std::min(columns, columns_); ++c) scratch.SetColWidth(c, GetColWidth(c));
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    scratch.SetRowHeight(r, GetRowHeight(r));
    scratch.rowFlags_[static_cast<size_t>(r)] = rowFlags_[static_cast<size_t>(r)];
    for (int c = 0; c < std::min(columns, columns_); ++c) *scratch.Record(c, r) = moved_record(std::move(*Record(c, r)));
  }
  if (rowHeights_.empty()) scratch.rowHeights_.clear();
  // Taken before the exchange, which changes extendedColumns_. The drawn width never shrinks here:
  // 8 stays 8 when resizing to 5 columns and becomes 12 when resizing to 12.
  const int drawn = std::max(extendedColumns_, columns);
  ExchangeGrid(scratch);
  extendedColumns_ = drawn;
  MarkTableModified();
  return true;
}

// Reports at least one column and one row, even for an empty table, so trimming cannot remove
// everything.
void DenseTable::UsedSize(int& columns, int& rows) const {
  auto used = [](const CellRecord& rec) { return !empty_plain(rec); };
  columns = 1;
  rows = 1;
  for (int c = columns_ - 1; c >= 0; --c) {
    bool any = false;
    for (int r = 0; r < rows_ && !any; ++r) any = used(*Record(c, r));
    if (any) {
      columns = c + 1;
      break;
    }
  }
  for (int r = rows_ - 1; r >= 0; --r) {
    bool any = false;
    // Columns to the right of the result are already known to be unused, so only the remaining
    // ones are searched.
    for (int c = 0; c < columns && !any; ++c) any = used(*Record(c, r));
    if (any) {
      rows = r + 1;
      break;
    }
  }
}

bool DenseTable::TrimToUsed() {
  int columns = 0, rows = 0;
  UsedSize(columns, rows);
  bool changed = false;
  // Only trailing columns go, so the row count found above still holds for the second call.
  // RemoveCells stands first in the expression so that it always runs.
  if (columns < columns_) changed = RemoveCells(columns_ - columns, 0, columns, 0, -1, -1) || changed;
  if (rows < rows_) changed = RemoveCells(0, rows_ - rows, 0, rows, -1, -1) || changed;
  return changed;
}

int DenseTable::CountWithAttributes() const {
  return static_cast<int>(std::count_if(grid_.begin(), grid_.end(), [](const CellRecord& r) { return r.attributes != nullptr; }));
}
int DenseTable::CountWithComments() const {
  return static_cast<int>(std::count_if(grid_.begin(), grid_.end(), [](const CellRecord& r) { return !r.Comment().empty(); }));
}
int DenseTable::CountLongText() const {
  return static_cast<int>(std::count_if(grid_.begin(), grid_.end(), [](const CellRecord& r) { return r.kind == kCellLongText; }));
}

// A running program is never interrupted by the question; it counts as answered with yes.
bool DenseTable::MergedCellsQuestion(const char* text) {
  if (in_program()) return true;
  const int answer = message_box(kMsgYesNo, text, 1, 0, -1, 0, nullptr);
  return answer == kAnswerYes || answer == kAnswerYesChecked;
}

namespace {
struct Block {
  int c1, c2, r1, r2;  // inclusive; empty when c1 > c2 or r1 > r2
};

// Unmerges every run in the block's rows that meets the block's columns without lying inside
// them, after asking once. False when the user declines.
bool unmerge_crossing(DenseTable& t, const Block& b, bool& asked, const char* question,
                      const std::function<bool(const char*)>& ask) {
  if (b.c1 > b.c2 || b.r1 > b.r2) return true;
  std::vector<std::pair<int, int>> runs;  // (anchor, row)
  // Merged runs lie within a single row, so rows are checked one at a time. After a run the scan
  // jumps to its right end, which records it just once.
  for (int r = b.r1; r <= b.r2; ++r)
    for (int c = std::max(b.c1 - 1, 0); c <= std::min(b.c2 + 1, t.Columns() - 1); ++c) {
      int anchor = c, far = c;
      if (!t.MergedRange(c, r, anchor, far)) continue;
      const int lo = std::min(anchor, far), hi = std::max(anchor, far);
      const bool meets = hi >= b.c1 && lo <= b.c2;
      // For a block of columns 2 to 4, a run over 1 to 3 meets it without lying inside and must be
      // undone. A run over 2 to 3 shifts or disappears as a unit and can stay.
      const bool inside = lo >= b.c1 && hi <= b.c2;
      if (meets && !inside) runs.emplace_back(anchor, r);
      c = std::max(c, hi);
    }
  if (runs.empty()) return true;
  // Runs are collected before anything is changed, so a user who declines keeps all merges.
  if (!asked) {
    asked = true;
    if (!ask(question)) return false;
  }
  for (auto [anchor, row] : runs) {
    int a = anchor, far = anchor;
    if (!t.MergedRange(anchor, row, a, far)) continue;
    t.MergeCells(std::min(a, far), std::max(a, far), a, row);
  }
  return true;
}
}  // namespace

// Without a span, whole rows or columns are inserted. With one, only cells in the half-open range
// from spanFirst to spanEnd shift: a range of columns when rows are inserted, of rows when columns
// are inserted. Rows and columns together always mean whole ones. A position past the end is
// clamped and so appends.
bool DenseTable::InsertCells(int newColumns, int newRows, int atCol, int atRow, int spanFirst, int spanEnd) {
  if (pending() || (newColumns <= 0 && newRows <= 0)) return false;
  if (newColumns > 0 && newRows > 0) spanFirst = spanEnd = -1;
  const bool whole = spanFirst < 0 && spanEnd < 0;
  newColumns = std::max(newColumns, 0);
  newRows = std::max(newRows, 0);
  atCol = std::clamp(atCol, 0, columns_);
  atRow = std::clamp(atRow, 0, rows_);

  // The block that moves, for the merge check.
  Block block{0, -1, 0, -1};
  // Inserting whole rows sets no block, because a run within one row cannot be cut by it.
  if (whole && newColumns > 0 && atCol < columns_) block = {atCol, columns_ - 1, 0, rows_ - 1};
  if (!whole && newRows > 0) block = {spanFirst, spanEnd - 1, atRow, rows_ - 1};
  if (!whole && newColumns > 0) block = {atCol, columns_ - 1, spanFirst, spanEnd - 1};
  bool asked = false;
  if (!unmerge_crossing(*this, block, asked,
                        "Inserting the chosen cells will cause some merged cells to unmerge.\nWould you like to continue?",
                        [this](const char* q) { return MergedCellsQuestion(q); }))
    return false;

  // A span insert enlarges the whole grid too: two rows inserted for columns 1 and 2 of a 10-row
  // table give 12 rows, and the other columns get two blank cells at their end.
  const int columns = columns_ + newColumns, rows = rows_ + newRows;
  DenseTable scratch(columns, rows, 100, false);
  if (pending()) return false;
  if (rowHeights_.empty()) scratch.rowHeights_.clear();
  auto movesRight = [&](int c, int r) {
    return newColumns > 0 && c >= atCol && (whole || (r >= spanFirst && r < spanEnd));
  };
  auto movesDown = [&](int c, int r) { return newRows > 0 && r >= atRow && (whole || (c >= spanFirst && c < spanEnd)); };
  for (int c = 0; c < columns_; ++c) {
    // Widths follow their columns only when whole columns move; a span shift leaves them in place.
    const int nc = (whole && newColumns > 0 && c >= atCol) ? c + newColumns : c;
    scratch.SetColWidth(nc, GetColWidth(c));
  }
  for (int r = 0; r < rows_; ++r) {
    const int nr = (whole && newRows > 0 && r >= atRow) ? r + newRows : r;
    scratch.SetRowHeight(nr, GetRowHeight(r));
    scratch.rowFlags_[static_cast<size_t>(nr)] = rowFlags_[static_cast<size_t>(r)];
  }
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const int nc = movesRight(c, r) ? c + newColumns : c;
      const int nr = movesDown(c, r) ? r + newRows : r;
      *scratch.Record(nc, nr) = moved_record(std::move(*Record(c, r)));
    }
  // Lines at the seam carry over to the cells that now stand there.
  if (newRows > 0 && atRow < rows_)
    for (int c = 0; c < columns; ++c) {
      if (!whole && (c < spanFirst || c >= spanEnd)) continue;
      CellRecord* moved = scratch.Record(c, atRow + newRows);
      if (!moved || !(moved->flags & cellflag::kTopBorder)) continue;
      CellRecord* seam = scratch.Record(c, atRow);
      // The line stays where it was, now on top of the first new row. With rows inserted at 3 and
      // newRows 2, the seam is row 3 and the moved row is 5. If the moved cell also has a bottom
      // line, the new cell gets both and the moved one keeps its top line.
      seam->flags |= cellflag::kTopBorder | (moved->flags & cellflag::kBottomBorder);
      if (!(moved->flags & cellflag::kBottomBorder)) moved->flags &= ~cellflag::kTopBorder;
    }
  if (newColumns > 0 && atCol < columns_)
    for (int r = 0; r < rows; ++r) {
      if (!whole && (r < spanFirst || r >= spanEnd)) continue;
      CellRecord* moved = scratch.Record(atCol + newColumns, r);
      if (!moved || !(moved->flags & cellflag::kLeftBorder)) continue;
      // Unlike with rows, the line travels with the moved cell: the cell before the insertion
      // gives up its right border and the last new column takes it on. A moved cell with lines on
      // both sides keeps the earlier line in place, and the last new cell is given both.
      if (!(moved->flags & cellflag::kRightBorder) && atCol > 0) scratch.Record(atCol - 1, r)->flags &= ~cellflag::kRightBorder;
      CellRecord* left = scratch.Record(atCol + newColumns - 1, r);
      left->flags |= cellflag::kRightBorder;
      if (moved->flags & cellflag::kRightBorder) left->flags |= cellflag::kLeftBorder;
    }
  ExchangeGrid(scratch);
  return true;
}

// Span arguments mean the same as for InsertCells. Only the part of the request inside the table
// is removed, and false means nothing was changed in size or position.
bool DenseTable::RemoveCells(int columns, int rows, int atCol, int atRow, int spanFirst, int spanEnd) {
  if (pending()) return false;
  if (columns > 0 && rows > 0) spanFirst = spanEnd = -1;
  const bool whole = spanFirst < 0 && spanEnd < 0;
  atCol = std::clamp(atCol, 0, columns_);
  atRow = std::clamp(atRow, 0, rows_);
  // The positions were clamped first, so the upper limits here cannot be negative, as std::clamp
  // requires.
  columns = std::clamp(columns, 0, columns_ - atCol);
  rows = std::clamp(rows, 0, rows_ - atRow);
  if (columns == 0 && rows == 0) return false;

  Block block{0, -1, 0, -1};
  if (columns > 0) block = {atCol, atCol + columns - 1, whole ? 0 : spanFirst, whole ? rows_ - 1 : spanEnd - 1};
  if (rows > 0 && !whole) block = {spanFirst, spanEnd - 1, atRow, atRow + rows - 1};
  bool asked = false;
  if (!unmerge_crossing(*this, block, asked,
                        "Removing the chosen cells will cause some merged cells to unmerge.\nWould you like to continue?",
                        [this](const char* q) { return MergedCellsQuestion(q); }))
    return false;

  // Removing within a span keeps the table's size; the cells behind it close up and blanks remain
  // at the far end.
  const int newColumns = whole ? columns_ - columns : columns_;
  const int newRows = whole ? rows_ - rows : rows_;
  if (newColumns <= 0 || newRows <= 0) {
    // Nothing would be left: keep one empty position so the table stays usable.
    grid_.clear();
    // Only the exhausted dimension is raised to 1: removing all rows of a table with 3 columns
    // leaves a blank 3 by 1 table.
    const int keepCols = std::max(newColumns, 1), keepRows = std::max(newRows, 1);
    DenseTable scratch(keepCols, keepRows, 100, false);
    ExchangeGrid(scratch);
    return true;
  }
  DenseTable scratch(newColumns, newRows, 100, false);
  if (pending()) return false;
  if (rowHeights_.empty()) scratch.rowHeights_.clear();
  for (int c = 0; c < columns_; ++c) {
    if (whole && columns > 0 && c >= atCol && c < atCol + columns) continue;
    scratch.SetColWidth(whole && columns > 0 && c >= atCol + columns ? c - columns : c, GetColWidth(c));
  }
  for (int r = 0; r < rows_; ++r) {
    if (whole && rows > 0 && r >= atRow && r < atRow + rows) continue;
    const int nr = whole && rows > 0 && r >= atRow + rows ? r - rows : r;
    scratch.SetRowHeight(nr, GetRowHeight(r));
    scratch.rowFlags_[static_cast<size_t>(nr)] = rowFlags_[static_cast<size_t>(r)];
  }
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const bool inColBlock = columns > 0 && c >= atCol && c < atCol + columns && (whole || (r >= spanFirst && r < spanEnd));
      const bool inRowBlock = rows > 0 && r >= atRow && r < atRow + rows && (whole || (c >= spanFirst && c < spanEnd));
      if (inColBlock || inRowBlock) continue;
      // Cells beyond the removed part close the gap: with 2 columns removed at 1, column 3 lands
      // in column 1. In a span removal this applies only to cells inside the span.
      int nc = c, nr = r;
      if (columns > 0 && c >= atCol + columns && (whole || (r >= spanFirst && r < spanEnd))) nc -= columns;
      if (rows > 0 && r >= atRow + rows && (whole || (c >= spanFirst && c < spanEnd))) nr -= rows;
      *scratch.Record(nc, nr) = moved_record(std::move(*Record(c, r)));
    }
  // Lines at the seam.
  if (rows > 0 && atRow > 0 && atRow < newRows)
    for (int c = 0; c < newColumns; ++c) {
      // Cells that were apart are neighbours now, so a line held by either side is given to both.
      CellRecord* landed = scratch.Record(c, atRow);
      CellRecord* above = scratch.Record(c, atRow - 1);
      if (landed->flags & cellflag::kTopBorder) above->flags |= cellflag::kBottomBorder;
      if (above->flags & cellflag::kBottomBorder) landed->flags |= cellflag::kTopBorder;
    }
  if (columns > 0 && atCol > 0 && atCol < newColumns)
    for (int r = 0; r < newRows; ++r) {
      CellRecord* landed = scratch.Record(atCol, r);
      CellRecord* left = scratch.Record(atCol - 1, r);
      if (landed->flags & cellflag::kLeftBorder) left->flags |= cellflag::kRightBorder;
      if (left->flags & cellflag::kRightBorder) landed->flags |= cellflag::kLeftBorder;
    }
  // Worked out before the exchange, which would adjust extendedColumns_ itself. With 10 columns
  // drawn as 12, removing 3 whole columns gives max(7, 9) = 9, while a span removal leaves 12.
  const int drawn = std::max(newColumns, extendedColumns_ - (whole ? columns : 0));
  ExchangeGrid(scratch);
  extendedColumns_ = drawn;
  return true;
}
