// Complex arithmetic with NA as an error, the double array classes, rounding and inverse
// trigonometric helpers.
#include "data/matrix/complex_numeric.h"

#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/na_compare.h"

namespace {

// Returned in place of a result when an operand is NA or an error is pending.
constexpr Complex kComplexNA{dNA, dNA};

}  // namespace

// A pending error counts as NA, so once one step of a chain fails, the later checked steps return
// NA without computing and the first error code is not replaced here.
bool complex_is_na(Complex a) {
  if (ErrorCode()) return true;
  if (IsNA(a.re) || IsNA(a.im)) {
    SetError(kErrComplexNA);
    return true;
  }
  return false;
}

Complex complex_add(Complex a, Complex b) {
  if (complex_is_na(a) || complex_is_na(b)) return kComplexNA;
  return {a.re + b.re, a.im + b.im};
}

Complex complex_subtract(Complex a, Complex b) {
  if (complex_is_na(a) || complex_is_na(b)) return kComplexNA;
  return {a.re - b.re, a.im - b.im};
}

Complex complex_multiply(Complex a, Complex b) {
  if (complex_is_na(a) || complex_is_na(b)) return kComplexNA;
  // Parts up to 1e100 give products up to 1e200, and the sum of two such products stays far below
  // the largest double, so no infinity can form.
  constexpr double limit = 1e100;
  if (std::fabs(a.re) > limit || std::fabs(a.im) > limit || std::fabs(b.re) > limit || std::fabs(b.im) > limit) {
    SetError(kErrMathOverflow);
    return kComplexNA;
  }
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Complex complex_divide(Complex a, Complex b) {
  if (complex_is_na(a) || complex_is_na(b)) return kComplexNA;
  // Dividing by the larger part of b keeps |r| at most 1 and avoids squaring b. For (1+2i)/(3+4i)
  // the second form applies: r = 0.75, d = 6.25, and the result is 0.44+0.08i.
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    const double r = b.im / b.re, d = b.re + r * b.im;
    return {(a.re + a.im * r) / d, (a.im - a.re * r) / d};
  }
  const double r = b.re / b.im, d = b.im + r * b.re;
  return {(a.re * r + a.im) / d, (a.im * r - a.re) / d};
}

Complex complex_reciprocal(Complex b) {
  if (complex_is_na(b)) return kComplexNA;
  // These are the complex_divide formulas with a set to 1+0i.
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    const double r = b.im / b.re, d = b.re + r * b.im;
    return {1.0 / d, -r / d};
  }
  const double r = b.re / b.im, d = b.im + r * b.re;
  return {r / d, -1.0 / d};
}

double complex_modulus(Complex a) {
  if (complex_is_na(a)) return dNA;
  const double x = std::fabs(a.re), y = std::fabs(a.im);
  // The zero tests come first because the ratio below would be 0/0 when both parts are zero.
  // Scaling by the larger part avoids overflow in the squares: 3+4i gives 4 * sqrt(1 + 0.5625) =
  // 5.
  if (x == 0.0) return y;
  if (y == 0.0) return x;
  if (x > y) return x * std::sqrt(1.0 + (y / x) * (y / x));
  return y * std::sqrt(1.0 + (x / y) * (x / y));
}

Complex complex_sqrt(Complex a) {
  if (complex_is_na(a)) return kComplexNA;
  if (a.re == 0.0 && a.im == 0.0) return {0.0, 0.0};
  const double x = std::fabs(a.re), y = std::fabs(a.im);
  double w;
  // w is sqrt((|re| + modulus) / 2), built from a ratio of at most 1. For -3+4i, r = 0.75 and w =
  // 2.
  if (x >= y) {
    const double r = y / x;
    w = std::sqrt(x) * std::sqrt((1.0 + std::sqrt(1.0 + r * r)) / 2.0);
  } else {
    const double r = x / y;
    w = std::sqrt(y) * std::sqrt((r + std::sqrt(1.0 + r * r)) / 2.0);
  }
  Complex result;
  // The real part of the root is never negative. With w = 2, -3+4i takes the other branch and
  // gives 1+2i. Zero was returned earlier, so w is not 0 here.
  if (a.re >= 0.0) result = {w, a.im / (2.0 * w)};
  else result = {std::fabs(a.im) / (2.0 * w), a.im >= 0.0 ? w : -w};
  return ErrorCode() ? kComplexNA : result;
}

// ---- double arrays ----

dblArray* dblArray::CopyArray() const {
  auto* copy = new dblArray(Count());
  copy->values_ = values_;
  return copy;
}

// The returned table is the member column_ itself, so a later call overwrites it, and a Resize may
// leave it pointing at released storage.
double* const* dblArray::BuildColumnTable(int offset) {
  column_ = values_.data() + offset;
  return &column_;
}

complexArray::complexArray(int n) : dblArray(2 * (n < 0 ? 0 : n)) {}

// ---- rounding and inverse trigonometric functions ----

double round_significant(double x, int digits, double threshold) {
  if (IsNA(x)) return x;
  if (std::fabs(x) <= threshold) return 0.0;
  if (digits <= 0) return x;
  const double ax = std::fabs(x);
  // For 1234.5 and 2 digits, 4 digits stand before the decimal point, so d = -2, scale = 100 and
  // the result is 1200.
  const int d = digits - static_cast<int>(std::trunc(std::log10(ax) + 1.000000025));
  double r;
  if (d < 0) {
    const double scale = std::pow(10.0, -d);
    r = std::floor(ax / scale + 0.5) * scale;
  } else {
    const double scale = std::pow(10.0, d);
    r = std::floor(scale * ax + 0.5) / scale;
  }
  // Rounding works on the magnitude and restores the sign here, so halves move away from zero on
  // both sides.
  return x < 0 ? -r : r;
}

// The result takes the sign of x: -1 gives -pi/4, not 3pi/4.
double acot_value(double x) { return std::atan(1.0 / x); }

double acsc_value(double x) {
  if (is_le(x, -1.0) || is_ge(x, 1.0)) return std::asin(1.0 / x);
  SetError(kErrArgumentRange);
  return dNA;
}

double asec_value(double x) {
  if (is_le(x, -1.0) || is_ge(x, 1.0)) return std::acos(1.0 / x);
  SetError(kErrArgumentRange);
  return dNA;
}
