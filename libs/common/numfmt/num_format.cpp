// Number to text under a NumFormatSpec, and the format text parser.
#include "libs/common/numfmt/num_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "libs/common/numfmt/num_tables.h"

namespace tabrix::common {

// ---------------------------------------------------------------- format text

bool numfmt_parse_type(const char* text, NumFormatSpec* spec, int initialFlags) {
  // The parts are read in one fixed order, each optional, and the result is collected in s so that
  // *spec stays untouched when parsing fails. For example "f08.2" gives conversion f, zero
  // padding, width 8 and precision 2.
  NumFormatSpec s;
  s.flags = initialFlags;
  const char* p = text ? text : "";
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  bool letterG = false;
  // strchr also matches the terminating zero, so an empty text has to be excluded first.
  if (lower != '\0' && std::strchr("bcefghiopsrz", lower)) {
    s.conv = *p++;
    letterG = lower == 'g';
  } else if (lower == 'y') {
    // y is an alias that is stored as c, keeping its case.
    s.conv = *p == 'Y' ? 'C' : 'c';
    ++p;
  }
  if (*p == 'T' || *p == 't') s.flags |= kNumThousands, ++p;
  // Plus and blank exclude each other: after one of them, the other is not accepted and makes the
  // parse fail.
  if (*p == '+') s.flags |= kNumPlus, ++p;
  else if (*p == ' ') s.flags |= kNumSpace, ++p;
  const bool parens = *p == '(';
  if (parens) s.flags |= kNumParens, ++p;
  if (*p == '$') s.flags |= kNumDollar, ++p;
  if (*p == '#') s.flags |= kNumKeepPoint, ++p;
  if (*p == '<' || *p == '=' || *p == '>') s.align = *p++;
  while (*p == '0') s.flags |= kNumZeroPad, ++p;
  long width = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    width = width * 10 + (*p++ - '0');
    // Checked after each digit, so the value is at most 100000000 before the next multiplication
    // and cannot overflow even a 32-bit long.
    if (width > 100000000) return false;
  }
  s.width = static_cast<int>(width);
  if (*p == '.') {
    ++p;
    // A second point asks for a decimal comma, so "f..2" means two decimals after a comma.
    if (*p == '.') s.flags |= kNumDecimalComma, ++p;
    long precision = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      precision = precision * 10 + (*p++ - '0');
      if (precision > 100000000) return false;
    }
    // A point without digits gives precision 0, which is different from having no point at all.
    s.precision = static_cast<int>(precision);
    // Zero significant digits make no sense for g, so both "g." and "g.0" are rejected.
    if (precision == 0 && letterG) return false;
  }
  if (*p == '%') s.flags |= kNumPercent, ++p;
  if (parens) {
    // The opening parenthesis must be closed, after the percent sign if there is one.
    if (*p != ')') return false;
    ++p;
  }
  // Anything left over, including parts in the wrong order, makes the whole text invalid.
  if (*p != '\0') return false;
  *spec = s;
  return true;
}

// Writes the parts in the order numfmt_parse_type reads them, so the text can be parsed again.
// Flags that have no character in the format text, such as kNumSpaceThousands or kNumRoundAway,
// are not written. If the text and its terminating zero do not fit, the buffer becomes empty and
// the result is false.
bool numfmt_to_text(const NumFormatSpec& s, char* buffer, int size, int* length) {
  char t[48];
  int n = 0;
  t[n++] = s.conv;
  if (s.flags & kNumThousands) t[n++] = 't';
  if (s.flags & kNumPlus) t[n++] = '+';
  else if (s.flags & kNumSpace) t[n++] = ' ';
  if (s.flags & kNumParens) t[n++] = '(';
  if (s.flags & kNumDollar) t[n++] = '$';
  if (s.flags & kNumKeepPoint) t[n++] = '#';
  // '>' is left out of the text.
  if (s.align != '>') t[n++] = s.align;
  if (s.flags & kNumZeroPad) t[n++] = '0';
  if (s.width > 0) n += format_uint_digits(t + n, 12, static_cast<unsigned>(s.width), 10, 0, 0);
  if (s.precision != kNumPrecisionAbsent) {
    t[n++] = '.';
    if (s.flags & kNumDecimalComma) t[n++] = '.';
    // A negative precision other than the absent marker is written as 0, since the syntax has no
    // minus sign.
    n += format_uint_digits(t + n, 12, static_cast<unsigned>(s.precision < 0 ? 0 : s.precision), 10, 0, 0);
  }
  if (s.flags & kNumPercent) t[n++] = '%';
  if (s.flags & kNumParens) t[n++] = ')';
  if (n + 1 > size) {
    if (size > 0) buffer[0] = '\0';
    if (length) *length = 0;
    return false;
  }
  std::memcpy(buffer, t, static_cast<size_t>(n));
  buffer[n] = '\0';
  if (length) *length = n;
  return true;
}

