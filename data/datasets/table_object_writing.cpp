/*
 * Writes a rectangle of a table to the dataset library cell by cell. The constructor clips the
 * columns, Define opens the target and settles whether cells keep their own kind, and WriteRows
 * sends the cells, closes each row and sets the column widths once. Define has to run before
 * WriteRows, because WriteCell chooses its path by the cellKinds_ set there. Failures go to the
 * shared error state, which the loops test so that writing stops at the first one.
 */
#include "data/datasets/table_object_writing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "libs/common/cellattr/cell_attr.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

namespace {

namespace attr = tabrix::common;

constexpr int kElemAny = 36;  // a column whose cells each say their own kind
constexpr int kDefaultTextWidth = 256;
constexpr int kStateMissing = 9;
// Without a display the console measures at the usual 96 pixels per inch.
constexpr double kPixelsPerInch = 96.0;

// The look of a cell as element attributes, after the element's own type.
void add_cell_attributes(value_spec& spec, const ForeignTableCell& cell) {
  // Text colour 0 and fill 0xFFFFFF count as the defaults and add no attribute.
  if (cell.textColor != 0) {
    const int32_t color = cell.textColor;
    spec.add_attribute(attr::kAttrTextColor, &color, nullptr);
  }
  if (cell.fillColor != 0xFFFFFF) {
    const int32_t color = cell.fillColor;
    spec.add_attribute(attr::kAttrFillColor, &color, nullptr);
  }
  if (!cell.fontFace.empty()) {
    // A negative height is in pixels: -16 becomes 16 * 72 / 96 = 12 points. Other heights pass
    // unchanged.
    const int32_t points =
        cell.fontHeight < 0 ? static_cast<int32_t>(std::lround(-cell.fontHeight * 72.0 / kPixelsPerInch)) : cell.fontHeight;
    spec.add_attribute(attr::kAttrFont, cell.fontFace.c_str(), &points);
  }
  // Codes from 0 up are real settings; a negative one means the cell gives none.
  if (cell.justification >= 0) {
    const int32_t code = cell.justification;
    spec.add_attribute(attr::kAttrHorzJust, &code, nullptr);
  }
  if (cell.mergeRange != 0) {
    const int32_t range = cell.mergeRange;
    spec.add_attribute(attr::kAttrMergeRange, &range, nullptr);
  }
  if (!cell.displayFormat.empty()) spec.add_attribute(attr::kAttrDispFmt, cell.displayFormat.c_str(), nullptr);
  if (cell.borders != 0) {
    const int32_t bits = cell.borders;
    spec.add_attribute(attr::kAttrBorder, &bits, nullptr);
  }
}

}  // namespace

// A bad start or row count is folded into columns_ = 0, so Empty() needs to look at columns_
// alone. Five columns asked from column 3 of a six-column table give min(5, 3) = 3; a start past
// the last column gives zero or less, which is empty too.
Datatable_wtable::Datatable_wtable(Dataset_w& owner, const vstring& name, ForeignTableSource& table, int firstCol,
                                   int firstRow, int columns, int rows)
    : Datatable_w(owner, name), table_(table), firstCol_(firstCol), firstRow_(firstRow), rows_(rows) {
  // Columns past the table's last are not defined: they would hold nothing.
  columns_ = firstCol < 0 || firstRow < 0 || rows <= 0 ? 0 : std::min(columns, table.Columns() - firstCol);
}

bool Datatable_wtable::Define() {
  if (ErrorCode()) return false;
  // Returns before OpenForWrite, so an empty range leaves the target table unopened.
  if (Empty()) return true;
  if (!OpenForWrite()) return false;
  const DsHandle h = owner_.Handle();
  int width = owner_.Spec().stringLength;
  if (width <= 0) width = kDefaultTextWidth;
  // Worksheets keep each cell's own kind; other formats hold one kind a column, so there every
  // column is text and numbers go as their shortest exact text.
  cellKinds_ = dataset_format_is_worksheet(owner_.Format());
  const value_spec any = fresh_value_spec(cellKinds_ ? kElemAny : kElemText, width);
  const std::string description = "Tabrix Table " + tabrix::common::lower_ascii(table_.Name());
  if (!ds_check(tbio::DsSetVarCount(h, columns_)) || !ds_check(tbio::DsSetColHeadRowCount(h, 0))) return false;
  for (int c = 0; c < columns_ && !ErrorCode(); ++c) ds_check(tbio::DsSetVar(h, c, "", description.c_str(), "", &any));
  // The loop drops the results of ds_check, so success is read from the error state.
  return ErrorCode() == 0;
}

