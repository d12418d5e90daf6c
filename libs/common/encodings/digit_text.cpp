/*
 * Converts bytes to and from binary, base 4, octal or hexadecimal digits, and doubles to and from
 * base 30 text. The byte functions share digits_per_byte, so both directions group digits alike,
 * most significant first. base30_format scales the number to a fraction, peels off digits, rounds
 * and then picks a notation; base30_parse gathers an integer mantissa and an exponent. Both leave
 * the powers of 30 to scale_pow30.
 */
#include "libs/common/encodings/digit_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace tabrix::common {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase30[] = "0123456789ABCDEFGHIJKLMNOPQRST";

// Three octal digits span nine bits, so the first digit of a byte is at most 3: 0xFF is "377".
int digits_per_byte(int bits) { return bits == 1 ? 8 : bits == 2 ? 4 : bits == 3 ? 3 : 2; }

// Returns -1 for anything that is no digit of the base, the terminating NUL included, which is
// what ends the parsing loops.
int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
  return v >= 0 && v < base ? v : -1;
}

// 30^n by repeated multiplication (exact up to 30^10).
double pow30_exact(int n) {
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= 30.0;
  return p;
}

}  // namespace

int32_t bytes_to_digits(char* destination, int32_t length, const uint8_t* bytes, int32_t byte_count,
                        int bits_per_digit) {
  const int per = digits_per_byte(bits_per_digit);
  // Rounds up to whole bytes: five hexadecimal digits need three bytes. The result is then 6,
  // although only five characters are written, and no NUL is added.
  const int32_t used = std::min((length + per - 1) / per, byte_count);
  const unsigned mask = (1u << bits_per_digit) - 1;
  int32_t pos = 0;
  for (int32_t b = 0; b < used; ++b) {
    for (int d = per - 1; d >= 0; --d, ++pos) {
      if (pos < length) destination[pos] = kHex[(bytes[b] >> (d * bits_per_digit)) & mask];
    }
  }
  return used * per;
}

int32_t digits_to_bytes(uint8_t* destination, int32_t size, const char* text, int32_t text_length,
                        int bits_per_digit, bool allow_partial) {
  const int per = digits_per_byte(bits_per_digit);
  const int base = 1 << bits_per_digit;
  int32_t read = 0, written = 0;
  while (written < size && read < text_length) {
    unsigned byte = 0;
    int got = 0;
    while (got < per && read + got < text_length) {
      const int v = digit_value(text[read + got], base);
      if (v < 0) break;
      byte = (byte << bits_per_digit) | static_cast<unsigned>(v);
      ++got;
    }
    // Without allow_partial an incomplete group is left unread, so the returned count stops before
    // it.
    if (got == 0 || (got < per && !allow_partial)) break;
    // With allow_partial a lone hexadecimal "A" becomes 0xA0.
    byte <<= (per - got) * bits_per_digit;  // missing digits count as 0
    destination[written++] = static_cast<uint8_t>(byte);
    read += got;
    if (got < per) break;
  }
  return read;
}

double scale_pow30(double value, int n) {
  if (n >= 0 && n <= 15) return value * pow30_exact(n);
  // Divides because 1/30^n has no exact binary form, and multiplying by it would add a rounding
  // error.
  if (n < 0 && n >= -15) return value / pow30_exact(-n);
  return value * std::pow(30.0, n);
}