// ---------------------------------------------------------------- integer writers

namespace {

using numfmt_detail::kDigitChars;
using numfmt_detail::tables;

void fill(char* dst, int size, char c) {
  for (int i = 0; i < size; ++i) dst[i] = c;
}

}  // namespace

// Produces the digits backwards by repeated division, then copies them reversed behind the
// padding. It returns the length without writing a terminating zero. If the text does not fit, dst
// is filled with '#' and the result is 0, which no successful call returns.
int format_uint_digits(char* dst, int size, unsigned v, int base, int minWidth, int flags) {
  if (base < 2 || base > 36 || size <= 0) return 0;
  // 40 places are enough for 32 binary digits, the longest case.
  char digits[40];
  int n = 0;
  do {
    digits[n++] = kDigitChars[v % static_cast<unsigned>(base)];
    v /= static_cast<unsigned>(base);
  } while (v > 0);
  // Clamping to size means padding alone can never overflow the buffer; only the digits or the
  // ordinal suffix can.
  const int width = minWidth < size ? minWidth : size;
  const int pad = width > n ? width - n : 0;
  int suffix = 0;
  char ord[2] = {0, 0};
  if (flags & kNumOrdinal) {
    const int last = digits[0] - '0', tens = n > 1 ? digits[1] - '0' : 0;
    const char* s = "th";
    // A tens digit of 1 keeps "th", so 11, 12 and 13 differ from 21, 22 and 23: 112 gives "112th"
    // and 122 gives "122nd".
    if (tens != 1 && base == 10) s = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    ord[0] = s[0], ord[1] = s[1], suffix = 2;
  }
  const int total = pad + n + suffix;
  if (total > size) {
    fill(dst, size, '#');
    return 0;
  }
  fill(dst, pad, (flags & kNumZeroPad) ? '0' : ' ');
  for (int i = 0; i < n; ++i) dst[pad + i] = digits[n - 1 - i];
  if (suffix) dst[pad + n] = ord[0], dst[pad + n + 1] = ord[1];
  return total;
}

int format_int_base(char* dst, int size, int v, int base, int minWidth, int flags) {
  if (size <= 0) return 0;
  char sign = 0;
  if (v < 0) sign = '-';
  else if (flags & kNumPlus) sign = '+';
  else if (flags & kNumSpace) sign = ' ';
  // Negating as unsigned also works for the smallest int, whose magnitude 2147483648 does not fit
  // in an int.
  const unsigned mag = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  if (!sign) return format_uint_digits(dst, size, mag, base, minWidth, flags);
  // The sign takes the first place, so both the room and the minimum width shrink by one.
  const int n = format_uint_digits(dst + 1, size - 1, mag, base, minWidth > 0 ? minWidth - 1 : 0, flags);
  if (n == 0) {
    fill(dst, size, '#');
    return 0;
  }
  dst[0] = sign;
  if (!(flags & kNumZeroPad)) {
    // With blank padding the sign sits right before the first digit.
    int first = 1;
    while (first < n && dst[first] == ' ') ++first;
    // For -5 at width 4 the buffer holds "-  5" at this point and becomes "  -5". With zero
    // padding the sign stays in front, giving "-005".
    if (first > 1) {
      dst[0] = ' ';
      dst[first - 1] = sign;
    }
  }
  return n + 1;
}

