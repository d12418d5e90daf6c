/*
 * Converts between reference text and zero-based, inclusive row and column bounds.
 * SheetRange::parse splits off a sheet name at the first exclamation mark outside quotes, tries
 * the rest as A1 and then as R1C1, and keeps the bounds together with a normalised absolute text.
 * The parsers for single cells return the number of characters they used, with 0 for failure, and
 * the range parsers build on that. The setters clear the bounds when they refuse their input.
 */
#include "libs/tabrixio/spreadsheet/sheet_range.h"

#include <cctype>
#include <cstring>

namespace tabrix::io {
namespace {

const char* skip_blanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Decimal digits into `value`; false when there are none or the number overflows a row number.
const char* read_number(const char* p, int64_t& value) {
  value = 0;
  const char* start = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + (*p - '0');
    // Checked after each digit, so a long run of digits is refused before the 64-bit value can
    // overflow.
    if (value > 0x7FFFFFFF) return nullptr;
    ++p;
  }
  return p == start ? nullptr : p;
}

// Corners must be in order, so B2:A1 is refused and not swapped.
bool in_sheet(int32_t fr, int32_t fc, int32_t lr, int32_t lc) {
  return fr >= 0 && fr <= lr && lr < kSheetRowLimit && fc >= 0 && fc <= lc && lc < kSheetColumnLimit;
}

}  // namespace

void SheetRange::clear() {
  // A last row and column before the first stand for no cells at all. The sheet name is left
  // alone.
  first_row = first_column = 0;
  last_row = last_column = -1;
  text.clear();
}

// A negative length means NUL-terminated text, limited to 255 characters; a given length is taken
// whole. Null means no sheet and is accepted. Outer quotes must already be gone. After a refusal
// sheet_name may still hold the part before the offending character.
bool SheetRange::set_sheet_name(const char* name, int32_t length) {
  sheet_name.clear();
  if (!name) return true;
  const size_t n = length < 0 ? std::strlen(name) : static_cast<size_t>(length);
  if (n > 0 && (name[0] == '\'' || name[0] == '"' || name[n - 1] == '\'' || name[n - 1] == '"')) return false;
  const size_t cap = length < 0 ? 255 : n;
  size_t i = 0;
  for (; i < n && i < cap; ++i) {
    // strchr also finds the terminator of its list, so a NUL byte inside the name needs the second
    // test.
    if (std::strchr("*/:?[\\]", name[i]) && name[i] != '\0') break;
    sheet_name.push_back(name[i]);
  }
  return i == n && sheet_name != "#REF";
}

bool SheetRange::set(const std::string& sheet, int32_t fr, int32_t fc, int32_t lr, int32_t lc, bool transposed) {
  const bool named = set_sheet_name(sheet.c_str());
  // Formatting also checks the limits, and it goes to a local string so that the members change
  // after everything has passed.
  std::string t;
  if (!named || !format_range_reference(t, fr, fc, lr, lc, false, transposed)) {
    clear();
    return false;
  }
  first_row = fr, first_column = fc, last_row = lr, last_column = lc;
  whole_area = 0;
  text = t;
  return true;
}

bool SheetRange::set_a1(const std::string& sheet, const std::string& a1) {
  int32_t fr, fc, lr, lc, whole;
  if (!set_sheet_name(sheet.c_str()) || !parse_a1_range(a1.c_str(), fr, fc, lr, lc, whole) ||
      !format_range_reference(text, fr, fc, lr, lc, whole != 0)) {
    clear();
    return false;
  }
  first_row = fr, first_column = fc, last_row = lr, last_column = lc;
  whole_area = whole;
  return true;
}

bool SheetRange::parse(const std::string& reference) {
  clear();
  const char* p = skip_blanks(reference.c_str());
  if (*p == '=') p = skip_blanks(p + 1);
  char open = 0;
  const char* bang = nullptr;
  for (const char* q = p; *q; ++q) {
    // `open` holds the quote that started the section, so the other kind inside does not close it,
    // and the exclamation mark in 'a!b'!C3 that counts is the second one.
    if (open) {
      if (*q == open) open = 0;
    } else if (*q == '\'' || *q == '"') {
      open = *q;
    } else if (*q == '!') {
      bang = q;
      break;
    }
  }
  if (bang) {
    const char* name = p;
    int32_t length = static_cast<int32_t>(bang - p);
    // Takes one quote off either end: 'My Sheet' shrinks from 10 characters to 8.
    if (length >= 2 && (name[0] == '\'' || name[0] == '"') && (bang[-1] == '\'' || bang[-1] == '"')) {
      ++name;
      length -= 2;
    }
    if (!set_sheet_name(name, length)) {
      clear();
      return false;
    }
    p = bang + 1;
  }
  int32_t fr, fc, lr, lc, whole = 0;
  // A1 goes first, so R1 is column R, row 1. R1C1 fails there, because a C follows where a colon
  // or the end is expected, and reaches the second parser.
  if (!parse_a1_range(p, fr, fc, lr, lc, whole)) {
    // The A1 attempt may have set this before failing on trailing text.
    whole = 0;
    if (!parse_r1c1_range(p, fr, fc, lr, lc)) {
      clear();
      return false;
    }
  }
  first_row = fr, first_column = fc, last_row = lr, last_column = lc;
  whole_area = whole;
  format_range_reference(text, fr, fc, lr, lc, whole != 0);
  return true;
}

bool SheetRange::offset_from(const SheetRange& source, int32_t ro, int32_t co, int32_t lro, int32_t lco,
                             bool transposed) {
  sheet_name = source.sheet_name;
  first_row = source.first_row + ro;
  first_column = source.first_column + co;
  // Both corners are measured from the source's first cell, not from its last: with first_row 4,
  // ro 1 and lro 3 give rows 5 to 7. When the formatting fails, the new bounds stay and the text
  // is empty.
  last_row = source.first_row + lro;
  last_column = source.first_column + lco;
  whole_area = 0;
  return format_range_reference(text, first_row, first_column, last_row, last_column, false, transposed);
}

