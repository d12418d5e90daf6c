/*
 * Splits doubles into an integer mantissa and a power of ten, and uses such pairs to pick an
 * integer or decimal type for a column. choose_int_type sends the values through analyze_double,
 * which splits each one and joins it to a running minimum, maximum and scale; int_type_for_range
 * then turns that range into a type. Mantissas are held in 32 bits, so rescaling is calculated in
 * 64 bits and refused when the result does not fit.
 */
#include "libs/common/values/decimal_scaling.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "libs/common/values/ds_var_type.h"

namespace tabrix::common {
namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

double pow10(int n) {
  double p = 1.0;
  for (int i = 0; i < std::abs(n); ++i) p *= 10.0;
  return n < 0 ? 1.0 / p : p;
}

bool fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// m * 10^n in 32 bits, or false.
bool scale_up(int64_t m, int n, int64_t* out) {
  // Nine is the last index of kPow10. With m in 32 bits the product is at most about 2.1e18, which
  // 64 bits can hold. n must not be negative.
  if (n > 9) return false;
  const int64_t v = m * kPow10[n];
  if (!fits32(v)) return false;
  *out = v;
  return true;
}

}  // namespace

// Zero is handled apart because __builtin_clz is undefined for it.
int bit_count(uint32_t d) { return d == 0 ? 0 : 32 - __builtin_clz(d); }

double decimal_mantissa(int32_t* mantissa, int32_t* exponent, double value) {
  if (value == std::floor(value) && value >= INT32_MIN && value <= INT32_MAX) {
    int64_t m = static_cast<int64_t>(value);
    int32_t e = 0;
    while (m != 0 && m % 10 == 0) {
      m /= 10;
      ++e;
    }
    *mantissa = static_cast<int32_t>(m);
    *exponent = e;
    return 0.0;
  }
  const double a = std::fabs(value);
  int e = static_cast<int>(std::floor(std::log10(a)));
  // Brings nine digits before the point: 0.25 has e = -1 and becomes 250000000, and stripping the
  // zeros below leaves 25 with exponent -2.
  double scaled = 8 - e >= 0 ? a * pow10(8 - e) : a / pow10(e - 8);
  if (scaled >= 999999999.5) {  // log10 rounded down a power of ten too far
    ++e;
    scaled = 8 - e >= 0 ? a * pow10(8 - e) : a / pow10(e - 8);
  }
  int64_t m = static_cast<int64_t>(std::floor(scaled + 0.5));
  int32_t exp = e - 8;
  while (m != 0 && m % 10 == 0) {
    m /= 10;
    ++exp;
  }
  if (value < 0) m = -m;
  *mantissa = static_cast<int32_t>(m);
  *exponent = exp;
  // Divides by 10^n because 10^-n has no exact double; 25 / 100 gives back 0.25 with no residual.
  const double back = exp >= 0 ? static_cast<double>(m) * pow10(exp) : static_cast<double>(m) / pow10(-exp);
  return value - back;
}

bool range_accumulate(int32_t* minimum, int32_t* maximum, int32_t* scale, int32_t m, int32_t e) {
  // Both limits at 0 mean that no non-zero value has come yet; the scale then tells an empty range
  // (0) from one that has seen zeros (1).
  if (*minimum == 0 && *maximum == 0) {
    if (*scale == 0) {
      if (m == 0) {
        *scale = 1;  // zeros seen, no scale yet
      } else {
        *minimum = *maximum = m;
        *scale = e;
      }
      return true;
    }
    if (m == 0) return true;
    *scale = e;
    *minimum = std::min(m, 0);
    *maximum = std::max(m, 0);
    return true;
  }
  int64_t v = m;
  if (m != 0) {
    // A finer value rescales the range: 5..7 at scale 0 joined by 25 * 10^-1 becomes 50..70 at
    // scale -1, then 25..70.
    if (e < *scale) {
      int64_t lo, hi;
      // Both limits are tried before either is written, so a refusal leaves the range as it was.
      if (!scale_up(*minimum, *scale - e, &lo) || !scale_up(*maximum, *scale - e, &hi)) return false;
      *minimum = static_cast<int32_t>(lo);
      *maximum = static_cast<int32_t>(hi);
      *scale = e;
    } else if (e > *scale) {
      if (!scale_up(m, e - *scale, &v)) return false;
    }
  }
  *minimum = std::min<int32_t>(*minimum, static_cast<int32_t>(v));
  *maximum = std::max<int32_t>(*maximum, static_cast<int32_t>(v));
  return true;
}