// Writes the whole part of |v| in the given base, leaving the sign to the caller. The digit count
// is worked out first, because it fixes the padding and the power of the base for each chunk. The
// result is 0 for a value that is not finite, with dst untouched, and for one that does not fit,
// with dst full of '#'.
int format_whole_base(char* dst, int size, double v, int base, int minWidth, int flags) {
  if (base < 2 || base > 36 || size <= 0 || !std::isfinite(v)) return 0;
  v = std::floor(std::fabs(v));
  int digits = 1;
  if (v >= 1.0) {
    int e2 = 0;
    std::frexp(v, &e2);  // v in [2^(e2-1), 2^e2)
    if (base == 10) {
      digits = decimal_exponent(v) + 1;
    } else if (base == 16) {
      // Bits divided by four, rounded up: 255 has 8 bits and gives 2 digits, 256 has 9 bits and
      // gives 3.
      digits = (e2 + 3) / 4;
    } else if (base == 8) {
      digits = (e2 + 2) / 3;
    } else if (base == 2) {
      digits = e2;
    } else {
      // The quotient of logarithms can be slightly off near a power of the base, so the estimate
      // is corrected by one in either direction.
      digits = static_cast<int>(std::floor(std::log(v) / std::log(static_cast<double>(base)))) + 1;
      if (std::pow(static_cast<double>(base), digits - 1) > v) --digits;
      else if (std::pow(static_cast<double>(base), digits) <= v) ++digits;
    }
  }
  const int width = minWidth < size ? minWidth : size;
  const int pad = width > digits ? width - digits : 0;
  if (pad + digits > size) {
    fill(dst, size, '#');
    return 0;
  }
  fill(dst, pad, (flags & kNumZeroPad) ? '0' : ' ');
  // Chunks from the top: each chunk is floor(v / base^rest), written zero-filled.
  const int k = tables().chunk[base];
  const double b = static_cast<double>(base);
  int written = 0, rest = digits;
  while (rest > 0) {
    // The first chunk takes the odd digits, so that later ones are full. With k = 6, ten digits
    // are written as 4 and then 6.
    const int len = rest % k == 0 ? k : rest % k;
    rest -= len;
    const double scale = std::pow(b, rest);
    double chunkValue = std::floor(v / scale);
    // The division and pow are rounded, so the quotient can reach base^len. The clamp keeps the
    // chunk within its len digits, and the clamp on v below stops a negative remainder.
    if (chunkValue >= std::pow(b, len)) chunkValue = std::pow(b, len) - 1;
    if (chunkValue < 0) chunkValue = 0;
    v -= chunkValue * scale;
    if (v < 0) v = 0;
    uint64_t c = static_cast<uint64_t>(chunkValue);
    for (int i = len - 1; i >= 0; --i) {
      dst[pad + written + i] = kDigitChars[c % static_cast<uint64_t>(base)];
      c /= static_cast<uint64_t>(base);
    }
    written += len;
  }
  return pad + digits;
}

// ---------------------------------------------------------------- roman numerals

int roman_format(char* dst, int size, int v, bool lower) {
  if (v < 1 || v > 3999) return 0;
  // One pattern per decimal digit: a is the one-letter of the place, b the five-letter and c the
  // ten-letter. 1994 splits into 1, 9, 9, 4 and gives M, CM, XC, IV.
  static const char* const kForms[10] = {"", "a", "aa", "aaa", "ab", "b", "ba", "baa", "baaa", "ac"};
  static const char kLetters[] = "IVXLCDM";
  // The longest numeral, 3888, has 15 letters.
  char t[20];
  int n = 0;
  const int places[4] = {v / 1000, (v / 100) % 10, (v / 10) % 10, v % 10};
  for (int place = 0; place < 4; ++place) {
    const int base = (3 - place) * 2;  // index of the one-letter of this place
    for (const char* f = kForms[places[place]]; *f; ++f) {
      const char letter = kLetters[base + (*f - 'a')];
      t[n++] = lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter;
    }
  }
  if (n > size) return 0;
  std::memcpy(dst, t, static_cast<size_t>(n));
  // The terminating zero is written only when there is room, so callers must use the returned
  // length.
  if (n < size) dst[n] = '\0';
  return n;
}

// ---------------------------------------------------------------- fractions

namespace {

// Euclid's algorithm on whole numbers held in doubles; fmod is exact, so no rounding error builds
// up.
double gcd_double(double a, double b) {
  a = std::fabs(a), b = std::fabs(b);
  for (int guard = 0; b != 0.0 && guard < 2000; ++guard) {
    const double r = std::fmod(a, b);
    a = b;
    b = r;
  }
  return a;
}

// Up to 2^53 a double can hold every whole number exactly, so numerators and denominators are kept
// within it.
constexpr double kTwo53 = 9007199254740992.0;

}  // namespace

