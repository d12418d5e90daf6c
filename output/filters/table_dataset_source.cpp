/*
 * Translates a table's cells, flags and measures into the neutral form that the dataset writer
 * reads. Cell does most of the work: it looks up the cell, settles graphs and merged runs, chooses
 * between a number with a display format and plain text, then adds the look. The object only
 * refers to the table, which must therefore outlive it. Cell text comes from output_cell_text, so
 * it matches what the text filters show.
 */
#include "output/filters/table_dataset_source.h"

#include <cmath>

#include "output/filters/table_walk.h"
#include "output/tables/table.h"
#include "output/tables/table_measure.h"

namespace {

constexpr double kPixelsPerInch = 96.0;

int justification_code(uint32_t flags) {
  switch (flags & cellflag::kJustMask) {
    case cellflag::kJustRight: return 1;
    case cellflag::kJustCentre: return 2;
    case cellflag::kJustLeft: return 0;
    default: return -1;  // automatic: the spreadsheet's own
  }
}

int border_bits(uint32_t flags) {
  return ((flags & cellflag::kLeftBorder) ? 1 : 0) | ((flags & cellflag::kRightBorder) ? 2 : 0) |
         ((flags & cellflag::kTopBorder) ? 4 : 0) | ((flags & cellflag::kBottomBorder) ? 8 : 0);
}

}  // namespace

std::string dataset_display_format(FormatCode code) {
  // The low four bits hold the number of decimals: a fixed format with 2 decimals and the
  // thousands flag gives "f.2t".
  const int digits = code & 0xF;
  if (code & kFormatPercent) return {};
  switch (format_code_kind(code)) {
    case kFormatKindFixedDecimal: return "f." + std::to_string(digits) + ((code & kFormatThousands) ? "t" : "");
    case kFormatKindScientific: return "e";
    case kFormatKindPercent: return digits == 0 || digits == 2 ? "f." + std::to_string(digits) + "%" : std::string();
    case kFormatKindSignificant: return "g";
    default: return {};
  }
}

std::string TableDatasetSource::Name() const { return table_.DisplayName(); }
int TableDatasetSource::Rows() const { return table_.Rows(); }
int TableDatasetSource::Columns() const { return table_.Columns(); }

bool TableDatasetSource::RowSkipped(int row) const {
  // These are the same two flags that output_rows skips, so both routes leave out the same rows.
  return table_.RowFlags(row) & (rowflag::kHidden | rowflag::kNotInWindow);
}

ForeignTableCell TableDatasetSource::Cell(int col, int row) {
  ForeignTableCell out;
  CellData* found = table_.GetCell(col, row);
  if (!found) return out;
  // The lookup is valid until the next one: keep what is needed first.
  const CellData cell = *found;
  if (cell.kind() == kCellGraph) {
    out.kind = ForeignTableCell::kSkipped;
    return out;
  }
  const uint32_t flags = cell.record.flags;
  const FormatCode format = cell.record.format;
  int anchor = col, farEnd = col;
  if (table_.MergedRange(col, row, anchor, farEnd)) {
    if (col != anchor) return out;  // covered by the run: its text is the anchor's
    // Counts the columns beyond the anchor: a run from column 2 to column 4 gives 2.
    out.mergeRange = farEnd - anchor;
  }
  // Relies on the order of the format kinds: kFormatKindPeriod and those after it are shown as
  // text, even when the cell holds a number.
  const bool shownAsText = format_code_kind(format) >= kFormatKindPeriod;
  if (cell.IsNumber() && !shownAsText) {
    out.kind = ForeignTableCell::kNumber;
    out.value = cell.Value();
    out.displayFormat = dataset_display_format(format);
  } else {
    out.kind = ForeignTableCell::kText;
    // Only carries default options; output_cell_text does not read the row and column bounds.
    TableRange whole;
    out.text = output_cell_text(table_, col, row, whole);
  }
  out.justification = justification_code(flags);
  out.borders = border_bits(flags);
  out.textColor = table_.TextColorAt(col, row);
  out.fillColor = table_.FillColorAt(col, row);
  const LogFont font = table_.CellFont(col, row);
  out.fontFace = font.Face();
  out.fontHeight = font.height;
  return out;
}

double TableDatasetSource::RowHeightPoints(int row) const {
  const LogFont font = table_.TableFont() ? *table_.TableFont() : default_table_font();
  // A positive height is taken as points and a negative one as pixels: -16 becomes 16 * 72 / 96 =
  // 12. The lower limit of 1 covers a height of 0.
  const int points = font.height > 0 ? font.height : std::max(1, static_cast<int>(-font.height * 72 / kPixelsPerInch));
  const int line = measure_table_font(screen_measurer(), font.Face(), 10 * points).lineHeight;
  // Row heights are in tenths of a line: a height of 10 with a 16-pixel line gives 10 * 16 * 72 /
  // 96 / 10 = 12 points.
  return table_.GetRowHeight(row) * line * 72.0 / kPixelsPerInch / 10.0;
}

double TableDatasetSource::ColumnWidthChars(int col) const { return table_.GetColWidth(col) / 10.0; }
