#pragma once
// NA-aware comparisons and logic on doubles in three result forms: propagating (NA when either
// operand is NA), strict integer (false when either is NA) and NA-equal (NA counts as a value).
#include "platform/tabrixcommon/na.h"

inline double cmp_eq(double x, double y) { return IsNA(x) || IsNA(y) ? dNA : (x == y ? 1.0 : 0.0); }
inline double cmp_ne(double x, double y) { return IsNA(x) || IsNA(y) ? dNA : (x != y ? 1.0 : 0.0); }
inline double cmp_gt(double x, double y) { return IsNA(x) || IsNA(y) ? dNA : (x > y ? 1.0 : 0.0); }
inline double cmp_ge(double x, double y) { return IsNA(x) || IsNA(y) ? dNA : (x >= y ? 1.0 : 0.0); }
inline double cmp_lt(double x, double y) { return IsNA(x) || IsNA(y) ? dNA : (x < y ? 1.0 : 0.0); }
inline double cmp_le(double x, double y) { return IsNA(x) || IsNA(y) ? dNA : (x <= y ? 1.0 : 0.0); }

inline int is_gt(double x, double y) { return !IsNA(x) && !IsNA(y) && x > y; }
inline int is_ge(double x, double y) { return !IsNA(x) && !IsNA(y) && x >= y; }
inline int is_lt(double x, double y) { return !IsNA(x) && !IsNA(y) && x < y; }
inline int is_le(double x, double y) { return !IsNA(x) && !IsNA(y) && x <= y; }

inline int is_eq_na_equal(double x, double y) {
  const bool nx = IsNA(x), ny = IsNA(y);
  if (nx || ny) return nx && ny;
  return x == y;
}
inline int is_ne_na_equal(double x, double y) { return !is_eq_na_equal(x, y); }
inline double cmp_eq_na_equal(double x, double y) { return is_eq_na_equal(x, y) ? 1.0 : 0.0; }
inline double cmp_ne_na_equal(double x, double y) { return is_ne_na_equal(x, y) ? 1.0 : 0.0; }

// NA whenever an operand is NA (NA and 0 is NA).
inline double na_and(double x, double y) {
  if (IsNA(x) || IsNA(y)) return dNA;
  return x != 0.0 && y != 0.0 ? 1.0 : 0.0;
}
// A non-zero operand decides (NA or 1 is 1); otherwise NA when an operand is NA.
inline double na_or(double x, double y) {
  const bool nx = IsNA(x), ny = IsNA(y);
  if (!nx && !ny) return x != 0.0 || y != 0.0 ? 1.0 : 0.0;
  if (nx && ny) return dNA;
  const double other = nx ? y : x;
  return other != 0.0 ? 1.0 : dNA;
}
