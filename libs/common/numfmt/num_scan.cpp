// Text to number under a NumFormatSpec, and the integer, fraction and roman scanners.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "libs/common/numfmt/num_format.h"
#include "libs/common/numfmt/num_tables.h"

namespace tabrix::common {

namespace {

using numfmt_detail::tables;

// A bounded text: reading stops at `end` or at a NUL.
struct Cursor {
  // Both pointers point into the caller's text, so a Cursor is valid only as long as that text is.
  const char* p;
  const char* end;
  // At or past the end this gives NUL, which is no digit, sign or mark, so the scanning loops stop
  // without a bounds test of their own.
  char peek(int k = 0) const { return p + k < end ? p[k] : '\0'; }
  bool done() const { return p >= end || *p == '\0'; }
};

Cursor make_cursor(const char* text, int length) {
  if (text == nullptr) text = "";
  const char* end = length < 0 ? text + std::strlen(text) : text + length;
  return Cursor{text, end};
}

// The cast matters: isspace is undefined for a negative char, which plain char can hold for bytes
// above 127.
void skip_space(Cursor& c) {
  while (!c.done() && std::isspace(static_cast<unsigned char>(*c.p))) ++c.p;
}

// Non-digits give 99, above every base up to 36, so one test against the base rejects both them
// and digits too large for it: 'F' is 15, refused in base 10 and taken in base 16.
int digit_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  return 99;
}

// The NA of a failed read is a quiet NaN with one fixed bit pattern, copied by memcpy to keep the
// bits as they are. It compares unequal to itself, so test it with isnan.
double na_bits() {
  const uint64_t bits = 0xFFF8000000000000ULL;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Unsigned digits with optional thousands separators; false when the separators are wrong.
template <class U>
bool scan_unsigned(Cursor& c, int base, int flags, U* out, int digitTable) {
  skip_space(c);
  if ((flags & kNumDollar) && c.peek() == '$') ++c.p;
  const char* start = c.p;
  U v = 0;
  bool overflow = false;
  // Leading zeros count towards the group as well, so "001,234" has a full first group of three.
  int digits = 0, group = 0, separators = 0;
  while (c.peek() == '0') ++c.p, ++group;
  const U limit = std::numeric_limits<U>::max();
  for (;;) {
    const char ch = c.peek();
    if ((flags & kNumThousands) && ch == ',' && c.p > start) {
      // The first group may have one to three digits and later ones exactly three: "12,345"
      // passes, "1234,567" fails at its comma.
      if (separators == 0 ? group > 3 : group != 3) return false;
      ++separators, group = 0, ++c.p;
      continue;
    }
    const int d = digit_value(ch);
    if (d >= base) break;
    // Tested before multiplying, because unsigned arithmetic would wrap unnoticed. For 4294967296
    // in 32 bits, v is 429496729 at the last digit and the bound is (4294967295 - 6) / 10 =
    // 429496728, so it overflows. Later digits are still consumed and the result becomes the
    // type's maximum.
    if (v > (limit - static_cast<U>(d)) / static_cast<U>(base)) overflow = true;
    if (!overflow) v = v * static_cast<U>(base) + static_cast<U>(d);
    ++digits, ++group, ++c.p;
  }
  // The last group is checked here because no separator follows it: "1,23" and "1,234," both fail.
  if (separators > 0 && group != 3) return false;
  (void)digitTable;
  *out = overflow ? limit : v;
  return c.p > start;
}

}  // namespace

// The count returned includes leading blanks and a '$'. Zero means failure, and *out is then 0.
int scan_u32(unsigned* out, const char* text, int length, int base, int flags) {
  *out = 0;
  // This must come before the table access below, whose arrays end at index 36.
  if (base < 2 || base > 36) return 0;
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  unsigned v = 0;
  if (!scan_unsigned(c, base, flags, &v, tables().digits32[base])) return 0;
  *out = v;
  return static_cast<int>(c.p - begin);
}

int scan_u64(uint64_t* out, const char* text, int length, int base, int flags) {
  *out = 0;
  if (base < 2 || base > 36) return 0;
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  uint64_t v = 0;
  if (!scan_unsigned(c, base, flags, &v, tables().digits64[base])) return 0;
  *out = v;
  return static_cast<int>(c.p - begin);
}

// Takes the sign itself, reads the magnitude with scan_u32 and then clamps to the int range.
// Blanks may stand before and after the sign, since scan_u32 skips them too.
int scan_int(int* out, const char* text, int length, int base, int flags) {
  *out = 0;
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  skip_space(c);
  char sign = 0;
  if (c.peek() == '+' || c.peek() == '-' || ((flags & kNumParens) && c.peek() == '(')) sign = *c.p++;
  const int n = scan_u32(reinterpret_cast<unsigned*>(out), c.p, static_cast<int>(c.end - c.p), base, flags);
  if (n == 0) {
    *out = 0;
    return 0;
  }
  c.p += n;
  const unsigned u = static_cast<unsigned>(*out);
  // The magnitude 2147483648 has no positive int, so it is caught before the negation; larger ones
  // also end at INT32_MIN.
  if (sign == '-' || sign == '(') {
    *out = u >= 0x80000000u ? INT32_MIN : -static_cast<int>(u);
    if (sign == '(' && c.peek() == ')') ++c.p;
  } else {
    *out = u > 0x7FFFFFFFu ? INT32_MAX : static_cast<int>(u);
  }
  return static_cast<int>(c.p - begin);
}

// Reads an optional sign and digits into a double, without skipping blanks first. scan_fraction
// relies on this to tell "1/2" from "1 /2".
int num_scan_base(double* out, const char* text, int length, int base) {
  *out = 0.0;
  if (base < 2 || base > 36) return 0;
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  bool negative = false;
  if (c.peek() == '+' || c.peek() == '-') negative = *c.p++ == '-';
  const int k = tables().chunk[base];
  const double b = static_cast<double>(base);
  double sum = 0.0;
  const char* digitsStart = c.p;
  // Chunks of digits that fit 32 bits, accumulated as sum * base^len + chunk.
  for (;;) {
    uint64_t chunk = 0;
    int len = 0;
    while (len < k && digit_value(c.peek()) < base) chunk = chunk * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit_value(*c.p++)), ++len;
    if (len == 0) break;
    // The power uses len, not k, since the last chunk may be shorter. In base 10 a chunk has 9
    // digits: "12345678901" gives 123456789, then 123456789 * 100 + 1.
    sum = sum * std::pow(b, len) + static_cast<double>(chunk);
    if (len < k) break;
  }
  // A lone sign moves the cursor but is no number, so the test is against the first digit
  // position.
  if (c.p == digitsStart) return 0;
  *out = negative ? -sum : sum;
  return static_cast<int>(c.p - begin);
}