int32_t base30_format(char* destination, double value, int significant_digits) {
  std::string out;
  const int n = std::max(1, std::min(significant_digits, 12));
  const double a = std::fabs(value);
  // Zero, NaN and the infinities all come out as "0"; the negated test is what catches NaN.
  if (!(a > 0) || !std::isfinite(a)) {
    out = "0";
  } else {
    // c is the power of 30 of the leading digit, and d the value scaled into 1/30 up to 1. The
    // logarithm may round to the wrong side of an integer: if 30 gave c = 0, d would be 1.0, and
    // the step below restores c = 1.
    int c = static_cast<int>(std::floor(std::log(a) / std::log(30.0)));
    double d = scale_pow30(a, -c - 1);
    if (d >= 1.0) {
      d /= 30.0;
      ++c;
    } else if (d < 1.0 / 30.0) {
      d *= 30.0;
      --c;
    }
    std::string digits;
    for (int left = n; left > 0;) {
      // Six digits at a time keep each chunk below 30^6 = 729000000, so they can be split by
      // integer division.
      const int k = std::min(left, 6);
      d = scale_pow30(d, k);
      long long chunk = static_cast<long long>(std::floor(d));
      d -= static_cast<double>(chunk);
      char piece[6];
      for (int i = k - 1; i >= 0; --i) {
        piece[i] = static_cast<char>(chunk % 30);
        chunk /= 30;
      }
      digits.append(piece, static_cast<size_t>(k));
      left -= k;
    }
    // What is left of d is the part beyond the last digit, so a half or more rounds the magnitude
    // up. A carry runs through digits of 29; if all are 29, the number becomes a single 1 one
    // power higher.
    if (d >= 0.5) {
      int i = static_cast<int>(digits.size()) - 1;
      while (i >= 0 && digits[i] == 29) digits[i--] = 0;
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.assign(1, 1);
        ++c;
      }
    }
    while (digits.size() > 1 && digits.back() == 0) digits.pop_back();
    const int f = static_cast<int>(digits.size());
    // Digits stay numeric until here because the rounding and the removal of trailing zeros work
    // on values.
    for (char& ch : digits) ch = kBase30[static_cast<int>(ch)];
    if (value < 0) out.push_back('-');
    // Values near 1 are written plainly: 1.5 is "1.F", 0.5 is ".F" and 30 is "10", its dropped
    // zero padded back.
    if (c == 0) {
      out.append(digits.substr(0, 1));
      if (f > 1) out.append("." + digits.substr(1));
    } else if (c == -1 || c == -2) {
      out.append(c == -1 ? "." : ".0");
      out.append(digits);
    } else if (c > 0 && c <= f) {
      const size_t before = static_cast<size_t>(c) + 1;
      if (digits.size() < before) digits.append(before - digits.size(), '0');
      out.append(digits.substr(0, before));
      if (digits.size() > before) out.append("." + digits.substr(before));
    } else {
      out.append(digits);
      // The digits are written as an integer, so the exponent belongs to the last one: 900 has c =
      // 2 and one digit, giving "1+2". The exponent is in base 30 too.
      const int e = c - f + 1;
      out.push_back(e < 0 ? '-' : '+');
      std::string ed;
      for (int m = std::abs(e); m > 0 || ed.empty(); m /= 30) ed.insert(ed.begin(), kBase30[m % 30]);
      out.append(ed);
    }
  }
  // The longest form is a sign, twelve digits, an exponent sign and two exponent digits, so the
  // destination needs 17 bytes.
  std::copy(out.begin(), out.end(), destination);
  destination[out.size()] = '\0';
  return static_cast<int32_t>(out.size());
}

int32_t base30_parse(double* value, const char* text) {
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  while (*p == ' ') ++p;
  while (*p == '0') ++p;
  int exponent = 0;
  bool point = false;
  if (*p == '.') {
    point = true;
    ++p;
    // Zeros right after the point only lower the exponent and use up none of the twelve mantissa
    // digits: ".0F" ends as 15 with exponent -2.
    while (*p == '0') {
      ++p;
      --exponent;
    }
  }
  long long mantissa = 0;
  int digits = 0;
  for (;; ++p) {
    if (*p == '.' && !point) {
      point = true;
      continue;
    }
    const int v = digit_value(*p, 30);
    if (v < 0) break;
    // Twelve digits stay below 30^12, about 5.3e17, which fits the mantissa. Later digits are
    // dropped, but those before the point still raise the exponent to keep the magnitude.
    if (digits < 12) {
      mantissa = mantissa * 30 + v;
      ++digits;
      if (point) --exponent;
    } else if (!point) {
      ++exponent;
    }
  }
  if (*p == '+' || *p == '-') {
    const bool neg_exp = *p == '-';
    const char* q = p + 1;
    int e = 0, n = 0;
    for (; n < 10; ++n) {
      const int v = digit_value(q[n], 30);
      if (v < 0) break;
      e = e * 30 + v;
    }
    // A sign with no digit after it is not part of the number, and p stays on it.
    if (n > 0) {
      exponent += neg_exp ? -e : e;
      p = q + n;
    }
  }
  const double v = scale_pow30(static_cast<double>(mantissa), exponent);
  *value = negative ? -v : v;
  // The count includes skipped spaces and zeros, so a result above 0 does not prove that a number
  // was found.
  return static_cast<int32_t>(p - text);
}

}  // namespace tabrix::common
