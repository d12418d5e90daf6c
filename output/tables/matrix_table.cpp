/*
 * Presents a matrix as a spreadsheet without copying its elements: GetCell reads labels and values
 * from the matrix when asked, and SetChars parses typed text and stores it there. Label edits go
 * through SetLabel, which rebuilds the whole label list, and edits of label lines go through
 * ShowLabelRows, which adjusts the visible rows.
 */
#include "output/tables/matrix_table.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "platform/tabrixcommon/na.h"

namespace {
// At least two characters are required, so a lone quote is kept as it is.
std::string unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// The whole text must parse: "12" and "1e3" count as numbers, "12a" does not.
bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// SetLabel joins labels with blanks, so a label containing a separator is enclosed to stay in one
// piece, and inner quotes get a backslash.
std::string quoted_if_needed(const std::string& text) {
  if (text.find('"') != std::string::npos) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
  }
  return text.find_first_of(" \t,") != std::string::npos ? "\"" + text + "\"" : text;
}
}  // namespace

// The matrix must not be null, as its size is read before the body runs; 4 matrix rows give 35
// table rows. labels_ is null for a matrix without label support, and label edits are then
// ignored.
MatrixTable::MatrixTable(nvMatrix* matrix, int columnWidth, bool ownsObject)
    : SpreadSheet(matrix, matrix->Cols() + 1, matrix->Rows() + kFirstDataRow, ownsObject, columnWidth < 2 ? 100 : columnWidth),
      matrix_(matrix),
      labels_(dynamic_cast<LabelMatrix*>(matrix)) {
  tableType_ = kTableMatrix;
  if (ErrorCode() != 0) return;
  extendedColumns_ = std::max(extendedColumns_, 5);
  SetPrintHeaderRow(-1);
  SetColWidth(0, 80);
  SetHeaderCounts(1, 1);
  const std::string display = matrix->GetDisplayName().str();
  SetTitle(display.empty() ? matrix->GetName().str() : display);
  ShowLabelRows(DisplayLabels());
}

bool MatrixTable::CanEditCell(int col, int row) const { return col > 0 && row > 0 && matrix_->CanModify(); }

CellData* MatrixTable::GetCell(int col, int row) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_ || (col == 0 && row == 0)) return nullptr;
  const uint32_t centre = cellflag::kJustCentre;
  if (row == 0) return TextCell(unquoted(matrix_->ColumnLabel(col - 1, true).str()), centre);
  // Label lines appear in table column 1 only, and the first line is locked.
  if (row <= kLabelRows) {
    if (col != 1) return TextCell("", centre | cellflag::kLocked);
    return TextCell(matrix_->LabelLine(row - 1).str(), centre | (row == 1 ? cellflag::kLocked : 0));
  }
  const int i = row - kFirstDataRow;
  if (col == 0) {
    const std::string label = labels_ ? labels_->RowLabel(i, true).str() : "R" + std::to_string(i + 1);
    return TextCell(unquoted(label), centre);
  }
  const double* x = matrix_->Element(col - 1, i);
  return NumberCell(x ? *x : dNA, kDefaultCellFormat, cellflag::kJustAuto | (matrix_->CanModify() ? 0 : cellflag::kLocked));
}

void MatrixTable::ShowLabelRows(bool on) {
  for (int r = 1; r <= kLabelRows && r < rows_; ++r) SetRowFlags(r, rowflag::kHidden);
  extendedColumns_ = std::max(columns_, on ? 5 : 0);
  if (!on) return;
  int last = 1;
  for (int r = kLabelRows; r >= 1; --r)
    if (!matrix_->LabelLine(r - 1).str().empty()) {
      last = r;
      break;
    }
  const int shown = std::min(last + (last < kLabelRows ? 1 : 0), kLabelRows);
  for (int r = 1; r <= shown && r < rows_; ++r) SetRowFlags(r, 0);
  NoteChange();
}

// Callers must check labels_ first. Empty or numeric text is refused with an error, leaving the
// labels unchanged.
bool MatrixTable::SetLabel(bool column, int index, const std::string& text) {
  if (text.empty() || is_number(text)) {
    SetErrorText(kErrBadLabel, vstring("\"" + text + "\""), vstring());
    ReportError();
    return false;
  }
  const int count = column ? matrix_->Cols() : matrix_->Rows();
  std::string joined;
  // Labels are set as one list, so the others are read back and rejoined: changing the second of A
  // B C to x y gives A "x y" C.
  for (int k = 0; k < count; ++k) {
    std::string label = k == index ? quoted_if_needed(text)
                                   : quoted_if_needed(unquoted((column ? labels_->ColumnLabel(k, true) : labels_->RowLabel(k, true)).str()));
    joined += (k ? " " : "") + label;
  }
  if (column)
    labels_->SetColumnLabels(joined.c_str());
  else
    labels_->SetRowLabels(joined.c_str());
  if (!labels_->ShowLabels()) labels_->SetShowLabels(true);
  lastCommand_ = matrix_->GetName().str() + (column ? ".setcollabels " : ".setrowlabels ") + joined;
  NoteChange();
  return true;
}

void MatrixTable::SetChars(int col, int row, const char* chars) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_ || (col == 0 && row == 0)) return;
  if (!matrix_->CanModify()) return;
  const std::string text = chars ? chars : "";
  matrix_->MarkModified();
  if (row == 0) {
    if (labels_) SetLabel(true, col - 1, text);
    return;
  }
  if (row <= kLabelRows) {
    if (col == 0 || row == 1) return;
    matrix_->SetLabelLine(row - 1, vstring(text));
    // Filling the spare row makes it the last used one, so the next row has to be revealed.
    ShowLabelRows(DisplayLabels());
    return;
  }
  const int i = row - kFirstDataRow;
  if (col == 0) {
    if (labels_) SetLabel(false, i, text);
    return;
  }
  double* x = matrix_->Element(col - 1, i);
  if (!x) return;
  char* end = nullptr;
  // Text that is not entirely a number, including empty text, stores NA, so clearing a cell makes
  // the element missing.
  const double v = std::strtod(text.c_str(), &end);
  *x = end && end != text.c_str() && *end == '\0' ? v : dNA;
  NoteChange();
}
