/*
 * Turns the range words of a command into 0-based column and row bounds, and bounds back into
 * address text. ParseTableRange handles "@ALL" itself and hands other words to ParseCellRange,
 * which tries row and column numbers, then R1C1, then letter-number addresses. Numbers in
 * addresses may be integer expressions, read by ExpressionReader. While parsing, kRangeUnset marks
 * a part not given; it ends as -1 when both ends lack it and is an error when just one does. The
 * range and address parsers record an error on failure, but ParseR1C1Address, IsNumericRangeWord
 * and the expression evaluator return false silently.
 */
#include "output/tables/cell_ranges.h"

#include <algorithm>
#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_address.h"
#include "output/tables/cell_range_spec.h"
#include "output/tables/table.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// Returns false so that a caller can record the error and leave in one statement.
bool range_error(const std::string& detail) {
  SetErrorText(kErrInvalidCellRange, vstring(""), vstring(detail));
  return false;
}

// Recursive descent with one function per precedence level: Sum calls Product, which calls Factor,
// so "2+3*4" gives 14. They share the cursor i_, which is not reset, so a reader serves one Read,
// and the text must outlive it because s_ is a reference.
class ExpressionReader {
public:
  explicit ExpressionReader(const std::string& s) : s_(s) {}
  bool Read(long long& v) {
    if (!Sum(v)) return false;
    Blanks();
    // Leftover text makes the whole expression invalid, so "5 6" fails although it starts with a
    // number.
    return i_ == s_.size();
  }

private:
  void Blanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool Sum(long long& v) {
    if (!Product(v)) return false;
    for (Blanks(); i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'); Blanks()) {
      const char op = s_[i_++];
      long long r;
      if (!Product(r)) return false;
      v = op == '+' ? v + r : v - r;
    }
    return true;
  }
  bool Product(long long& v) {
    if (!Factor(v)) return false;
    for (Blanks(); i_ < s_.size() && (s_[i_] == '*' || s_[i_] == '/'); Blanks()) {
      const char op = s_[i_++];
      long long r;
      if (!Factor(r)) return false;
      // A zero divisor makes the text invalid; other divisions truncate, so 7/2 is 3.
      if (op == '/' && r == 0) return false;
      v = op == '*' ? v * r : v / r;
    }
    return true;
  }
  bool Factor(long long& v) {
    Blanks();
    if (i_ >= s_.size()) return false;
    if (s_[i_] == '-' || s_[i_] == '+') {
      const bool negative = s_[i_++] == '-';
      if (!Factor(v)) return false;
      if (negative) v = -v;
      return true;
    }
    if (s_[i_] == '(') {
      ++i_;
      if (!Sum(v)) return false;
      Blanks();
      if (i_ >= s_.size() || s_[i_] != ')') return false;
      ++i_;
      return true;
    }
    if (!std::isdigit(static_cast<unsigned char>(s_[i_]))) return false;
    v = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      v = v * 10 + (s_[i_++] - '0');
      // Checking after each digit stops a long literal well before long long could overflow.
      if (v > INT_MAX) return false;
    }
    return true;
  }
  const std::string& s_;
  size_t i_ = 0;
};

// A column word of the numeric form: a number, or letters without a row.
bool column_word(const std::string& word, int& col, const std::string& firstWord) {
  long long v;
  if (IsNumericRangeWord(word) && EvaluateIntegerExpression(word, v)) {
    if (v < 1) return range_error("inconsistent range specification " + firstWord);
    col = static_cast<int>(v - 1);
    return true;
  }
  int c, r;
  if (!ParseAddressWord(word, c, r)) return false;
  // "C5" brings a row along and an empty word brings nothing; both are refused where a column
  // alone is needed.
  if (r != kRangeUnset || c == kRangeUnset) return range_error("inconsistent range specification " + firstWord);
  col = c;
  return true;
}

bool row_word(const std::string& word, int& row, const std::string& shown) {
  int c, r;
  if (!ParseAddressWord(word, c, r)) return false;
  if (c != kRangeUnset || r == kRangeUnset) return range_error("inconsistent range specification " + shown);
  row = r;
  return true;
}

}  // namespace

bool EvaluateIntegerExpression(const std::string& text, long long& value) {
  return ExpressionReader(text).Read(value);
}

