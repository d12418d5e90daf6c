// Numbers in vstrings: tests, conversions, evaluation and formatting.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/tabrixcommon/common_callback.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"

namespace {

// A plain decimal number: [sign] digits [. digits] [e [sign] digits], at least one digit in the
// mantissa. strtod alone would also take "inf", "nan" and hexadecimal forms.
bool is_decimal(const std::string& t) {
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  // A lone "." or "+" has no digits and is refused here, while "5." and ".5" pass.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t ed = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
    if (ed == 0) return false;
  }
  return i == n;
}

// Works on a copy because trim() changes the string it is called on.
std::string trimmed(const vstring& s) {
  vstring t(s);
  return t.trim().str();
}

// Groups only the leading run of digits after the sign, so decimals and exponents stay whole: in
// "1234567.5" commas go in where 6 and 3 digits remain, giving "1,234,567.5".
std::string group_thousands(const std::string& s) {
  size_t b = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  size_t e = b;
  while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
  std::string digits = s.substr(b, e - b), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return s.substr(0, b) + out + s.substr(e);
}

// Takes the first precision whose text reads back as the same double: 0.1 stops at 15 digits as
// "0.1", while 1/3 needs 16. 17 digits are enough for any finite double.
std::string shortest(double v) {
  char buf[40];
  for (int prec = 15; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

bool vstring::isNumber() const {
  const std::string t = trimmed(*this);
  return is_decimal(t) || vstring(t).caselessEqual("NA");
}

// Tests the text untrimmed, so surrounding blanks or "NA" give false, unlike isNumber().
bool vstring::number() const { return is_decimal(s_); }

bool vstring::isInteger() const {
  const std::string t = trimmed(*this);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  // strtoll reports overflow through errno but never clears it, so an old error must be reset
  // first.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  return errno == 0 && v >= INT_MIN && v <= INT_MAX;
}

// Reads the leading number and ignores what follows: "12ab" gives 12 and "ab" gives 0. Values
// beyond int are clamped.
int vstring::ival() const {
  errno = 0;
  const long long v = std::strtoll(s_.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double vstring::dval() const {
  const std::string t = trimmed(*this);
  if (!is_decimal(t)) return dNA;
  return std::strtod(t.c_str(), nullptr);
}

double vstring::evaluate(bool* usesSeries) const {
  if (usesSeries) *usesSeries = false;
  return common_callback().Evaluate(s_.c_str(), usesSeries);
}

int vstring::evaluateToInt(bool* usesSeries) const {
  const double v = evaluate(usesSeries);
  // The limits are half a unit out because lround comes next; 2147483647.5 would round up past
  // INT_MAX.
  if (IsNA(v) || v >= 2147483647.5 || v < -2147483647.5) return iNA;
  return static_cast<int>(std::lround(v));
}

vstring& vstring::format(double value, double code, int flags) {
  if (IsNA(value)) {
    s_ = "NA";
    return *this;
  }
  char buf[512];
  int width = 0;
  if (code == 0 || code == -1002) {
    s_ = shortest(value);
  } else if (code >= 1) {
    width = static_cast<int>(code);
    // The tenths of the code give the decimals: 8.2 means width 8 with 2 decimals. The subtraction
    // leaves slightly less than 0.2, so truncating instead of rounding would give 1.
    const int decimals = static_cast<int>(std::lround((code - width) * 10));
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    s_ = buf;
  } else if (code > 0) {
    std::snprintf(buf, sizeof buf, "%.*e", static_cast<int>(std::lround(code * 10)), value);
    s_ = buf;
  } else {
    int digits = static_cast<int>(-code);
    if (digits < 1) digits = 1;
    if (digits > 17) digits = 17;
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    s_ = buf;
  }
  // Grouping precedes the swap of '.' and ',', so 1234.5 with code 8.2 and both flags becomes
  // "1.234,50". Padding comes last to count the added commas.
  if (flags & 0x8000) s_ = group_thousands(s_);
  if (flags & 32) {
    for (char& c : s_) c = c == '.' ? ',' : (c == ',' ? '.' : c);
  }
  if (width > len()) s_.insert(0, static_cast<size_t>(width - len()), ' ');
  return *this;
}