std::string SheetRange::to_text() const {
  if (empty()) return std::string();
  std::string out;
  if (!sheet_name.empty()) {
    // A name with a blank or comma is put in double quotes, which parse takes off again.
    const bool plain = sheet_name.find_first_of(" ,") == std::string::npos || sheet_name[0] == '\'' ||
                       sheet_name[0] == '"';
    out = plain ? sheet_name : "\"" + sheet_name + "\"";
    out += '!';
  }
  return out + text;
}

int32_t parse_a1_cell(const char* text, int32_t& row, int32_t& column, bool first_part) {
  const char* p = text;
  if (*p == '$') ++p;
  p = skip_blanks(p);
  int32_t letters = 0;
  int32_t c = 0;
  while (letters < 3 && std::isalpha(static_cast<unsigned char>(*p))) {
    const int32_t l = std::toupper(static_cast<unsigned char>(*p)) - 'A';
    // The added 26 skips the shorter names: AB is 0 * 26 + 1 + 26 = 27, and AAA is 26 * 26 + 0 +
    // 26 = 702.
    c = letters == 0 ? l : c * 26 + l + 26;
    ++letters, ++p;
  }
  if (letters == 0) return 0;
  p = skip_blanks(p);
  if (*p == '$') p = skip_blanks(p + 1);
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    int64_t n;
    p = read_number(p, n);
    if (!p || n < 1) return 0;
    row = static_cast<int32_t>(n - 1);
  } else if (*p == '\0' || *p == ':' || *p == ' ') {
    // A column without a row number reaches from the first row to the last, depending on which
    // side of the colon it stands, so A:C covers every row.
    row = first_part ? 0 : kSheetRowLimit - 1;
  } else {
    return 0;
  }
  column = c;
  return static_cast<int32_t>(p - text);
}

bool parse_a1_range(const char* text, int32_t& fr, int32_t& fc, int32_t& lr, int32_t& lc, int32_t& whole) {
  const char* p = skip_blanks(text);
  const int32_t n = parse_a1_cell(p, fr, fc, true);
  if (n == 0) return false;
  p = skip_blanks(p + n);
  if (*p == '\0') {
    lr = fr, lc = fc, whole = 0;
  } else {
    if (*p != ':') return false;
    p = skip_blanks(p + 1);
    const int32_t m = parse_a1_cell(p, lr, lc, false);
    if (m == 0) return false;
    p = skip_blanks(p + m);
    // Two written parts count as an area even when they name the same cell, and A1:A1 is therefore
    // formatted with both parts again.
    whole = 1;
  }
  if (*p != '\0') return false;
  return in_sheet(fr, fc, lr, lc);
}

int32_t parse_r1c1_cell(const char* text, int32_t& row, int32_t& column) {
  const char* p = skip_blanks(text);
  int64_t r, c;
  if (std::toupper(static_cast<unsigned char>(*p)) != 'R') return 0;
  // A digit must follow the letter directly, so relative forms with brackets are refused. R3C2
  // gives row 2, column 1.
  if (!(p = read_number(p + 1, r)) || r < 1) return 0;
  if (std::toupper(static_cast<unsigned char>(*p)) != 'C') return 0;
  if (!(p = read_number(p + 1, c)) || c < 1) return 0;
  if (*p != '\0' && *p != ':') return 0;
  row = static_cast<int32_t>(r - 1);
  column = static_cast<int32_t>(c - 1);
  return static_cast<int32_t>(p - text);
}

bool parse_r1c1_range(const char* text, int32_t& fr, int32_t& fc, int32_t& lr, int32_t& lc) {
  const int32_t n = parse_r1c1_cell(text, fr, fc);
  if (n == 0) return false;
  const char* p = text + n;
  if (*p == '\0') {
    lr = fr, lc = fc;
    return true;
  }
  if (*p != ':') return false;
  return parse_r1c1_cell(skip_blanks(p + 1), lr, lc) != 0;
}

std::string format_cell_reference(int32_t row, int32_t column, bool absolute) {
  std::string out;
  if (absolute) out += '$';
  int32_t c = column;
  // Column 702 is the first with three letters. The remainder is moved up by 26 so that the
  // two-letter step below also runs: 702 becomes 26 and gives AAA, while 701 skips this and gives
  // ZZ.
  if (c >= 702) {
    out += static_cast<char>('A' + (c - 702) / 676);
    c = (c - 702) % 676 + 26;
  }
  if (c >= 26) {
    out += static_cast<char>('A' + c / 26 - 1);
    c %= 26;
  }
  out += static_cast<char>('A' + c);
  if (absolute) out += '$';
  // Widened before adding 1, so the largest 32-bit row does not overflow.
  out += std::to_string(int64_t{row} + 1);
  return out;
}

bool format_range_reference(std::string& out, int32_t fr, int32_t fc, int32_t lr, int32_t lc, bool two_part,
                            bool transposed) {
  out.clear();
  // A transposed range has rows and columns exchanged, so the two limits change places.
  const int32_t row_limit = transposed ? kSheetColumnLimit : kSheetRowLimit;
  const int32_t column_limit = transposed ? kSheetRowLimit : kSheetColumnLimit;
  if (fr < 0 || fc < 0 || lr >= row_limit || lc >= column_limit) return false;
  out = format_cell_reference(fr, fc, true);
  if (two_part || fr != lr || fc != lc) out += ":" + format_cell_reference(lr, lc, true);
  return true;
}

}  // namespace tabrix::io