// A number bound for a one-kind column is turned into text and sent through this method once more;
// the copy has kind kText, so the recursion ends there, and it keeps the cell's look.
bool Datatable_wtable::WriteCell(int column, const ForeignTableCell& cell) {
  const DsHandle h = owner_.Handle();
  int result = 0;
  if (cell.kind == ForeignTableCell::kNumber && !cellKinds_) {
    // Missing values are caught before the conversion, which would otherwise write them as a word;
    // they go out as empty text with the missing state.
    if (IsNA(cell.value)) {
      const value_spec missing = fresh_value_spec(kElemText, 1);
      return ds_check(tbio::DsWriteElem(h, &result, column, &missing, "", kStateMissing));
    }
    ForeignTableCell asText = cell;
    asText.kind = ForeignTableCell::kText;
    char buffer[32];
    // to_chars without a precision gives the shortest text that reads back to the same double,
    // such as 0.1, and 32 bytes hold the longest one.
    asText.text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, cell.value).ptr);
    return WriteCell(column, asText);
  }
  if (cell.kind == ForeignTableCell::kNumber) {
    value_spec spec = fresh_value_spec(kElemDouble, 8);
    const int32_t type = kElemDouble;
    spec.add_attribute(attr::kAttrType, &type, nullptr);
    add_cell_attributes(spec, cell);
    return ds_check(tbio::DsWriteElem(h, &result, column, &spec, &cell.value, IsNA(cell.value) ? kStateMissing : 0));
  }
  // Kinds other than text are written as an empty string, so a blank cell can still carry its fill
  // and borders.
  const std::string text = cell.kind == ForeignTableCell::kText ? cell.text : std::string();
  // Empty text still gets a width of 1.
  value_spec spec = fresh_value_spec(kElemText, std::max<int>(1, static_cast<int>(text.size())));
  const int32_t type = kElemText;
  spec.add_attribute(attr::kAttrType, &type, nullptr);
  add_cell_attributes(spec, cell);
  return ds_check(tbio::DsWriteElem(h, &result, column, &spec, text.c_str(), 0));
}

bool Datatable_wtable::WriteRows(vstring& resultText) {
  if (ErrorCode()) return false;
  const DsHandle h = owner_.Handle();
  const std::string name = table_.Name();
  // An empty range makes the loop run zero times. Otherwise the end is clipped to the table: five
  // rows from row 8 of a ten-row table write rows 8 and 9.
  const int lastRow = Empty() ? firstRow_ : std::min(table_.Rows(), firstRow_ + rows_);
  int written = 0;
  for (int r = firstRow_; r < lastRow && !ErrorCode(); ++r) {
    // A skipped row sends nothing, so later rows move up in the dataset; the status line still
    // shows the table's own row number.
    if (table_.RowSkipped(r)) continue;
    show_status_message(vstring("Writing table" + name + " : row " + std::to_string(r + 1)));
    for (int c = 0; c < columns_ && !ErrorCode(); ++c) {
      // mergeRange is a signed distance to the other end of the run. In column 1 of a four-column
      // range it is held to -1..2, so 5 becomes 2.
      ForeignTableCell cell = table_.Cell(firstCol_ + c, r);
      // A merged run ends at the range's edges.
      cell.mergeRange = std::clamp(cell.mergeRange, -c, columns_ - 1 - c);
      if (cell.kind != ForeignTableCell::kSkipped) WriteCell(c, cell);
    }
    // The cells written above belong to the row that this call completes, so it has to follow
    // them.
    if (ErrorCode() || !ds_check(tbio::DsWriteRow(h, table_.RowHeightPoints(r)))) return false;
    // Widths go with the first row written, once the sheet has a row to hold them.
    if (written++ == 0)
      for (int c = 0; c < columns_ && !ErrorCode(); ++c) ds_check(tbio::DsSetColWidth(h, c, table_.ColumnWidthChars(firstCol_ + c)));
  }
  show_status_message(vstring());
  if (ErrorCode()) return false;
  resultText = vstring(std::to_string(written) + " row" + (written == 1 ? "" : "s") + " of table " + tabrix::common::lower_ascii(name) + " written");
  return true;
}
