/*
 * Converts between base-30 text and integers or doubles. Parsing gathers the digits into one whole
 * mantissa, counts the places after the point as a negative exponent and applies a single power of
 * 30 at the end. Formatting works by trial: por_format_number asks with_precision for one more
 * digit at a time and reads each text back until the double is unchanged. Both directions share
 * one digit alphabet, in upper case only.
 */
#include "libs/tabrixio/stats/por_numbers.h"

#include <cmath>
#include <vector>

namespace tabrix::io {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'T') return c - 'A' + 10;
  return -1;
}

char digit_char(int d) { return static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10); }

}  // namespace

bool por_parse_integer(const std::string& text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const int d = digit_value(text[i]);
    // Tested before the multiplication, so v * 30 + d stays within INT64_MAX and the negation
    // below cannot overflow.
    if (d < 0 || v > (INT64_MAX - d) / 30) return false;
    v = v * 30 + d;
  }
  value = negative ? -v : v;
  return true;
}

bool por_parse_number(const std::string& text, double& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  long double mantissa = 0;
  int64_t exponent = 0;
  int digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    const int d = digit_value(c);
    if (d < 0) break;
    mantissa = mantissa * 30 + d;
    if (point) --exponent;
    ++digits;
  }
  if (digits == 0) return false;
  // The digits ended early, so a sign must introduce an exponent. "1.F+2" has mantissa 45 and
  // exponent -1, which becomes 1, giving 45 * 30 = 1350.
  if (i < text.size()) {
    if (text[i] != '+' && text[i] != '-') return false;
    int64_t e = 0;
    if (!por_parse_integer(text.substr(i + 1), e) || e > 100000) return false;
    exponent += text[i] == '-' ? -e : e;
  }
  // A negative power of 30 has no exact binary form, so dividing by the positive power loses less
  // than multiplying by its inverse.
  long double v = exponent >= 0 ? mantissa * std::pow(30.0L, static_cast<long double>(exponent))
                                : mantissa / std::pow(30.0L, static_cast<long double>(-exponent));
  value = static_cast<double>(negative ? -v : v);
  return true;
}

std::string por_format_integer(int64_t value) {
  if (value == 0) return "0";
  std::string digits;
  const bool negative = value < 0;
  // Negated as unsigned, so the lowest int64 gets its magnitude 2^63 without signed overflow.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  while (v > 0) digits.insert(digits.begin(), digit_char(static_cast<int>(v % 30))), v /= 30;
  return negative ? "-" + digits : digits;
}

namespace {

// Digits of |x| with `count` significant base-30 digits: the digits and the exponent of the
// first one (x = 0.d1d2... * 30^(c + 1)).
std::string with_precision(double x, int count) {
  const bool negative = x < 0;
  long double a = std::fabs(static_cast<long double>(x));
  // Needs x other than 0, which has no logarithm. The estimate can be one off near a power of 30;
  // the two loops below bring scaled into [1/30, 1) and correct c to match.
  int64_t c = static_cast<int64_t>(std::floor(std::log(a) / std::log(30.0L)));
  long double scaled = a / std::pow(30.0L, static_cast<long double>(c + 1));
  while (scaled >= 1) scaled /= 30, ++c;
  while (scaled < 1.0L / 30) scaled *= 30, --c;
  std::vector<int> d;
  for (int i = 0; i < count; ++i) {
    scaled *= 30;
    int digit = static_cast<int>(std::floor(scaled));
    if (digit > 29) digit = 29;
    d.push_back(digit);
    scaled -= digit;
  }
  // Rounds on the first dropped digit and carries through any 29s. With one digit, 29.9 becomes
  // 30, so the digit turns into 1, c grows by one and the text is "10".
  if (scaled >= 0.5L) {
    int i = count - 1;
    while (i >= 0 && ++d[static_cast<size_t>(i)] == 30) d[static_cast<size_t>(i--)] = 0;
    if (i < 0) d.insert(d.begin(), 1), d.pop_back(), ++c;
  }
  while (!d.empty() && d.back() == 0) d.pop_back();
  const int64_t k = static_cast<int64_t>(d.size());
  std::string digits;
  for (int v : d) digits += digit_char(v);
  std::string out = negative ? "-" : "";
  // Plain notation is kept while it costs at most one filler zero: 45 gives "1F", 30 gives "10",
  // 0.5 gives ".F", but 900 gives "1+2".
  const bool plain = (c >= -2 && c <= 0) || (c > 0 && c - k + 1 <= 1);
  if (plain && c >= 0) {
    std::string whole = digits.substr(0, static_cast<size_t>(std::min<int64_t>(c + 1, k)));
    whole.append(static_cast<size_t>(std::max<int64_t>(0, c + 1 - k)), '0');
    out += whole;
    if (k > c + 1) out += "." + digits.substr(static_cast<size_t>(c + 1));
  } else if (plain) {
    out += ".";
    out.append(static_cast<size_t>(-(c + 1)), '0');
    out += digits;
  } else {
    const int64_t e = c - k + 1;
    out += digits + (e < 0 ? "-" : "+") + por_format_integer(e < 0 ? -e : e);
  }
  return out;
}

}  // namespace

namespace {

// How readers that work in doubles take the text: digits accumulated, then one power of 30.
bool reads_back_in_doubles(const std::string& text, double x) {
  double mantissa = 0;
  int64_t exponent = 0;
  bool point = false, negative = false;
  size_t i = 0;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  for (; i < text.size(); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    const int d = digit_value(text[i]);
    if (d < 0) break;
    mantissa = mantissa * 30 + d;
    if (point) --exponent;
  }
  if (i < text.size()) {
    int64_t e = 0;
    if (!por_parse_integer(text.substr(i + 1), e)) return false;
    exponent += text[i] == '-' ? -e : e;
  }
  // Multiplies even for a negative exponent, unlike por_parse_number, so the two can differ in the
  // last bit.
  const double v = mantissa * std::pow(30.0, static_cast<double>(exponent));
  return (negative ? -v : v) == x;
}

}  // namespace

std::string por_format_number(double x) {
  if (x == 0) return "0";
  // The shortest text that reads back exactly, by long double and by double arithmetic alike.
  std::string fallback;
  for (int count = 1; count <= 13; ++count) {
    const std::string s = with_precision(x, count);
    double back = 0;
    if (!por_parse_number(s, back) || back != x) continue;
    // The first text exact in long double is kept in case none of up to 13 digits also passes the
    // double check.
    if (fallback.empty()) fallback = s;
    if (reads_back_in_doubles(s, x)) return s;
  }
  return fallback.empty() ? with_precision(x, 13) : fallback;
}

}  // namespace tabrix::io
