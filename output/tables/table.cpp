/*
 * The grid's shape lives here, together with generic cell operations built on the virtual GetCell,
 * PutCell, NumberCellFor and StringCellFor. A write fetches a cell, copies it, changes the copy
 * and passes it to PutCell, so the subclass decides what is stored. SetSize keeps the widths,
 * heights and row flags in step with the row and column counts. Lookups by visible row share a
 * cached position, which must be dropped when rows are hidden or shown.
 */
#include "output/tables/table.h"

#include <algorithm>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "platform/tabrixcommon/na.h"

namespace {
bool pending() { return ErrorCode() != 0; }
}  // namespace

Table::Table() = default;

Table::Table(int columns, int rows, int defaultWidth) {
  // With an error pending SetSize does nothing, and the new table stays at 0 by 0.
  SetSize(columns, rows, defaultWidth, 10);
}

Table::~Table() = default;

std::string Table::DisplayName() const {
  const std::string name = GetName().str();
  return name.empty() ? "untitled" : name;
}

void Table::MarkTableModified() {
  NoteChange();
  // The change marker moves in either case; the object itself is marked only when it has a holder.
  if (GetHolder()) MarkModified();
}

void Table::SetSize(int columns, int rows, int defaultWidth, int defaultHeight) {
  if (pending()) return;
  ClearRowCache();
  if (columns == 0 && rows == 0) {
    colWidths_.clear();
    rowHeights_.clear();
    rowFlags_.clear();
    extendedColumns_ += -columns_;
    columns_ = rows_ = 0;
    return;
  }
  // Moves the extended count by the same amount, so its surplus is kept: 5 columns extended to 8
  // and resized to 7 give 10.
  extendedColumns_ += columns - columns_;
  columns_ = columns;
  rows_ = rows;
  if (colWidths_.size() != static_cast<size_t>(columns) + 6) {
    std::vector<int16_t> widths(static_cast<size_t>(columns) + 6, static_cast<int16_t>(defaultWidth));
    // Old entries are copied with their 6 spares, so the default width reaches only entries beyond
    // those. Growing from 3 to 5 columns keeps entries 0 to 8 and fills 9 and 10; columns 3 and 4
    // take over former spares.
    std::copy_n(colWidths_.begin(), std::min(colWidths_.size(), widths.size()), widths.begin());
    colWidths_.swap(widths);
  }
  // An empty vector means that row heights are switched off, and resizing must not switch them on.
  if (!rowHeights_.empty() && rowHeights_.size() != static_cast<size_t>(rows) + 6) {
    std::vector<int16_t> heights(static_cast<size_t>(rows) + 6, static_cast<int16_t>(defaultHeight));
    std::copy_n(rowHeights_.begin(), std::min(rowHeights_.size(), heights.size()), heights.begin());
    rowHeights_.swap(heights);
  }
  if (rowFlags_.size() != static_cast<size_t>(rows)) rowFlags_.resize(static_cast<size_t>(rows), 0);
}

void Table::SetRowHeightMode(int mode, bool on) {
  if (!on) {
    rowHeights_.clear();
    return;
  }
  // Heights already in use are kept; switching the mode off is what discards them.
  if (rowHeights_.empty()) rowHeights_.assign(static_cast<size_t>(rows_) + 6, 10);
}

bool Table::EnsureCell(int col, int row, bool report) {
  if (col >= 0 && col < columns_ && row >= 0 && row < rows_) return true;
  if (report)
    SetErrorText(kErrInvalidIndex, vstring("(" + std::to_string(row + 1) + "," + std::to_string(col + 1) + ")"),
                 vstring("table " + DisplayName()));
  return false;
}

bool Table::EnsureRow(int row, bool report) {
  if (row >= 0 && row < rows_) return true;
  if (report)
    SetErrorText(kErrInvalidIndex, vstring("(" + std::to_string(row + 1) + ",1)"), vstring("table " + DisplayName()));
  return false;
}

uint16_t Table::RowFlags(int row) const {
  return row >= 0 && row < rows_ ? rowFlags_[static_cast<size_t>(row)] : 0;
}

