/*
 * Turns zero-based column and row numbers into letter-and-number addresses and parses such text
 * back. Both parsers rest on parse_part, which reads one corner and reports a missing column or
 * row as -1; the range parser then checks that its two corners agree and that the caller accepts
 * what is absent.
 */
#include "output/tables/cell_address.h"

#include <cctype>

#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces;

std::string ColumnLetters(int col) {
  std::string letters;
  // Letters count from 1 with no zero digit, hence the n - 1 at each step: column 27 starts with n
  // = 28, gives B, then n = 1 gives A, so AB. A negative column gives an empty string.
  for (int n = col + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

std::string CellAddressText(int col, int row) { return ColumnLetters(col) + std::to_string(row + 1); }

namespace {
struct Part {
  int col = -1, row = -1;
  bool colFixed = false, rowFixed = false;
};

bool parse_part(const std::string& s, Part& p) {
  size_t i = 0;
  if (i < s.size() && s[i] == '$') {
    p.colFixed = true;
    ++i;
  }
  int col = 0;
  size_t letters = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    // Tested on each letter, so the product stays far inside an int however long the input is.
    if (col > 1000000) return false;
    ++i;
    ++letters;
  }
  if (letters == 0) p.colFixed = false;
  if (i < s.size() && s[i] == '$') {
    p.rowFixed = true;
    ++i;
  }
  int row = 0;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    row = row * 10 + (s[i] - '0');
    if (row > 100000000) return false;
    ++i;
    ++digits;
  }
  if (i != s.size() || (letters == 0 && digits == 0)) return false;
  // Rows are written from 1, so 0 is refused; it would otherwise turn into -1, the mark of an
  // absent row.
  if (digits > 0 && row == 0) return false;
  p.col = letters ? col - 1 : -1;
  p.row = digits ? row - 1 : -1;
  return true;
}

}  // namespace

bool ParseCellAddress(const std::string& text, int& col, int& row) {
  Part p;
  if (!parse_part(trim_spaces(text), p) || p.col < 0 || p.row < 0) return false;
  col = p.col;
  row = p.row;
  return true;
}

bool ParseRangeText(const std::string& input, int columns, int rows, bool rowsMayBeAbsent, bool colsMayBeAbsent,
                    ParsedRange& out) {
  out = ParsedRange();
  const std::string text = trim_spaces(input);
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "@ALL") {
    out.firstCol = 0;
    out.firstRow = 0;
    out.lastCol = columns - 1;
    out.lastRow = rows - 1;
    return columns > 0 && rows > 0;
  }
  const size_t colon = text.find(':');
  Part a, b;
  if (!parse_part(trim_spaces(text.substr(0, colon)), a)) return false;
  if (colon == std::string::npos)
    b = a;
  else if (!parse_part(trim_spaces(text.substr(colon + 1)), b))
    return false;
  // Both corners must have the same parts: A1:C is refused, while A:C gives columns 0 to 2 with
  // rows -1.
  if ((a.col < 0) != (b.col < 0) || (a.row < 0) != (b.row < 0)) return false;
  if (a.row < 0 && !rowsMayBeAbsent) return false;
  if (a.col < 0 && !colsMayBeAbsent) return false;
  out.firstCol = a.col;
  out.lastCol = b.col;
  out.firstRow = a.row;
  out.lastRow = b.row;
  out.colFixed = a.colFixed && b.colFixed;
  out.rowFixed = a.rowFixed && b.rowFixed;
  return true;
}