// Reads greedily from thousands to units in either letter case and stops at the first letter that
// does not fit. "MCMXCIX" adds 1000, 900, 90 and 9; "IIII" gives 3 with three characters used.
int roman_scan(unsigned* out, const char* text, int length) {
  *out = 0;
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  skip_space(c);
  auto is = [&](int k, char letter) { return std::toupper(static_cast<unsigned char>(c.peek(k))) == letter; };
  unsigned v = 0;
  int thousands = 0;
  while (thousands < 3 && is(0, 'M')) ++c.p, ++thousands;
  v += 1000u * static_cast<unsigned>(thousands);
  struct Place { char one, five, ten; unsigned unit; };
  const Place places[3] = {{'C', 'D', 'M', 100}, {'X', 'L', 'C', 10}, {'I', 'V', 'X', 1}};
  const char* digitsStart = c.p;
  for (const Place& pl : places) {
    unsigned d = 0;
    // The two-letter forms are tried first; otherwise the C of "CM" would count as 100 and leave
    // the M unread.
    if (is(0, pl.one) && is(1, pl.ten)) {
      d = 9, c.p += 2;
    } else if (is(0, pl.one) && is(1, pl.five)) {
      d = 4, c.p += 2;
    } else {
      if (is(0, pl.five)) d = 5, ++c.p;
      int ones = 0;
      while (ones < 3 && is(0, pl.one)) ++c.p, ++ones;
      d += static_cast<unsigned>(ones);
    }
    v += d * pl.unit;
  }
  if (thousands == 0 && c.p == digitsStart) return 0;
  *out = v;
  return static_cast<int>(c.p - begin);
}

