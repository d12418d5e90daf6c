// Copying cells between tables, and sorting, transposing and copying ranges of dense tables.
#include <algorithm>
#include <cctype>
#include <numeric>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"
#include "output/tables/dense_table.h"

// Moves blocks of cell records around inside a dense table or in from another table, keeping font,
// colour and string references valid. Sorting and transposing stay within one table, so records
// are moved whole and their indices still hold. Range copying reads the source into cell values
// first and then passes each one to the per-cell copy, which counts extra uses when both tables
// are the same and otherwise re-registers fonts, colours and strings here. Each range operation
// settles its bounds before touching cells and reports the change once at the end.
void DenseTable::CopyCellInto(CellRecord& target, const CellData& cell, Table& source) {
  if (fonts_ && target.font >= 0) fonts_->ReleaseUse(target.font, false);
  cell.Store(target);
  if (&source == this) {
    // The same entries are named once more.
    if (fonts_ && target.font >= 0) fonts_->AddUse(target.font);
    // Colour numbers in a record are one-based with 0 for none, so colour 3 is entry 2 of the
    // combination table.
    if (combos_ && target.color > 0) combos_->AddUse(target.color - 1);
    if (strings_) {
      if (target.Prefix() >= 0) strings_->AddUse(target.Prefix());
      if (target.Suffix() >= 0) strings_->AddUse(target.Suffix());
    }
    return;
  }
  // From here on the source is another table, whose indices mean nothing in this one. The carrier
  // starts from the stored record, has each index blanked, and gets the font, colours and strings
  // again by value through the setters.
  CellData carrier = CellData::FromRecord(target);
  carrier.record.attributes.reset();
  if (cell.record.attributes) carrier.record.attributes = std::make_unique<CellAttributeList>(*cell.record.attributes);
  carrier.record.font = -1;
  if (cell.record.font >= 0) {
    const LogFont font = source.FontRecord(cell.record.font);
    SetCellFont(&carrier, font, false, true);
  }
  carrier.record.color = 0;
  if (cell.record.color > 0) {
    const int combo = cell.record.color - 1;
    // Without a colour table the source has no entries to look up, so its table-wide text and
    // background colours are used.
    const bool sourceHasTables = source.ColorTable() != nullptr;
    const int text = sourceHasTables ? source.TextColorOf(combo) : source.TextColor();
    const int fill = sourceHasTables ? source.FillColorOf(combo) : source.Background();
    SetCellTextColor(&carrier, text, false, true);
    SetCellFillColor(&carrier, fill, false, true);
  }
  const int prefix = cell.record.Prefix();
  const int suffix = cell.record.Suffix();
  // The copied list still holds string indices of the source; both are taken out before the texts
  // are set anew.
  if (carrier.record.attributes) {
    carrier.record.attributes->Remove(kAttrPrefix);
    carrier.record.attributes->Remove(kAttrSuffix);
  }
  if (prefix >= 0) SetCellPrefix(&carrier, source.StringAt(prefix));
  if (suffix >= 0) SetCellSuffix(&carrier, source.StringAt(suffix));
  if (carrier.record.attributes && carrier.record.attributes->Empty()) carrier.record.attributes.reset();
  carrier.Store(target);
}