void Table::SetRowFlags(int row, uint16_t flags) {
  if (!EnsureRow(row, false)) return;
  uint16_t& word = rowFlags_[static_cast<size_t>(row)];
  // The cached position counts visible rows, so it goes stale when a row gains or loses the hidden
  // flag. Testing the old and new words together catches both.
  if ((word | flags) & rowflag::kHidden) ClearRowCache();
  // The whole word is replaced; a caller that wants to keep other flags has to pass them in.
  word = flags;
}

void Table::SetRowLineFlag(int row, int on) { SetRowFlags(row, on == 1 ? rowflag::kDoubleRule : 0); }

bool Table::RowSkipped(uint16_t flags, int mode) {
  if (flags & rowflag::kHidden) return true;
  if (mode == kRowModeWindow) return (flags & rowflag::kNotInWindow) != 0;
  if (mode == kRowModeOutput) return (flags & rowflag::kNotInOutput) != 0;
  return false;
}

int Table::CountVisibleRows(int mode) const {
  int n = 0;
  for (int r = 0; r < rows_; ++r)
    if (!RowSkipped(rowFlags_[static_cast<size_t>(r)], mode)) ++n;
  return n;
}

int Table::VisibleToRow(int index, int mode) const {
  if (frozen_) return index;
  // The walk goes on from the last lookup unless the mode differs, nothing is cached, or the top
  // is nearer. With index 40 cached, 30 walks back 10 rows, while 10 is below 40 / 2 and starts
  // again from the top.
  if (mode != cacheMode_ || cacheRow_ < 0 || index < cacheIndex_ / 2) {
    cacheRow_ = -1;
    cacheIndex_ = -1;
    cacheMode_ = mode;
  }
  int r = cacheRow_, v = cacheIndex_;
  // Each pass moves to the next visible row. With rows 1 to 30 hidden, index 0 is row 0 and index
  // 1 is row 31.
  while (v < index) {
    ++r;
    while (r < rows_ && RowSkipped(rowFlags_[static_cast<size_t>(r)], mode)) ++r;
    // Past the last visible row the answer is rows_, and the cache keeps its earlier position.
    if (r >= rows_) return rows_;
    ++v;
  }
  while (v > index) {
    --r;
    while (r >= 0 && RowSkipped(rowFlags_[static_cast<size_t>(r)], mode)) --r;
    if (r < 0) {
      cacheRow_ = cacheIndex_ = -1;
      return 0;
    }
    --v;
  }
  cacheRow_ = r;
  cacheIndex_ = v;
  return r;
}

// Starts a walk that NextVisibleRow continues from walkRow_, so two walks on one table cannot be
// interleaved.
int Table::FirstVisibleRow(int index, int mode) {
  if (index == 0) {
    int r = 0;
    while (r < rows_ && RowSkipped(RowFlags(r), mode)) ++r;
    walkRow_ = r;
  } else {
    walkRow_ = VisibleToRow(index, mode);
  }
  return walkRow_;
}

int Table::NextVisibleRow(int mode) {
  int r = walkRow_ + 1;
  while (r < rows_ && RowSkipped(RowFlags(r), mode)) ++r;
  // Holding the position at rows_ lets further calls after the end keep returning rows_.
  walkRow_ = std::min(r, rows_);
  return walkRow_;
}

bool Table::IsRuleRow(int row) {
  if (RowFlags(row) & (rowflag::kDoubleRule | rowflag::kSingleRule)) return true;
  // Without this test a table with no columns would pass the loop and count as a rule row.
  if (columns_ == 0) return false;
  for (int c = 0; c < columns_; ++c)
    if (!(GetCellFlags(c, row) & (cellflag::kDoubleRule | cellflag::kSingleRule))) return false;
  return true;
}

void Table::HideRowsFrom(int row) {
  for (int r = std::max(row, 0); r < rows_; ++r) rowFlags_[static_cast<size_t>(r)] = rowflag::kHidden;
  ClearRowCache();
}

int Table::GetRowHeight(int row) const {
  if (row < 0 || row >= rows_) return 0;
  return rowHeights_.empty() ? 10 : rowHeights_[static_cast<size_t>(row)];
}

void Table::SetRowHeight(int row, int height) {
  if (!rowHeights_.empty() && row >= 0 && row < rows_) rowHeights_[static_cast<size_t>(row)] = static_cast<int16_t>(height);
}