// Accepts a whole number, 'a/b', 'whole a/b' or a decimal number, and returns the characters used
// including leading blanks.
int scan_fraction(double* out, const char* text, int length) {
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  skip_space(c);
  const char* numberStart = c.p;
  double whole = 0.0;
  int n = num_scan_base(&whole, c.p, static_cast<int>(c.end - c.p), 10);
  // num_scan_base stops at a point or exponent, so the number is read again from its start by
  // num_scan. The default 'g' spec used there does not lead back here, so the mutual calls end.
  if (n > 0 && (c.peek(n) == '.' || c.peek(n) == 'e' || c.peek(n) == 'E')) {
    NumFormatSpec g;
    int used = 0, failed = 0;
    num_scan(g, numberStart, static_cast<int>(c.end - numberStart), &used, out, &failed);
    if (failed) return 0;
    return static_cast<int>(numberStart + used - begin);
  }
  c.p += n;
  const char* afterWhole = c.p;
  skip_space(c);
  // Moves the cursor only on success. A zero denominator still counts as read and gives NA.
  auto read_ratio = [&](double* value) -> bool {
    double a = 0.0, b = 0.0;
    const int na = num_scan_base(&a, c.p, static_cast<int>(c.end - c.p), 10);
    if (na == 0 || c.peek(na) != '/') return false;
    const int nb = num_scan_base(&b, c.p + na + 1, static_cast<int>(c.end - c.p - na - 1), 10);
    if (nb == 0) return false;
    c.p += na + 1 + nb;
    *value = b == 0.0 ? na_bits() : a / b;
    return true;
  };
  // The slash must touch the number. With no digits after it, as in "3/", the code falls through
  // and only the 3 is used.
  if (n > 0 && c.peek() == '/' && afterWhole == c.p) {
    // 'a/b': the whole number was the numerator.
    double b = 0.0;
    const int nb = num_scan_base(&b, c.p + 1, static_cast<int>(c.end - c.p - 1), 10);
    if (nb > 0) {
      c.p += 1 + nb;
      *out = b == 0.0 ? na_bits() : whole / b;
      return static_cast<int>(c.p - begin);
    }
  }
  if (n > 0 && c.p > afterWhole) {
    double f = 0.0;
    const char* save = c.p;
    if (read_ratio(&f)) {
      // The sign belongs to the whole number, so the fraction moves the value away from zero: "-1
      // 1/2" is -1 - 0.5. signbit also catches "-0 1/2", where the whole part is -0.0.
      const bool negative = std::signbit(whole) || (whole == 0.0 && *numberStart == '-');
      *out = negative ? whole - f : whole + f;
      return static_cast<int>(c.p - begin);
    }
    c.p = save;
  }
  if (n == 0) {
    double f = 0.0;
    if (read_ratio(&f)) {
      *out = f;
      return static_cast<int>(c.p - begin);
    }
    *out = 0.0;
    return 0;
  }
  *out = whole;
  // Blanks skipped while looking for a fraction are not counted, so the caller goes on right after
  // the whole number.
  return static_cast<int>(afterWhole - begin);
}

// ---------------------------------------------------------------- num_scan