// Splits x into a whole part and a fraction with a denominator of at most maxDenominator, and
// returns the signed error, x minus the approximation. Because the whole part is a floor, a
// negative x gets a positive fraction: -1.25 becomes -2 and 3/4.
double fraction_approx(double* whole, double* num, double* den, double x, double maxDenominator, int flags) {
  double maxden = maxDenominator >= 1.0 ? std::floor(maxDenominator) : 1.0;
  // Written as a negated test so that anything not comparable as smaller, infinity included, ends
  // up at the limit.
  if (!(maxden <= kTwo53)) maxden = kTwo53;
  double w = std::floor(x);
  const double f = x - w;
  double n = 0.0, d = 1.0, err = f;
  // The fixed-denominator result: the answer with that flag, and the fallback otherwise.
  double fn = std::floor(f * maxden + 0.5), fd = maxden;
  bool fixedCarry = false;
  // Rounding can reach a full unit: 2.97 in eighths rounds to 8/8 and is carried into the whole
  // part, giving 3 with an error of -0.03.
  if (fn >= fd) fn = 0.0, fixedCarry = true;
  if ((flags & kNumReduceFraction) && fn != 0.0) {
    const double g = gcd_double(fn, fd);
    fn /= g, fd /= g;
  }
  if (flags & kNumFixedDenominator) {
    *whole = fixedCarry ? w + 1.0 : w;
    *num = fn, *den = fd;
    return fixedCarry ? f - 1.0 : f - fn / fd;
  }
  // A fractional part no larger than the rounding noise of x itself is treated as zero.
  const double tol = std::fabs(x) * std::ldexp(1.0, -52);
  if (f > tol) {
    double g = f, p0 = 0.0, p1 = 0.0;
    bool have = false;
    // Continued fraction expansion: each step gives a better numerator p, and the denominator is
    // the whole number nearest to p / f. For 0.75 the steps give 1/1 and then 3/4, where the error
    // is 0 and the loop ends.
    for (int step = 0; step < 64; ++step) {
      const double inv = 1.0 / g;
      const double a = std::floor(inv);
      g = inv - a;
      const double p = step == 0 ? 1.0 : a * p1 + p0;
      const double q = std::floor(p / f + 0.5);
      // The last pair within the limit is kept when the next denominator is too large.
      if (q > maxden || q < 1.0) break;
      n = p, d = q, err = f - p / q, have = true;
      if (std::fabs(err) <= tol || !(g > tol)) break;
      p0 = p1, p1 = p;
    }
    // Reached when even the first denominator is too large. For 0.01 with a limit of 10 it would
    // be 100, so the rounded tenths are used and give 0.
    if (!have) {
      n = fn, d = fd, err = fixedCarry ? f - 1.0 : f - fn / fd;
      if (fixedCarry) n = d;
    }
  } else {
    n = 0.0, d = 1.0, err = f;
  }
  // A fraction of 1/1 belongs in the whole part: 0.75 with a limit of 3 stops at 1/1 and comes out
  // as 1 with an error of -0.25.
  if (n >= d && n > 0.0) w += 1.0, n = 0.0, d = 1.0;
  if (n == 0.0) d = 1.0;
  *whole = w, *num = n, *den = d;
  return err;
}

int format_fraction(char* dst, int size, int* length, double x, double maxDenominator, int flags, double limit,
                    int digitLimit) {
  if (size <= 0) {
    if (length) *length = 0;
    return kNumNoRoom;
  }
  double whole = 0, num = 0, den = 1;
  const double err = fraction_approx(&whole, &num, &den, std::fabs(x), maxDenominator, flags);
  char t[96];
  int n = 0;
  // A value that is not finite gives a NaN error and fails here, as does an approximation not
  // closer than limit. Both go to the decimal fallback below.
  bool ok = std::isfinite(err) && std::fabs(err) < limit && whole <= kTwo53;
  if (ok) {
    // The sign is left out when the result rounds to zero, so "-0" does not appear.
    if (x < 0 && (whole != 0.0 || num != 0.0)) t[n++] = '-';
    // A zero whole part is shown only when there is no fraction either: 2.75 gives "2 3/4", 0.75
    // gives "3/4" and 0 gives "0".
    if (whole != 0.0 || num == 0.0) n += format_whole_base(t + n, 20, whole, 10, 0, 0);
    if (num != 0.0) {
      if (whole != 0.0) t[n++] = ' ';
      n += format_whole_base(t + n, 20, num, 10, 0, 0);
      t[n++] = '/';
      n += format_whole_base(t + n, 20, den, 10, 0, 0);
    }
    ok = n <= size;
  }
  if (!ok) {
    NumFormatSpec g;
    g.precision = 16;
    int len = 0;
    const int rc = num_format(x, g, dst, size, nullptr, &len, digitLimit);
    if (length) *length = len;
    return rc;
  }
  std::memcpy(dst, t, static_cast<size_t>(n));
  if (n < size) dst[n] = '\0';
  if (length) *length = n;
  return kNumWritten;
}

// ---------------------------------------------------------------- decimal formatting

