/*
 * Places worksheet data on the sheet: the constructor turns the upper-left cell into row_ and
 * column_, and the conversions, ranges and size check are all offsets from that pair. Which sheet
 * axis carries observations depends on byObs, so each of these methods has two branches that must
 * stay mirror images. Number reading goes through one cleaning step that maps unusable values to
 * NA.
 */
#include "data/readwrite/spreadsheet_file.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/readwrite/ff_sample.h"
#include "platform/tabrixcommon/na.h"

SpreadSheetFile::SpreadSheetFile(ForeignFileOptions& options, ForeignTarget& target) : ForeignFile(options, target) {
  if (!ErrorCode()) ParseCell(options.upperLeft, row_, column_);
}

// Both results are -1 until the whole text has passed, so a failed parse leaves no half-set cell.
// "AB7" gives c = 1, then 1 * 26 + 1 = 27, and row 7 - 1 = 6.
bool SpreadSheetFile::ParseCell(const std::string& text, int& row, int& column) {
  row = column = -1;
  std::string t;
  for (char c : text) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t.empty() || t[0] < 'A' || t[0] > 'Z') {
    SetError(kErrBadUpperLeft);
    return false;
  }
  size_t n = 0;
  while (n < t.size() && t[n] >= 'A' && t[n] <= 'Z') ++n;
  // At most four letters and seven digits keep both numbers well within an int, so the casts below
  // cannot overflow.
  if (n > 4 || n == t.size() || t.size() - n > 7) {
    SetError(kErrBadUpperLeft);
    return false;
  }
  long c = 0;
  // Leading letters count from 1 and the last one from 0; without that difference "A" and "AA"
  // would both be column 0.
  for (size_t i = 0; i + 1 < n; ++i) c = c * 26 + (t[i] - 64);
  c = c * 26 + (t[n - 1] - 65);
  long r = 0;
  for (size_t i = n; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
      SetError(kErrBadUpperLeft);
      return false;
    }
    r = r * 10 + (t[i] - '0');
  }
  if (r - 1 < 0) {
    SetError(kErrBadUpperLeft);
    return false;
  }
  row = static_cast<int>(r - 1);
  column = static_cast<int>(c);
  return true;
}

bool SpreadSheetFile::ToSheetPosition(const ForeignPos& p, int& sheetRow, int& sheetColumn) const {
  if (options_.byObs) {
    sheetRow = p.row + row_;
    sheetColumn = p.column + column_;
  } else {
    sheetRow = p.column + row_;
    sheetColumn = p.row + column_;
  }
  return sheetRow >= 0 && sheetColumn >= 0;
}

ForeignPos SpreadSheetFile::FromSheet(int r, int c) const {
  ForeignPos p;
  if (options_.byObs) {
    p.row = r - row_;
    p.column = c - column_;
  } else {
    p.row = c - column_;
    p.column = r - row_;
  }
  return p;
}

int SpreadSheetFile::WrittenObservations() const {
  FFsample* s = target_.Sample();
  return s ? s->Count() : target_.Rows();
}

void SpreadSheetFile::WrittenRange(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn) const {
  // From B2 with 4 observations, 2 series, names and dates by observation, this gives rows 0 to 4
  // and columns 0 to 2. A start in row 1 or column A leaves no room before it, so the range is not
  // widened there.
  const int n = WrittenObservations();
  const int m = columns_;
  const bool dates = options_.writeDates && !is_matrix_target(target_.TypeCode());
  const bool names = options_.nameLines != 0 && !is_matrix_target(target_.TypeCode());
  firstRow = row_;
  firstColumn = column_;
  if (options_.byObs) {
    lastRow = row_ + n - 1;
    lastColumn = column_ + m - 1;
    if (dates && column_ > 0) --firstColumn;
    if (names && row_ > 0) --firstRow;
  } else {
    lastColumn = column_ + n - 1;
    lastRow = row_ + m - 1;
    if (dates && row_ > 0) --firstRow;
    if (names && column_ > 0) --firstColumn;
  }
}

void SpreadSheetFile::CheckSheetSize(int rowLimit, int columnLimit) {
  if (ErrorCode()) return;
  const int m = columns_;
  const int n = WrittenObservations();
  int lastRow, lastColumn;
  if (options_.byObs) {
    lastRow = row_ + n;
    lastColumn = column_ + m - 1;
  } else {
    lastColumn = column_ + n;
    lastRow = row_ + m - 1;
  }
  if (lastColumn > columnLimit) {
    SetErrorText(kErrSheetTooLarge, vstring(),
                 vstring("(" + std::to_string(lastColumn + 1) + " > " + std::to_string(columnLimit + 1) + " columns)"));
  } else if (lastRow > rowLimit) {
    SetErrorText(kErrSheetTooLarge, vstring(),
                 vstring("(" + std::to_string(lastRow + 1) + " > " + std::to_string(rowLimit + 1) + " rows)"));
  }
}

void SpreadSheetFile::Malformed(int type) {
  // An error already pending is kept, since it is nearer the cause.
  if (ErrorCode()) return;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "- malformed record of type 0x%04X", type & 0xFFFF);
  SetErrorText(kErrInputRead, vstring(options_.fileName), vstring(buffer));
}

double SpreadSheetFile::CleanValue(double v) {
  if (IsNA(v) || std::isnan(v) || std::fabs(v) > 1e100) return dNA;
  if (std::fabs(v) < 1e-100) return 0.0;
  return v;
}

double SpreadSheetFile::ReadDouble8() {
  uint8_t bytes[8];
  for (uint8_t& b : bytes) b = GetByte();
  // The special patterns are tested on the raw bytes, before they are taken as a double in the
  // machine's own byte order.
  if (IsSpecialValue8(bytes)) return dNA;
  double v;
  std::memcpy(&v, bytes, 8);
  return CleanValue(v);
}