bool DenseTable::SortRange(int c1, int r1, int c2, int r2, const int keys[3], const bool descending[3]) {
  c2 = std::min(c2, columns_ - 1);
  r2 = std::min(r2, rows_ - 1);
  if (c1 < 0 || r1 < 0 || c1 > c2 || r1 > r2) return false;
  const int nRows = r2 - r1 + 1, nCols = c2 - c1 + 1;
  std::vector<CellRecord> saved(static_cast<size_t>(nRows) * static_cast<size_t>(nCols));
  std::vector<uint16_t> savedRules(static_cast<size_t>(nRows));
  for (int r = 0; r < nRows; ++r) {
    // Moving leaves the range hollow until the write-back below, so there must be no early return
    // in between.
    for (int c = 0; c < nCols; ++c) saved[static_cast<size_t>(r * nCols + c)] = std::move(*Record(c1 + c, r1 + r));
    const uint16_t word = RowFlags(r1 + r);
    // A double rule wins when both bits are set.
    savedRules[static_cast<size_t>(r)] = (word & rowflag::kDoubleRule) ? rowflag::kDoubleRule : (word & rowflag::kSingleRule);
  }
  std::vector<int> order(static_cast<size_t>(nRows));
  std::iota(order.begin(), order.end(), 0);
  // Least important key first: each stable pass keeps the earlier order among equals, so keys[0]
  // decides last and dominates. With keys {2, 0, -1} on columns 0 to 3, the -1 is skipped, column
  // 0 is sorted, then column 2.
  for (int k = 2; k >= 0; --k) {
    const int key = keys[k];
    if (key < c1 || key > c2) continue;
    // Group 0 numbers, 1 dates, 2 texts.
    struct Key {
      int group;
      double value;
      std::string text;
    };
    std::vector<Key> values(static_cast<size_t>(nRows));
    for (int r = 0; r < nRows; ++r) {
      const CellData cell = CellData::FromRecord(saved[static_cast<size_t>(r * nCols + key - c1)]);
      Key& v = values[static_cast<size_t>(r)];
      if (cell.kind() == kCellNumber) {
        v.value = cell.Value();
        // A negative value is grouped with the plain numbers even under a date format.
        v.group = format_code_kind(cell.record.format) >= kFormatKindPeriod && !(v.value < 0) ? 1 : 0;
      } else {
        v.group = 2;
        // Only the first 255 bytes count, lower-cased byte by byte; texts equal that far keep
        // their previous order.
        v.text = cell.Text(this, false, nullptr).substr(0, 255);
        for (char& ch : v.text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
    }
    const bool desc = descending[k];
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const Key& x = values[static_cast<size_t>(a)];
      const Key& y = values[static_cast<size_t>(b)];
      // Descending also turns the groups round: texts, then dates, then numbers. The NA rule below
      // therefore works within one group only.
      if (x.group != y.group) return desc ? x.group > y.group : x.group < y.group;
      if (x.group == 2) return desc ? x.text > y.text : x.text < y.text;
      // NA numbers go after every value in either direction.
      const bool xn = IsNA(x.value), yn = IsNA(y.value);
      if (xn || yn) return !xn && yn;
      return desc ? x.value > y.value : x.value < y.value;
    });
  }
  for (int r = 0; r < nRows; ++r) {
    // The order maps new place to old row: {2, 0, 1} puts saved row 2 first. It is a permutation,
    // so each record is moved back exactly once.
    const int from = order[static_cast<size_t>(r)];
    for (int c = 0; c < nCols; ++c) *Record(c1 + c, r1 + r) = std::move(saved[static_cast<size_t>(from * nCols + c)]);
  }
  // Rules travel with their rows.
  for (int r = 0; r < nRows; ++r) {
    const uint16_t rule = savedRules[static_cast<size_t>(order[static_cast<size_t>(r)])];
    uint16_t word = RowFlags(r1 + r) & ~(rowflag::kDoubleRule | rowflag::kSingleRule);
    SetRowFlags(r1 + r, word | rule);
  }
  NoteChange();
  return true;
}