int Table::GetColWidth(int col) const {
  return col >= 0 && col < columns_ ? colWidths_[static_cast<size_t>(col)] : 0;
}

void Table::SetColWidth(int col, int width) {
  if (col >= 0 && col < columns_) colWidths_[static_cast<size_t>(col)] = static_cast<int16_t>(width);
}

int Table::TotalWidth(int first, int count, bool clamp, bool addFirst) const {
  if (first < 0) first = 0;
  // A negative or too large count means everything up to the extended end.
  if (count < 0 || first + count > extendedColumns_) count = std::max(0, extendedColumns_ - first);
  int total = 0;
  for (int c = first; c < first + count; ++c) {
    if (c < columns_)
      total += colWidths_[static_cast<size_t>(c)];
    else if (clamp && columns_ > 0)
      total += colWidths_[static_cast<size_t>(columns_ - 1)];
  }
  if (addFirst && first > 0) total += GetColWidth(0);
  return total;
}

CellData* Table::GetCell(int col, int row) {
  // A subclass that holds or computes cells has to override this; reaching the base version raises
  // an internal error.
  SetError(kErrInternalProgram);
  return nullptr;
}

CellContents Table::GetCellData(int col, int row) {
  CellContents out;
  CellData* cell = GetCell(col, row);
  if (!cell) return out;
  if (cell->IsTextCell()) {
    if (cell->HasText() && !cell->Text(this, false, nullptr).empty()) {
      out.kind = 2;
      out.text = cell->Text(this, false, nullptr);
    }
  } else if (cell->IsNumber()) {
    out.number = cell->Value();
    // A negative value under a date format is still reported as a plain number, kind 6. GetNumber
    // accepts only that kind, so a cell shown as a date gives NA there.
    out.kind = format_code_kind(cell->record.format) >= kFormatKindPeriod && !(out.number < 0) ? 7 : 6;
  }
  return out;
}

double Table::GetNumber(int col, int row) {
  const CellContents c = GetCellData(col, row);
  return c.kind == 6 ? c.number : dNA;
}

void Table::SetCellFlagsRaw(int col, int row, uint32_t flags) {
  CellData* cell = GetCell(col, row);
  if (!cell) return;
  // The pointer from GetCell may refer to a cell shared between lookups, so the change is made on
  // a copy and takes effect only if PutCell stores it.
  CellData copy = *cell;
  copy.record.flags = flags;
  PutCell(col, row, copy);
}

void Table::SetCellDigits(int col, int row, int digits) {
  CellData* cell = GetCell(col, row);
  if (!cell || !cell->IsNumber()) return;
  CellData copy = *cell;
  FormatCode code = copy.record.format;
  format_code_set_digits(code, digits);
  copy.record.format = code;
  PutCell(col, row, copy);
}

void Table::SetCellFormat(int col, int row, uint16_t format) {
  CellData* cell = GetCell(col, row);
  if (!cell) return;
  CellData copy = *cell;
  copy.record.format = format;
  PutCell(col, row, copy);
}

void Table::WriteCellNumber(int col, int row, double x) {
  constexpr uint16_t kFifteenSignificantDigits = kFormatKindSignificant | 15;
  PutFormattedNumber(col, row, x, kFifteenSignificantDigits);
  MarkTableModified();
}

void Table::WriteCellNumberSpec(int col, int row, double x, float spec) {
  SetNumber(col, row, x, spec);
  MarkTableModified();
}

void Table::WriteCellJustification(int col, int row, int justification) {
  const uint32_t flags = GetCellFlags(col, row);
  // Only the justification bits are exchanged; the cell's other flags are carried over.
  SetCellFlagsRaw(col, row, (flags & ~cellflag::kJustMask) | (static_cast<uint32_t>(justification) & cellflag::kJustMask));
  MarkTableModified();
}

void Table::PutNumberText(int col, int row, double x) {
  // This goes through SetChars, so a subclass that parses typed text, as the series sheets do,
  // receives the number as text.
  SetChars(col, row, IsNA(x) ? "NA" : format_fixed(x, -999, 0));
}