namespace {

// 17 significant digits are enough to tell any two doubles apart.
constexpr int kMaxDigits = 17;
constexpr int kBodyCap = 1024;  // the longest number body we build (fixed form up to 10^308 and more)

enum class Form { Fixed, Exponent };

struct Layout {
  Form form = Form::Fixed;
  int digits = 0;        // significant digits to produce (may be <= 0 in fixed form), at most 17
  int shown = 0;         // digit places shown, zeros after the produced digits included
  bool fewer = false;    // fewer digits than asked
  int cut = 0;           // digits cut away by the room
  bool noRoom = false;
};

// The settled request that decide() works from. digitRoom is what remains for the number body once
// prefix and suffix are taken off, and general means the size of the value picks fixed or exponent
// form.
struct Job {
  char lower;
  int flags;
  int precision;
  bool general;
  int digitRoom;
};

// Turns the precision into a count of significant digits, where c is the number of digits before
// the decimal point. 123.456 has c = 3, so two decimals in form f need 5 digits. For s, num_format
// has already added the precision to c.
int wanted_digits(const Job& j, int c) {
  switch (j.lower) {
    case 'e': return j.precision + 1;
    case 'f':
    case 'p': return j.precision + c;
    case 's': return c;
    default: return j.precision;  // g, z, c
  }
}

// The printed exponent is c - 1, so c = 101 (e+100) and c = -99 (e-100) are the first to need
// three digits.
int exponent_width(int c) { return (c < -98 || c > 100) ? 3 : 2; }

// Picks the form and the number of digits that fit into digitRoom, without looking at the digits
// themselves. A rounding carry changes c, so num_format then has to call it again.
Layout decide(const Job& j, int c, bool exponentWanted) {
  Layout L;
  const int want = wanted_digits(j, c);
  int h = want;
  const int x = exponent_width(c);
  // Leaves out the exponent digits, the letter, its sign and the point. With room 9 and a
  // two-digit exponent, 4 digits remain, as in "1.235e+10".
  const int r = j.digitRoom - x - 3;
  auto exponent_form = [&]() {
    L.form = Form::Exponent;
    if (r < 0) {
      L.noRoom = true;
      return;
    }
    // With r at 0 one digit still fits, because a single digit needs no point.
    const int avail = r == 0 ? 1 : r;
    if (h > avail) L.cut = h - avail, h = avail, L.fewer = true;
    if (r == 0 && want > 1) L.fewer = true;
  };
  if (exponentWanted) {
    exponent_form();
  } else if (c > 0) {
    // c digits before the point take (c - 1) / 3 separators: 7 digits take 2.
    const int w = j.digitRoom - ((j.flags & kNumThousands) ? (c - 1) / 3 : 0);
    if (c > w) {
      // The digits before the point cannot be dropped, so a general conversion changes to exponent
      // form and the others give up.
      if (j.general) exponent_form();
      else L.noRoom = true;
    } else {
      // One place goes to the point unless the whole part fills the room exactly. 123.456 with
      // three decimals in 6 places keeps 5 digits and becomes "123.46".
      const int avail = c < w ? w - 1 : w;
      if (h > avail) L.cut = h - avail, h = avail, L.fewer = true;
    }
  } else {
    // The leading "0." takes two places and the zeros after it another -c.
    const int avail = c + j.digitRoom - 2;
    // 0.000123 in 5 places would show only zeros in fixed form, whereas "1e-04" fits exactly.
    if (j.general && avail == 0 && c == -3) {
      exponent_form();
    } else if (j.digitRoom < 1) {
      L.noRoom = true;
    } else if (h > avail) {
      const int kept = avail < 0 ? 0 : avail;
      if (h > 0) L.cut = h - kept, L.fewer = true;
      h = kept;
    }
  }
  // Taken before the limit of 17 digits is applied, so the places beyond it are still shown, as
  // zeros.
  L.shown = h;
  if (h > kMaxDigits) L.cut += h - kMaxDigits, h = kMaxDigits, L.fewer = true;
  L.digits = h;
  return L;
}

// The first h digits of the whole mantissa m (M digits) and the remainder below the last
// one as a fraction of one unit of it.
void take_digits(uint64_t m, int M, int h, uint64_t* digits, long double* remainder) {
  if (m == 0) {
    *digits = 0, *remainder = 0;
    return;
  }
  // Nothing is kept, but the remainder still decides the rounding: 0.006 with two decimals has h =
  // 0 and a remainder of 0.6, which rounds up to 0.01.
  if (h <= 0) {
    *digits = 0;
    long double r = static_cast<long double>(m);
    for (int k = 0; k < M - h && r > 0; ++k) r /= 10.0L;
    *remainder = r;
    return;
  }
  const uint64_t whole = m;  // a whole number of M digits
  if (h <= M) {
    uint64_t unit = 1;
    // For m = 123456 with M = 6 and h = 5, the digits are 12345 and the remainder is 0.6.
    for (int k = 0; k < M - h; ++k) unit *= 10;
    *digits = whole / unit;
    *remainder = static_cast<long double>(whole % unit) / static_cast<long double>(unit);
    return;
  }
  uint64_t d = whole;
  for (int k = 0; k < h - M; ++k) d *= 10;
  *digits = d;
  *remainder = 0;
}

uint64_t power10_u(int n) {
  uint64_t p = 1;
  for (int k = 0; k < n; ++k) p *= 10;
  return p;
}

// |x| correctly rounded to M significant digits: the whole mantissa (M digits) and the number of
// digits before the decimal point.
void exact_mantissa(double x, int M, uint64_t* mantissa, int* count) {
  char text[48];
  // The library's decimal conversion rounds correctly, which repeated scaling in floating point
  // would not. 123.456 with M = 6 gives "1.23456e+02", so the mantissa is 123456 and the count 3.
  const auto r = std::to_chars(text, text + sizeof text, std::fabs(x), std::chars_format::scientific, M - 1);
  uint64_t digits = 0;
  const char* p = text;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  int exponent = 0;
  // from_chars does not accept a leading plus, so it is skipped; a minus is left for it to read.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
  *mantissa = digits;
  *count = exponent + 1;
}

}  // namespace