bool analyze_double(bool* special, int32_t* minimum, int32_t* maximum, int32_t* scale, double value,
                    double tolerance) {
  if (!std::isfinite(value)) {
    *special = true;
    return true;
  }
  int32_t m, e;
  const double r = decimal_mantissa(&m, &e, value);
  // Whole numbers must split exactly, whatever the tolerance: 12345678901 gives 123456789 * 10^2
  // with 1 left over and is refused.
  if (e >= 0 && *scale >= 0 && r != 0) return false;
  // The limit is relative and strict, so a tolerance of 0 refuses even exact values.
  if ((value == 0 ? 0.0 : std::fabs(r / value)) >= tolerance) return false;
  return range_accumulate(minimum, maximum, scale, m, e);
}

int32_t choose_int_type(ds_var_type* type, const double* values, int32_t count, double tolerance) {
  bool special = false;
  int32_t lo = 0, hi = 0, scale = 0;
  for (int32_t i = 0; i < count; ++i) {
    // One value that cannot join settles the column on type 20, and the minimum returned covers
    // only the values before it.
    if (!analyze_double(&special, &lo, &hi, &scale, values[i], tolerance)) {
      type->type = 20;
      return lo;
    }
  }
  return int_type_for_range(type, lo, hi, scale);
}

int32_t int_type_for_range(ds_var_type* type, int32_t minimum, int32_t maximum, int32_t scale) {
  int64_t lo = 0, hi = 0;
  // The range is written out at scale 0 first: 12..34 at scale 2 becomes 1200..3400, which gives
  // type 9 and returns 1200.
  if (scale >= 0 && scale <= 8 && scale_up(minimum, scale, &lo) && scale_up(maximum, scale, &hi)) {
    if (lo >= -128 && hi <= 127) {
      type->type = 7;
    } else if (lo < 0) {
      type->type = lo < -32768 || hi > 32767 ? 11 : 9;
    } else {
      type->type = hi < 256 ? 8 : hi <= 32767 ? 9 : hi <= 65535 ? 10 : 11;
    }
    return static_cast<int32_t>(lo);
  }
  type->decimals = -scale;
  type->type = minimum < 0 ? 15 : 16;
  // Negated in 64 bits, as -INT32_MIN does not fit in 32. A range of -5..120 gives type 15 with
  // width 3.
  const int64_t widest = std::max<int64_t>(-static_cast<int64_t>(minimum), maximum);
  int32_t digits = 1;
  for (int64_t v = widest; v >= 10; v /= 10) ++digits;
  type->width = digits;
  return minimum;
}

bool scaled_difference(int32_t* mantissa, int32_t* exponent, int32_t a, int32_t ea, int32_t b, int32_t eb) {
  if (b == 0) {
    *mantissa = a, *exponent = ea;
    return true;
  }
  if (a == 0) {
    if (b == INT32_MIN) return false;
    *mantissa = -b, *exponent = eb;
    return true;
  }
  int64_t x = a, y = b;
  // Aligns on the smaller exponent: 12 * 10^1 less 5 * 10^0 becomes 120 - 5 = 115 with exponent 0.
  int32_t e = std::min(ea, eb);
  if (ea > eb && !scale_up(a, ea - eb, &x)) return false;
  if (eb > ea && !scale_up(b, eb - ea, &y)) return false;
  const int64_t d = x - y;
  if (!fits32(d)) return false;
  *mantissa = static_cast<int32_t>(d);
  *exponent = e;
  return true;
}

}  // namespace tabrix::common
