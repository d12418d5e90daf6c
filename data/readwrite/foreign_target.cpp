/*
 * Checks and completes the options a target needs, and implements the target that is a matrix. On
 * a read, Fill sets every cell the matrix yields, then the store methods overwrite cells by
 * position. On a write, MapWrite turns a running index below CellCount into a position, and
 * WriteCell passes that cell's value to the file.
 */
#include "data/readwrite/foreign_target.h"

#include <cctype>
#include <cstdlib>

#include "data/workfile/matrix/matrix_object.h"
#include "data/readwrite/foreign_file.h"
#include "platform/tabrixcommon/na.h"

std::string strip_quotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

bool parse_strict_number(const std::string& text, double& value) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  if (a == b) return false;
  const std::string t = text.substr(a, b - a);
  // Words such as "inf" and "nan" and hexadecimal forms are texts in a data file.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Rejects texts that pass the character test but are not one whole number: "1e" stops after the
  // 1, and "1-2" stops before the minus. value is then unchanged.
  if (end != t.c_str() + t.size()) return false;
  value = v;
  return true;
}

bool ForeignTarget::Validate(ForeignFileOptions& options, std::string& failure) {
  if (!options.spreadsheet) {
    if (options.text.naCode.empty()) {
      failure = "Procedure requires a missing value identifier";
      return false;
    }
    return true;
  }
  if (options.upperLeft.empty()) {
    failure = "Procedure requires a starting cell";
    return false;
  }
  if (!is_cell_reference(options.upperLeft)) {
    failure = "Invalid upper-left data cell";
    // Defaults fills only empty fields, so the bad reference must be cleared first; the call still
    // fails, but leaves "B2" in the options.
    options.upperLeft.clear();
    Defaults(options);
    return false;
  }
  return true;
}

void ForeignTarget::Defaults(ForeignFileOptions& options) {
  if (options.spreadsheet && options.upperLeft.empty()) options.upperLeft = "B2";
  if (!options.spreadsheet && options.text.naCode.empty()) options.text.naCode = "NA";
}

int MatrixTarget::Columns() const { return matrix_.Cols(); }
int MatrixTarget::Rows() const { return matrix_.Rows(); }

void MatrixTarget::Fill(double value) {
  for (int c = 0; c < Columns(); ++c)
    for (int r = 0; r < Rows(); ++r)
      if (double* e = matrix_.Element(c, r)) *e = value;
}

int64_t MatrixTarget::CellCount(const ForeignFileOptions&) const {
  // Widened before multiplying, so a large matrix does not overflow int.
  return static_cast<int64_t>(Rows()) * Columns();
}

// With 2 rows and 3 columns, index 4 is row 1, column 1 by observation, and row 0, column 2 by
// series. The matrix must not be empty, as its size is the divisor.
ForeignPos MatrixTarget::MapWrite(int64_t i, const ForeignFileOptions& options) const {
  ForeignPos p;
  if (options.byObs) {
    p.row = static_cast<int>(i / Columns());
    p.column = static_cast<int>(i % Columns());
  } else {
    p.row = static_cast<int>(i % Rows());
    p.column = static_cast<int>(i / Rows());
  }
  return p;
}

bool MatrixTarget::IsDataCell(const ForeignPos& p) const {
  return p.row >= 0 && p.row < Rows() && p.column >= 0 && p.column < Columns();
}

void MatrixTarget::StoreNumber(double value, const ForeignPos& p) {
  // Positions outside the matrix are dropped silently, so surplus input does no harm.
  if (!IsDataCell(p)) return;
  if (double* e = matrix_.Element(p.column, p.row)) *e = value;
}

void MatrixTarget::StoreText(const std::string& text, const ForeignPos& p) {
  double v = 0;
  // Text that is no number leaves the cell's earlier value in place.
  if (parse_strict_number(strip_quotes(text), v)) StoreNumber(v, p);
}

void MatrixTarget::WriteCell(ForeignFile& file, const ForeignPos& p, const ForeignFileOptions&) {
  const double* e = static_cast<const vmatrix&>(matrix_).Element(p.column, p.row);
  file.WriteNumber(e ? *e : dNA, p);
}