bool DenseTable::TransposeRange(int c1, int r1, int c2, int r2) {
  // A pair of -1 stands for all columns, and likewise below for all rows.
  if (c1 == -1 && c2 == -1) {
    c1 = 0;
    c2 = columns_ - 1;
  }
  if (r1 == -1 && r2 == -1) {
    r1 = 0;
    r2 = rows_ - 1;
  }
  if (c1 < 0 || r1 < 0 || c1 > c2 || r1 > r2) return false;
  const int nCols = c2 - c1 + 1, nRows = r2 - r1 + 1;
  // The mirrored block may reach past the table. Three columns by two rows at 0,0 need column 1
  // and row 2.
  if (!EnsureCell(c1 + nRows - 1, r1 + nCols - 1, false)) return false;
  const int side = std::max(nCols, nRows);
  std::vector<CellRecord> block(static_cast<size_t>(side) * static_cast<size_t>(side));
  // Old shape and mirrored shape, both as offsets inside a square large enough for either.
  auto inRange = [&](int i, int j) { return i < nCols && j < nRows; };
  auto inTarget = [&](int i, int j) { return i < nRows && j < nCols; };
  // Take out the cells of both the old and the transposed block, then put each back mirrored.
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      if (inRange(i, j)) block[static_cast<size_t>(j * side + i)] = std::move(*Record(c1 + i, r1 + j));
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      // Offsets outside the old block hold only blank records; writing them would wipe
      // neighbouring cells.
      if (!inRange(i, j)) continue;
      *Record(c1 + j, r1 + i) = std::move(block[static_cast<size_t>(j * side + i)]);
    }
  // Places of the old block outside the new one become empty positions with their format.
  for (int j = 0; j < nRows; ++j)
    for (int i = 0; i < nCols; ++i)
      if (!inTarget(i, j)) {
        Record(c1 + i, r1 + j)->Clear();
      }
  TableSelection s;
  s.firstCol = s.currentCol = c1;
  s.firstRow = s.currentRow = r1;
  s.lastCol = c1 + nRows - 1;
  s.lastRow = r1 + nCols - 1;
  SetSelection(s);
  NoteChange();
  return true;
}

bool DenseTable::CopyRange(Table* source, int c1, int r1, int c2, int r2, int targetCol, int targetRow, bool transpose) {
  if (!source || targetCol < 0 || targetRow < 0 || c1 < 0 || r1 < 0) {
    SetError(kErrCopyRange);
    return false;
  }
  // A start beyond the source fails without setting an error, unlike the bad arguments above.
  if (r1 >= source->Rows() || c1 >= source->Columns()) return false;
  c2 = std::min(c2, source->Columns() - 1);
  r2 = std::min(r2, source->Rows() - 1);
  if (r2 < r1 || c2 < c1) {
    SetError(kErrCopyCorners);
    return false;
  }
  const int nCols = c2 - c1 + 1, nRows = r2 - r1 + 1;
  const int lastCol = targetCol + (transpose ? nRows : nCols) - 1;
  const int lastRow = targetRow + (transpose ? nCols : nRows) - 1;
  if (!EnsureCell(lastCol, lastRow, false)) return false;
  std::vector<CellData> cells;
  std::vector<uint16_t> rules(static_cast<size_t>(nRows));
  // Read everything first, so a target overlapping the source gets the source as it was.
  cells.reserve(static_cast<size_t>(nRows) * static_cast<size_t>(nCols));
  for (int r = 0; r < nRows; ++r) {
    const uint16_t word = source->RowFlags(r1 + r);
    rules[static_cast<size_t>(r)] = (word & rowflag::kDoubleRule) ? rowflag::kDoubleRule : (word & rowflag::kSingleRule);
    for (int c = 0; c < nCols; ++c) {
      CellData* cell = source->GetCell(c1 + c, r1 + r);
      // A position without a cell is copied as a default one, so it still overwrites its target.
      cells.push_back(cell ? *cell : CellData());
    }
  }
  for (int r = 0; r < nRows; ++r) {
    // Rules are added to those the target row already has. A transposed copy drops them, as source
    // rows become columns.
    if (rules[static_cast<size_t>(r)] && !transpose) SetRowFlags(targetRow + r, RowFlags(targetRow + r) | rules[static_cast<size_t>(r)]);
    for (int c = 0; c < nCols; ++c) {
      // Transposed, the source cell at row offset 1 and column offset 2 lands at column offset 1
      // and row offset 2.
      const int tc = transpose ? targetCol + r : targetCol + c;
      const int tr = transpose ? targetRow + c : targetRow + r;
      CopyCellInto(*Record(tc, tr), cells[static_cast<size_t>(r * nCols + c)], *source);
    }
  }
  NoteChange();
  return true;
}