void Table::PutFormattedNumber(int col, int row, double x, uint16_t format) {
  CellData* cell = NumberCellFor(col, row);
  if (!cell) return;
  CellData copy = *cell;
  // The cell's existing flags stay as they are here, whereas PutFormattedNumberFlags replaces
  // them.
  copy.SetNumberFormatted(x, format);
  PutCell(col, row, copy);
}

void Table::PutFormattedNumberFlags(int col, int row, double x, uint16_t format, uint32_t flags) {
  CellData* cell = NumberCellFor(col, row);
  if (!cell) return;
  CellData copy = *cell;
  copy.SetNumberFormatted(x, format);
  copy.record.flags = flags;
  PutCell(col, row, copy);
}

void Table::PutNumber(int col, int row, double x, float spec, uint32_t flags) {
  CellData* cell = NumberCellFor(col, row);
  if (!cell) return;
  CellData copy = *cell;
  copy.SetNumberSpec(x, spec);
  copy.record.flags = flags;
  PutCell(col, row, copy);
}

void Table::PutString(int col, int row, const std::string& text, uint32_t flags) {
  CellData* cell = StringCellFor(col, row, static_cast<int>(text.size()));
  if (!cell) return;
  CellData copy = *cell;
  copy.SetText(text);
  // PutString sets the flags and leaves marking the table as modified to the caller; SetText keeps
  // the flags and marks it.
  copy.record.flags = flags;
  PutCell(col, row, copy);
}

void Table::SetNumber(int col, int row, double x, float spec) {
  CellData* cell = NumberCellFor(col, row);
  if (!cell) return;
  CellData copy = *cell;
  copy.SetNumberSpec(x, spec);
  PutCell(col, row, copy);
}

void Table::SetText(int col, int row, const std::string& text) {
  CellData* cell = StringCellFor(col, row, static_cast<int>(text.size()));
  if (!cell) return;
  CellData copy = *cell;
  copy.SetText(text);
  PutCell(col, row, copy);
  MarkTableModified();
}

uint32_t Table::GetCellFlags(int col, int row) {
  if (col < 0 || row < 0) return 0;
  CellData* cell = GetCell(col, row);
  return cell ? cell->record.flags : 0;
}

std::string Table::CellText(int col, int row, bool editForm) {
  CellData* cell = GetCell(col, row);
  return cell ? cell->Text(this, editForm, nullptr) : std::string();
}

bool Table::IsCellEmpty(int col, int row, bool any) {
  CellData* cell = GetCell(col, row);
  if (!cell) return true;
  // Unless any is set, a cell that is not plain counts as used even when it has no content.
  if (!any && !cell->IsPlain()) return false;
  return cell->IsEmpty();
}

int Table::CellIndent(int col, int row) {
  CellData* cell = GetCell(col, row);
  return cell ? cell->record.indent : 1;
}

void Table::UsedExtent(int& rows, int& columns, int mode) {
  columns = columns_;
  // Hidden rows are left out, so this is a count of rows and not the index of the last one.
  rows = CountVisibleRows(mode);
}

bool Table::FixRowOrCol(int index, bool isRow, std::string* command) {
  // The index must name an existing row or column, so a value equal to the count is refused and
  // command is left untouched.
  if (index < 0 || index >= (isRow ? rows_ : columns_)) return false;
  (isRow ? fixedRows_ : fixedCols_) = index;
  NoteChange();
  if (command) *command = DisplayName() + "." + (isRow ? "fixrow " : "fixcol ") + std::to_string(index);
  return true;
}

void Table::SwapShape(Table& other) {
  // The counts have to travel with the vectors, since the other methods index the vectors after
  // checking only the counts.
  std::swap(columns_, other.columns_);
  std::swap(rows_, other.rows_);
  colWidths_.swap(other.colWidths_);
  rowHeights_.swap(other.rowHeights_);
  rowFlags_.swap(other.rowFlags_);
  ClearRowCache();
}

// The caller owns the copy.
Table* Table::MakeFrozenCopy() { return new DenseSheet(*this); }

void Table::Write(workIOFile& file, ObjEntry& entry) {
  // The work passes to the frozen copy's own Write. A class returned by MakeFrozenCopy must
  // therefore override Write, or this would call itself without end.
  std::unique_ptr<Table> copy(MakeFrozenCopy());
  if (copy) copy->Write(file, entry);
}