// Rounds x to a decimal mantissa, settles flags and room per conversion, builds the bare number in
// body and finally joins prefix, body, suffix and padding. Sign, currency and percent characters
// stay outside the body, so their space is taken off before the digits are laid out.
int num_format(double x, const NumFormatSpec& spec, char* buf, int size, int* status, int* length,
               int digitLimit) {
  if (size < 0) size = 0;
  const int width = spec.width > 0 ? spec.width : 0;
  int room = size, pad = width < size ? width : size;
  // pad is the least width and room the most that may be used. '<' makes the width a maximum only,
  // '=' makes it both, and otherwise it is a minimum.
  if (spec.align == '<' || spec.align == '=') {
    if (width > 0) room = pad;
    if (spec.align == '<') pad = 0;
  }
  const int M = digitLimit > 0 ? digitLimit : (spec.precision >= 17 ? 17 : 15);
  auto finish_blank = [&](int code, int st) {
    // A value that is not finite gives a blank field of the padded width, while an unknown
    // conversion gives an empty text.
    const int n = code == kNumNotFinite ? pad : 0;
    fill(buf, n, ' ');
    if (n < size) buf[n] = '\0';
    if (status) *status = st;
    if (length) *length = n;
    return code;
  };
  if (!std::isfinite(x)) return finish_blank(kNumNotFinite, std::isnan(x) ? 9 : (x > 0 ? 7 : 8));
  // Only M significant digits exist: the value rounded to M digits (0.1 + 0.2 shows as 0.3
  // under 15 digits, and 17 digits give back every double exactly).
  uint64_t m = 0;
  int c = 1;
  if (x != 0.0) exact_mantissa(x, M, &m, &c);
  const char conv = spec.conv;
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conv)));
  if (!std::strchr("bcefghiopsrz", lower) || lower == '\0') return finish_blank(kNumBadConversion, 1);

  int flags = spec.flags;
  int precision = spec.precision;
  const bool absent = precision == kNumPrecisionAbsent;
  const bool negative = x < 0;
  Job job{lower, flags, precision, false, 0};
  int base = 0;
  bool exponentWanted = false, fraction = false;
  switch (lower) {
    case 'b': base = 2; break;
    case 'o': base = 8; break;
    case 'i': base = 10; break;
    case 'h': base = 16; break;
    case 'c':
      // For c the precision also limits the whole text, including the place for the sign.
      if (!absent && precision < room) room = precision;
      flags |= kNumKeepPoint | kNumSpace | kNumKeepZeros;
      job.general = true;
      break;
    case 'z': flags |= kNumKeepZeros; job.general = true; break;
    case 'g': job.general = true; break;
    case 'e': flags |= kNumKeepZeros; exponentWanted = true; break;
    case 'f': flags |= kNumKeepZeros; break;
    case 'p':
      flags |= kNumKeepZeros;
      // Moving the point by two places multiplies by 100 without touching the mantissa, so 0.125
      // with one decimal gives 12.5. Zero keeps its single digit before the point.
      if (x != 0.0) c += 2;
      break;
    case 's': c += absent ? 0 : precision; break;
    case 'r': fraction = true; break;
  }
  // Without a precision there is nothing to keep zeros up to.
  if (absent) flags &= ~kNumKeepZeros;
  job.flags = flags;
  // With precision 5, 0.000123 (c = -3) stays in fixed form, while 0.0000123 (c = -4) and 123456
  // (c = 6) use an exponent.
  if (job.general) exponentWanted = c <= -4 || c > precision;

  // Prefix and suffix.
  char prefix[2];
  int np = 0;
  if (negative) prefix[np++] = (flags & kNumParens) ? '(' : '-';
  else if (flags & kNumPlus) prefix[np++] = '+';
  else if (flags & kNumSpace) prefix[np++] = ' ';
  if (flags & kNumDollar) prefix[np++] = '$';
  char suffix[2];
  int ns = 0;
  if (flags & kNumPercent) suffix[ns++] = '%';
  // The blank after a number that is not negative keeps its digits in line with those of numbers
  // in parentheses.
  if (flags & kNumParens) suffix[ns++] = negative ? ')' : ' ';
  job.digitRoom = (room < kBodyCap ? room : kBodyCap) - np - ns;

  auto no_room = [&]() {
    // The whole room is filled with '#', so a number that does not fit cannot be mistaken for a
    // shorter one.
    fill(buf, room, '#');
    if (room < size) buf[room] = '\0';
    if (status) *status = negative ? 6 : 5;
    if (length) *length = room;
    return kNumNoRoom;
  };
  if (job.digitRoom <= 0) return no_room();

  char body[kBodyCap + 64];
  int nb = 0;
  bool fewer = false;
  const char point = (flags & kNumDecimalComma) ? ',' : '.';
  const char thousands = (flags & kNumSpaceThousands) ? ' ' : ((flags & kNumDecimalComma) ? '.' : ',');

  if (base != 0) {
    const int minDigits = absent ? 0 : precision;
    // The callee takes the floor, so adding 0.5 rounds halves away from zero: 2.5 becomes 3. The
    // precision is the least number of digits, filled with zeros.
    nb = format_whole_base(body, job.digitRoom, std::fabs(x) + 0.5, base, minDigits, kNumZeroPad);
    if (nb == 0) return no_room();
  } else if (fraction) {
    // The precision counts denominator digits, so 2 allows denominators up to 99. The sign is
    // already in the prefix, hence the absolute value.
    const double maxden = precision < 0 ? 1.0 : pow10(absent ? 309 : precision) - 1.0;
    int len = 0;
    const int rc = format_fraction(body, job.digitRoom, &len, std::fabs(x), maxden, flags, HUGE_VAL, M);
    if (rc == kNumNoRoom || len <= 0 || len > job.digitRoom) return no_room();
    nb = len;
  } else {
    Layout L;
    uint64_t digits = 0;
    long double rem = 0;
    // Rounding may carry into a new leading digit; the layout is then decided once more for
    // the exact power of ten, which cannot carry again.
    for (int pass = 0; pass < 2; ++pass) {
      L = decide(job, c, exponentWanted);
      if (L.noRoom) return no_room();
      take_digits(m, M, L.digits, &digits, &rem);
      bool up = false;
      // Rounding away raises the magnitude for any remainder and wins over truncation if both
      // flags are set; by default a half or more rounds up.
      if (flags & kNumRoundAway) up = rem > 0;
      else if (!(flags & kNumTruncate)) up = rem >= 0.5L;
      if (!up) break;
      if (L.digits <= 0) {
        // One unit of the last kept place: the value 10^(c - h).
        c = c - L.digits + 1;
      } else if (digits + 1 == power10_u(L.digits)) {
        // All nines carry: 9.996 with two decimals keeps 999 with remainder 0.6, so c becomes 2
        // and the second pass yields 10.00.
        ++c;
      } else {
        digits += 1;
        rem = 0;
        break;
      }
      m = power10_u(M - 1);
      rem = 0;
      // The carry can cross the limit for fixed form: 999.6 with precision 3 in form g now has c =
      // 4 and becomes "1e+03".
      if (job.general) exponentWanted = c <= -4 || c > precision;
      else if (lower != 'e') exponentWanted = false;
    }
    // The digit string, without the trailing zeros unless they are kept.
    char d[kMaxDigits + 1];
    int nd = L.digits > 0 ? L.digits : 0;
    for (int k = nd - 1; k >= 0; --k) d[k] = static_cast<char>('0' + digits % 10), digits /= 10;
    const bool keep = (flags & kNumKeepZeros) != 0;
    int used = nd;
    while (used > 0 && d[used - 1] == '0') --used;
    if (x == 0.0) used = 0;
    fewer = L.fewer;
    if (fewer && !keep && L.cut < 24 && rem * static_cast<long double>(pow10(L.cut)) < 1.0L) fewer = false;
    // Without a precision no digit count was asked for, so the result is not reported as
    // shortened.
    if (absent) fewer = false;
    if (keep) used = nd;  // zeros up to the digits produced
    if (L.form == Form::Exponent) {
      body[nb++] = used > 0 ? d[0] : '0';
      const int shown = keep ? (L.shown > 1 ? L.shown : 1) : (used > 1 ? used : 1);
      if (shown > 1) {
        body[nb++] = point;
        for (int k = 1; k < shown; ++k) body[nb++] = k < used ? d[k] : '0';
      } else if ((flags & kNumKeepPoint) && 1 + 1 + 2 + exponent_width(c) <= job.digitRoom) {
        body[nb++] = point;
      }
      body[nb++] = std::isupper(static_cast<unsigned char>(conv)) ? 'E' : 'e';
      const int e = c - 1;
      body[nb++] = e < 0 ? '-' : '+';
      const int ae = e < 0 ? -e : e;
      const int xw = exponent_width(c);
      // Exponent digits, most significant first.
      int v = ae;
      for (int k = xw - 1; k >= 0; --k) body[nb + k] = static_cast<char>('0' + v % 10), v /= 10;
      nb += xw;
    } else if (c > 0) {
      for (int k = 0; k < c; ++k) {
        // A separator goes in wherever a multiple of three whole digits is still to come: with c =
        // 7 that is before digits 1 and 4, as in 1,234,567.
        if ((flags & kNumThousands) && k > 0 && (c - k) % 3 == 0) body[nb++] = thousands;
        // Whole places past the last stored digit still have to appear, as zeros.
        body[nb++] = k < used ? d[k] : '0';
      }
      const int decimals = keep ? (L.shown - c) : (used - c);
      if (decimals > 0) {
        body[nb++] = point;
        for (int k = c; k < c + decimals; ++k) body[nb++] = k < used ? d[k] : '0';
      } else if ((flags & kNumKeepPoint) && !(flags & kNumThousands) && nb < job.digitRoom) {
        body[nb++] = point;
      }
    } else {
      body[nb++] = '0';
      const int h = L.shown;
      const int sig = keep ? (h > 0 ? h : 0) : used;
      // If h is negative, only the places asked for are shown: 0.0001 with two decimals has c = -3
      // and h = -1, giving two zeros and "0.00".
      const int lead = h >= 0 ? -c : (-c + h > 0 ? -c + h : 0);
      if (sig > 0 || (keep && lead > 0)) {
        body[nb++] = point;
        for (int k = 0; k < lead && nb <= job.digitRoom; ++k) body[nb++] = '0';
        for (int k = 0; k < sig; ++k) body[nb++] = k < used ? d[k] : '0';
      } else if ((flags & kNumKeepPoint) && nb < job.digitRoom) {
        body[nb++] = point;
      }
    }
    // Last check on the finished length, for texts that came out longer than the layout allowed.
    if (nb > job.digitRoom) return no_room();
  }

  // Assemble: prefix, body, suffix, padded to the pad width.
  const int textLen = np + nb + ns;
  const int total = textLen < pad ? pad : textLen;
  if (total > size) return no_room();
  int o = 0;
  const int gap = total - textLen;
  // Blanks go before the sign, but zeros go between the sign and the digits, so -5 at width 4 is "
  // -5" or "-005". kNumPadRight overrides both and puts blanks at the end.
  if (gap > 0 && !(flags & kNumPadRight) && !(flags & kNumZeroPad)) fill(buf, gap, ' '), o = gap;
  std::memcpy(buf + o, prefix, static_cast<size_t>(np)), o += np;
  if (gap > 0 && !(flags & kNumPadRight) && (flags & kNumZeroPad)) fill(buf + o, gap, '0'), o += gap;
  std::memcpy(buf + o, body, static_cast<size_t>(nb)), o += nb;
  std::memcpy(buf + o, suffix, static_cast<size_t>(ns)), o += ns;
  if (gap > 0 && (flags & kNumPadRight)) fill(buf + o, gap, ' '), o += gap;
  if (o < size) buf[o] = '\0';
  if (status) *status = 0;
  if (length) *length = o;
  return fewer ? kNumFewerDigits : kNumWritten;
}

// Drops the result code, so the length alone does not show success: a number that does not fit
// returns the length of its '#' filling.
int num_format_length(char* buf, int size, double x, char conv, int flags, int precision, int width,
                      int digitLimit) {
  NumFormatSpec s;
  s.conv = conv, s.flags = flags, s.precision = precision, s.width = width;
  int len = 0;
  num_format(x, s, buf, size, nullptr, &len, digitLimit);
  return len;
}

// ---------------------------------------------------------------- column type classes

int type_code_class(int n) {
  if (n == 0) return 0;
  if (n >= 1 && n <= 3) return 1;
  if (n >= 4 && n <= 23) return 2;
  if (n >= 24 && n <= 32) return 3;
  if (n >= 33 && n <= 35) return 4;
  if (n == 36) return 5;
  return 0;
}

}  // namespace tabrix::common