void StripRangeBrackets(std::string& text) {
  text = trim_spaces_and_tabs(text);
  // The size test keeps a lone bracket from being taken as a pair; "[]" becomes empty text.
  if (text.size() > 1 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
}

// Decides whether a word counts as a plain number rather than an address. "5" and "2+1" do, while
// "B5" is dropped as letters with digits and "B2+1" because it does not evaluate.
bool IsNumericRangeWord(const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != '$') t += c;
  t = trim_spaces_and_tabs(t);
  if (t.empty()) return false;
  if (std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) return true;
  if (std::all_of(t.begin(), t.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) return false;
  long long v;
  return EvaluateIntegerExpression(t, v) && v != 0;
}

// Leading letters give the column and the rest is an integer expression for the row, so "B2+1"
// gives column 1, row 2. Empty text succeeds with both parts unset, which callers must check for.
bool ParseAddressWord(const std::string& raw, int& col, int& row) {
  const std::string text = upper_ascii(trim_spaces_and_tabs(raw));
  col = row = kRangeUnset;
  size_t i = 0;
  long long c = 0;
  while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') {
    // Letters count in base 26 with A as 1 and no zero digit: "AB" is 1*26+2 = 28, stored as
    // column 27.
    c = c * 26 + (text[i++] - 'A' + 1);
    if (c > INT_MAX / 26) return range_error(raw);
  }
  if (i > 0) {
    if (c < 1) return range_error(raw);
    col = static_cast<int>(c - 1);
  }
  if (i < text.size()) {
    // After letters the row must open with a digit, so "B+2" is refused; without letters an
    // expression such as "(1+2)" is accepted as row 2.
    if (i > 0 && !std::isdigit(static_cast<unsigned char>(text[i]))) return range_error(raw);
    long long r;
    if (!EvaluateIntegerExpression(text.substr(i), r) || r < 1) return range_error(raw);
    row = static_cast<int>(r - 1);
  }
  return true;
}

bool ParseR1C1Address(const std::string& raw, int& col, int& row) {
  const std::string t = upper_ascii(trim_spaces_and_tabs(raw));
  if (t.size() < 4 || t[0] != 'R') return false;
  size_t i = 1;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  // Both numbers are required, so an address in column R such as "R123" is left to
  // ParseAddressWord.
  if (i == 1 || i >= t.size() || t[i] != 'C') return false;
  const size_t c0 = i + 1;
  size_t j = c0;
  while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
  if (j == c0 || j != t.size()) return false;
  const long long r = std::atoll(t.substr(1, i - 1).c_str()), c = std::atoll(t.substr(c0).c_str());
  if (r < 1 || c < 1 || r > INT_MAX || c > INT_MAX) return false;
  row = static_cast<int>(r - 1);
  col = static_cast<int>(c - 1);
  return true;
}