int num_scan(const NumFormatSpec& spec, const char* text, int length, int* used, double* value, int* failed) {
  // Keeps the low 18 bits, the style flags, and drops the form bits from kNumExponentForm upwards.
  const int flags = spec.flags & 0x3FFFF;
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(spec.conv)));
  if (failed) *failed = 0;
  auto no_number = [&](int code) {
    *value = na_bits();
    if (failed) *failed = 1;
    if (used) *used = 0;
    return code;
  };
  // NUL is tested separately because strchr also finds the terminator of its string.
  if (lower == '\0' || !std::strchr("bcefghioprs", lower)) return no_number(kScanBadConversion);
  Cursor c = make_cursor(text, length);
  const char* begin = c.p;
  int result = kScanClean;
  skip_space(c);
  char sign = 0;
  if (c.peek() == '+' || c.peek() == '-' || c.peek() == '(') {
    sign = *c.p++;
    // A style mismatch only changes the result code; reading goes on and the value is still
    // delivered.
    if (sign == '-' && (flags & kNumParens)) result = kScanStyleMismatch;
    if (sign == '(' && !(flags & kNumParens)) result = kScanStyleMismatch;
  }
  if (c.peek() == '$') {
    ++c.p;
    if (!(flags & kNumDollar)) result = kScanStyleMismatch;
  }
  const bool negative = sign == '-' || sign == '(';
  double v = 0.0;

  int base = 0;
  switch (lower) {
    case 'b': base = 2; break;
    case 'h': base = 16; break;
    case 'i': base = 10; break;
    case 'o': base = 8; break;
  }
  bool sawZero = false;
  while (c.peek() == '0') ++c.p, sawZero = true;
  if (sawZero && (c.done() || c.peek() == 'e' || c.peek() == 'E')) --c.p;  // the zero is the number

  if (base != 0 || lower == 'r') {
    int n = 0;
    if (base != 0) n = num_scan_base(&v, c.p, static_cast<int>(c.end - c.p), base);
    else n = scan_fraction(&v, c.p, static_cast<int>(c.end - c.p));
    // In "(0)" under 'i' the zero is already skipped and n is 0; sawZero lets it count as the
    // number 0.
    if (n == 0 && !sawZero) return no_number(kScanNoNumber);
    c.p += n;
  } else {
    const char point = (flags & kNumDecimalComma) ? ',' : '.';
    const char separator = (flags & kNumSpaceThousands) ? ' ' : ((flags & kNumDecimalComma) ? '.' : ',');
    // The digits are kept without a point, and exponent holds its place: "12.5" becomes 125 and
    // -1, "0.0012" becomes 12 and -4. At most 17 digits are stored.
    char sig[24];
    int nsig = 0;
    long exponent = 0;
    bool anyDigit = sawZero, seenPoint = false;
    int intDigits = sawZero ? 1 : 0, group = intDigits, separators = 0;
    for (;;) {
      char ch = c.peek();
      // Only blanks after a first digit become zeros. This comes before the separator test, so it
      // wins when a blank is also the thousands separator.
      if ((flags & kNumBlankIsZero) && ch == ' ' && anyDigit) ch = '0';
      if (ch >= '0' && ch <= '9') {
        anyDigit = true;
        if (!seenPoint) ++intDigits, ++group;
        if (ch != '0' || nsig > 0) {
          if (nsig < 17) {
            sig[nsig++] = ch;
            if (seenPoint) --exponent;
          } else if (!seenPoint) {
            // Integer digits past the 17th are dropped but still raise the power of ten; dropped
            // decimals change nothing.
            ++exponent;
          }
        } else if (seenPoint) {
          --exponent;  // zeros right after the point, before any other digit
        }
        ++c.p;
        continue;
      }
      if (ch == point && !seenPoint) {
        seenPoint = true;
        ++c.p;
        continue;
      }
      if ((flags & kNumThousands) && ch == separator && !seenPoint && anyDigit) {
        if (separators == 0 ? (group < 1 || group > 3) : group != 3) return no_number(kScanNoNumber);
        ++separators, group = 0, ++c.p;
        continue;
      }
      break;
    }
    if (separators > 0 && group != 3) return no_number(kScanNoNumber);
    // Ungrouped digits are accepted under the thousands flag, so "1234" reads as 1234 with a
    // mismatch.
    if ((flags & kNumThousands) && separators == 0 && intDigits > 3) result = kScanStyleMismatch;
    if (!anyDigit) return no_number(kScanNoNumber);
    // Exponent.
    bool hasExponent = false;
    const char e = c.peek();
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
      // k looks ahead without moving the cursor, so an 'e' with no digits after it stays unread:
      // "5e" reads as 5 with one character used.
      int k = 1;
      bool expNegative = false;
      if (c.peek(k) == '+' || c.peek(k) == '-') expNegative = c.peek(k++) == '-';
      if (c.peek(k) >= '0' && c.peek(k) <= '9') {
        while (c.peek(k) == '0') ++k;
        long ev = 0;
        int ed = 0;
        while (c.peek(k) >= '0' && c.peek(k) <= '9') {
          if (ed < 4) ev = ev * 10 + (c.peek(k) - '0');
          ++ed, ++k;
        }
        // Four or more digits after leading zeros become 1000, so ev cannot overflow; "1e0005" is
        // still 5.
        if (ed >= 4) ev = 1000;
        exponent += expNegative ? -ev : ev;
        hasExponent = true;
        c.p += k;
      }
    }
    if (lower == 'e' && !hasExponent) return no_number(kScanNoNumber);
    bool percent = false;
    if (c.peek() == '%') {
      ++c.p;
      percent = true;
      // Dividing through the exponent avoids a second rounding: "12.5%" is 125 with -3, thus
      // 0.125.
      exponent -= 2;
      if (!(flags & kNumPercent) && lower != 'p') result = kScanStyleMismatch;
    }
    // Under 's' plain digits carry implied decimals: with precision 2, "123" is 1.23. A point,
    // exponent or percent sign turns this off.
    if (lower == 's' && !seenPoint && !hasExponent && !percent && spec.precision != kNumPrecisionAbsent)
      exponent -= spec.precision;
    if (nsig == 0) {
      v = 0.0;
    } else {
      char t[48];
      std::memcpy(t, sig, static_cast<size_t>(nsig));
      int n = nsig;
      t[n++] = 'e';
      auto r = std::to_chars(t + n, t + sizeof t, exponent);
      n = static_cast<int>(r.ptr - t);
      // Converting digits and exponent together rounds once, and from_chars ignores the locale.
      const auto fc = std::from_chars(t, t + n, v);
      if (fc.ec == std::errc::result_out_of_range) {
        // from_chars leaves v unchanged when out of range, so the leading digit's power decides:
        // 999 for "1e999" is an overflow, -999 for "1e-999" gives zero.
        if (nsig + exponent - 1 > 0) {
          v = HUGE_VAL;
          errno = ERANGE;
        } else {
          v = 0.0;
        }
      }
    }
  }
  if (sign == '(') {
    if (c.peek() != ')') return no_number(kScanNoNumber);
    ++c.p;
  }
  if (negative) v = -v;
  if (used) {
    *used = static_cast<int>(c.p - begin);
  } else {
    skip_space(c);
    if (!c.done()) return no_number(kScanNoNumber);
  }
  *value = v;
  return result;
}

// A style mismatch still returns the count. An unknown conversion also gives 0 and NA, because
// num_scan clears used on every failure.
int text_to_double(double* out, const char* text, int length, char conv, int flags, int precision) {
  NumFormatSpec spec;
  spec.conv = conv;
  spec.flags = flags;
  spec.precision = precision;
  int used = 0, failed = 0;
  if (num_scan(spec, text, length, &used, out, &failed) == kScanNoNumber) return 0;
  return used;
}

}  // namespace tabrix::common