// The outputs are set to -1 once the first word is found not blank, and get their bounds only
// after all checks have passed.
bool ParseCellRange(const std::vector<std::string>& given, int& c1, int& r1, int& c2, int& r2, bool keepOrder,
                    bool* singleColumn, bool* singleRow) {
  if (given.empty() || trim_spaces_and_tabs(given[0]).empty()) return range_error("");
  c1 = r1 = c2 = r2 = -1;
  std::vector<std::string> w(4);
  for (size_t i = 0; i < 4 && i < given.size(); ++i) {
    w[i] = given[i];
    StripRangeBrackets(w[i]);
  }
  const size_t n = std::min<size_t>(given.size(), 4);
  int fc = kRangeUnset, fr = kRangeUnset, lc = kRangeUnset, lr = kRangeUnset;
  if (IsNumericRangeWord(w[0])) {
    if (n == 3) return range_error("extra parameter " + w[2]);
    if (!row_word(w[0], fr, w[0])) return false;
    lr = fr;
    if (n == 2) {
      if (!column_word(w[1], fc, w[0])) return false;
      lc = fc;
    } else if (n == 4) {
      // Four numbers run row, column, row, column: 2,1,4,3 gives rows 1 to 3 and columns 0 to 2.
      if (!column_word(w[1], fc, w[0]) || !row_word(w[2], lr, w[2]) || !column_word(w[3], lc, w[0])) return false;
    }
  } else {
    const size_t colon = w[0].find(':');
    const std::string head = w[0].substr(0, colon);
    int c, r;
    // R1C1 has to be tried first because it fails quietly; ParseAddressWord would record an error
    // for "R2C3", since "2C3" is no row expression.
    if (ParseR1C1Address(head, c, r)) {
      fc = lc = c;
      fr = lr = r;
      if (colon != std::string::npos) {
        if (!ParseR1C1Address(w[0].substr(colon + 1), c, r)) return range_error(w[0]);
        lc = c;
        lr = r;
      }
    } else if (n >= 3) {
      return range_error("extra parameter " + w[2]);
    } else if (n == 2) {
      if (!ParseAddressWord(w[0], fc, fr) || !ParseAddressWord(w[1], lc, lr)) return false;
      // With two words the first must name a row, so B,D is refused while "B:D" in one word is
      // accepted.
      if (fr == kRangeUnset) return range_error("invalid row value in " + w[0]);
    } else {
      if (!ParseAddressWord(head, fc, fr)) return false;
      if (colon == std::string::npos) {
        // A single address serves as both corners: "B5" is one cell and "B" is one column over all
        // rows.
        lc = fc;
        lr = fr;
      } else if (!ParseAddressWord(w[0].substr(colon + 1), lc, lr)) {
        return false;
      }
    }
  }
  // A part missing at both ends means the whole extent. This must come before the checks below,
  // which would otherwise see the marker; what they still catch is a part missing at one end, as
  // in "B5:D".
  if (fc == kRangeUnset && lc == kRangeUnset) fc = lc = -1;
  if (fr == kRangeUnset && lr == kRangeUnset) fr = lr = -1;
  if ((fr == kRangeUnset) != (lr == kRangeUnset)) {
    SetError(kErrRowSpecification);
    return false;
  }
  if ((fc == kRangeUnset) != (lc == kRangeUnset)) {
    SetError(kErrColumnSpecification);
    return false;
  }
  if (!keepOrder) {
    // Columns and rows are ordered separately, so "D2:B6" becomes B2:D6.
    if (fc > lc) std::swap(fc, lc);
    if (fr > lr) std::swap(fr, lr);
  }
  c1 = fc;
  r1 = fr;
  c2 = lc;
  r2 = lr;
  // -1 in both ends means all columns, so equality alone does not prove a single one.
  if (singleColumn) *singleColumn = c1 == c2 && c1 != -1;
  if (singleRow) *singleRow = r1 == r2 && r1 != -1;
  return true;
}

bool ParseTableRange(Table& table, const std::vector<std::string>& words, int& c1, int& r1, int& c2, int& r2,
                     bool keepOrder, bool rowsUnchecked, bool colsUnchecked) {
  if (words.size() == 1 && upper_ascii(trim_spaces_and_tabs(words[0])) == "@ALL") {
    // "@ALL" yields explicit bounds, not the -1 pairs that ParseCellRange uses for a full extent.
    c1 = 0;
    r1 = 0;
    c2 = table.Columns() - 1;
    r2 = table.Rows() - 1;
    return true;
  }
  if (!ParseCellRange(words, c1, r1, c2, r2, keepOrder)) return false;
  // Both ends are compared with n because keepOrder may leave the first above the last. With 5
  // rows, index 5 passes and index 6 fails.
  const auto inside = [](int first, int last, int n) { return first == -1 ? last == -1 : first >= 0 && first <= n && last <= n; };
  if ((!colsUnchecked && !inside(c1, c2, table.Columns())) || (!rowsUnchecked && !inside(r1, r2, table.Rows()))) {
    SetError(kErrInvalidCellRange);
    return false;
  }
  return true;
}

std::string ColumnLettersOfNumber(int number, bool upperCase) {
  std::string s;
  // Subtracting 1 before each division matches the missing zero digit: 28 gives B, then 27/26 = 1
  // gives A, hence "AB". A number below 1 gives empty text.
  for (long long n = number; n > 0; n = (n - 1) / 26)
    s.insert(s.begin(), static_cast<char>((upperCase ? 'A' : 'a') + (n - 1) % 26));
  return s;
}

std::string RowNumberText(int row) { return std::to_string(std::max(row, 0) + 1); }

// A bound of -1 is shown as the first column or row, so an all-cells range reads "a1:a1".
std::string RangeAddressText(int c1, int r1, int c2, int r2) {
  return ColumnLettersOfNumber(std::max(c1, 0) + 1, false) + RowNumberText(r1) + ":" +
         ColumnLettersOfNumber(std::max(c2, 0) + 1, false) + RowNumberText(r2);
}
