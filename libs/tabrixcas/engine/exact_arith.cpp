/*
 * Computes with 32-bit integers and fractions by forming sums and products in 64 bits and testing
 * whether they fit, so a caller must read the status before using a value. A zero denominator has
 * meaning: 1/0 and -1/0 are infinities, and 0/0 is the undefined value that failed fraction
 * operations also return. Fractions are normalised through rational_reduce, which moves the sign
 * into the numerator. Division multiplies by a reciprocal, and a fractional power takes the root
 * first and then an integer power.
 */
#include "libs/tabrixcas/engine/exact_arith.h"

#include <cstdlib>
#include <limits>

namespace tabrix::cas {

namespace {

bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Largest base whose n-th power fits in 32 unsigned bits.
uint32_t root_limit(uint32_t n) {
  static const uint32_t kLimits[32] = {
      4294967295u, 4294967295u, 65535, 1625, 255, 84, 40, 23, 15, 11, 9, 7, 6, 5, 4, 4,
      3,           3,           3,     3,    3,   2,  2,  2,  2,  2,  2, 2, 2, 2, 2, 2};
  // From n = 32 on only 0 and 1 qualify, since 2^32 needs 33 bits.
  return n < 32 ? kLimits[n] : 1;
}

uint64_t upow(uint64_t c, uint32_t n) {
  uint64_t r = 1;
  while (n) {
    if (n & 1) r *= c;
    n >>= 1;
    // Skipping the square after the last bit keeps every intermediate within 32 bits as long as c
    // is at most root_limit(n).
    if (n) c *= c;
  }
  return r;
}

// |base|^n as a magnitude; overflow when it does not fit in 32 unsigned bits.
bool magnitude_pow(uint32_t base, uint32_t n, uint32_t* out) {
  if (n == 0) {
    *out = 1;
    return true;
  }
  if (base > root_limit(n)) return false;
  *out = static_cast<uint32_t>(upow(base, n));
  return true;
}

// Subtracting from unsigned zero yields 2147483648 for INT32_MIN, whose signed negation would
// overflow.
uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

RationalResult rational_int_pow(RationalPair x, int32_t n) {
  if (x.den == 0) {
    if (x.num == 0) return {kRationalNA, AS_EXACT};
    if (n < 0) return {{0, 1}, AS_EXACT};
    if (n == 0) return {{1, 1}, AS_EXACT};
    bool negative = x.num < 0 && (n & 1);
    return {{negative ? -1 : 1, 0}, AS_EXACT};
  }
  if (n == INT32_MIN) return {kRationalNA, AS_OVERFLOW};
  uint32_t k = magnitude(n);
  uint32_t pn, pd;
  if (!magnitude_pow(magnitude(x.num), k, &pn) || !magnitude_pow(magnitude(x.den), k, &pd))
    return {kRationalNA, AS_OVERFLOW};
  // magnitude_pow accepts results up to 2^32-1, but a fraction stores signed parts, so anything
  // above 2^31-1 still counts as overflow.
  if (pn > static_cast<uint32_t>(INT32_MAX) || pd > static_cast<uint32_t>(INT32_MAX))
    return {kRationalNA, AS_OVERFLOW};
  int32_t num = static_cast<int32_t>(pn);
  int32_t den = static_cast<int32_t>(pd);
  if (x.num < 0 && (k & 1)) num = -num;
  // A negative exponent swaps the parts: (-2/3)^-3 has num -8 and den 27, and reducing 27/-8 gives
  // -27/8. A zero base ends as 1/0.
  if (n < 0) return {rational_reduce(den, num), AS_EXACT};
  return {rational_reduce(num, den), AS_EXACT};
}

}  // namespace

IntResult int_add_checked(int32_t a, int32_t b) {
  int64_t s = static_cast<int64_t>(a) + b;
  // On overflow the value is the wrapped sum, formed in unsigned arithmetic because signed
  // overflow is undefined.
  return {static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)),
          fits(s) ? AS_EXACT : AS_OVERFLOW};
}

IntResult int_mul_checked(int32_t a, int32_t b) {
  int64_t p = static_cast<int64_t>(a) * b;
  return {static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)),
          fits(p) ? AS_EXACT : AS_OVERFLOW};
}

IntResult int_div_checked(int32_t a, int32_t b) {
  // Division by zero saturates by the sign of a, and 0/0 gives 0; the AS_DOMAIN status tells these
  // apart from real quotients.
  if (b == 0) return {a > 0 ? INT32_MAX : (a == 0 ? 0 : INT32_MIN), AS_DOMAIN};
  if (a == INT32_MIN && b == -1) return {INT32_MIN, AS_OVERFLOW};
  return {a / b, a % b ? AS_INEXACT : AS_EXACT};
}

// Never returns 0, even for two zeros, so callers can divide by the result. When a is 0, b comes
// back with its sign.
int32_t int_gcd(int32_t a, int32_t b) {
  if (a == 0) return b == 0 ? 1 : b;
  if (b == 0) return static_cast<int32_t>(magnitude(a));
  uint32_t x = magnitude(a), y = magnitude(b);
  while (y) {
    uint32_t t = x % y;
    x = y;
    y = t;
  }
  return static_cast<int32_t>(x);
}

RationalPair pair_gcd(RationalPair x, RationalPair y) {
  return {int_gcd(x.num, y.num), int_gcd(x.den, y.den)};
}

// Builds the floor of the n-th root bit by bit from the top. For a = 30, n = 3 the first bit is 2:
// 8 fits, then 3 gives 27, so the result is 3, inexact. Zero must leave early, as the search for
// the top bit would not end.
UintResult uint_root(uint32_t a, uint32_t n) {
  if (a == 0) return {0, AS_EXACT};
  if (n <= 1) return {a, AS_EXACT};
  int k = 31;
  while (!(a >> k)) --k;
  uint32_t limit = root_limit(n);
  uint32_t r = 0;
  for (uint64_t bit = uint64_t{1} << (k / n); bit; bit >>= 1) {
    uint64_t c = r | bit;
    if (c > limit) continue;
    uint64_t p = upow(c, n);
    if (p <= a) {
      r = static_cast<uint32_t>(c);
      if (p == a) return {r, AS_EXACT};
    }
  }
  return {r, AS_INEXACT};
}

RationalPair rational_reduce(int32_t n, int32_t d) {
  if (d == 0) return {n > 0 ? 1 : (n < 0 ? -1 : 0), 0};
  if (n == 0) return {0, 1};
  // Negating -2^31 needs 64 bits.
  int64_t nn = n, dd = d;
  if (dd < 0) {
    nn = -nn;
    dd = -dd;
  }
  int64_t g = int_gcd(n, d);
  nn /= g;
  dd /= g;
  if (!fits(nn) || !fits(dd)) return kRationalNA;  // only -2^31 over -1 can get here
  return {static_cast<int32_t>(nn), static_cast<int32_t>(dd)};
}

RationalResult rational_add(RationalPair x, RationalPair y) {
  if (x.den == 0 && y.den == 0) {
    if (x.num == 0 || y.num == 0) return {kRationalNA, AS_EXACT};
    int32_t s = x.num + y.num;
    if (s == 0) return {kRationalNA, AS_EXACT};
    return {{s > 0 ? 1 : -1, 0}, AS_EXACT};
  }
  int64_t p1 = static_cast<int64_t>(x.num) * y.den;
  int64_t p2 = static_cast<int64_t>(y.num) * x.den;
  int64_t dd = static_cast<int64_t>(x.den) * y.den;
  if (fits(p1) && fits(p2) && fits(dd) && fits(p1 + p2))
    return {rational_reduce(static_cast<int32_t>(p1 + p2), static_cast<int32_t>(dd)), AS_EXACT};
  // Second try with the common parts g/h pulled out. For 1/100000 + 1/100000 the product of
  // denominators is too large, but here s = 2 and f = 1/100000, which multiply to 1/50000.
  int32_t g = int_gcd(x.num, y.num);
  int32_t h = int_gcd(x.den, y.den);
  int64_t a = x.num / g, b = y.num / g, c = x.den / h, e = y.den / h;
  int64_t ae = a * e, bc = b * c, ce = c * e;
  if (!(fits(ae) && fits(bc) && fits(ce) && fits(ae + bc))) return {kRationalNA, AS_OVERFLOW};
  RationalPair s = rational_reduce(static_cast<int32_t>(ae + bc), static_cast<int32_t>(ce));
  RationalPair f = rational_reduce(g, h);
  return rational_mul(s, f);
}

RationalResult rational_mul(RationalPair x, RationalPair y) {
  int64_t n = static_cast<int64_t>(x.num) * y.num;
  int64_t d = static_cast<int64_t>(x.den) * y.den;
  if (fits(n) && fits(d))
    return {rational_reduce(static_cast<int32_t>(n), static_cast<int32_t>(d)), AS_EXACT};
  // Cancels crosswise before multiplying: 100000/3 * 99999/100000 overflows directly, but g =
  // 100000 and h = 3 leave 33333/1.
  int32_t g = int_gcd(x.num, y.den);
  int32_t h = int_gcd(x.den, y.num);
  n = static_cast<int64_t>(x.num / g) * (y.num / h);
  d = static_cast<int64_t>(x.den / h) * (y.den / g);
  if (fits(n) && fits(d))
    return {rational_reduce(static_cast<int32_t>(n), static_cast<int32_t>(d)), AS_EXACT};
  return {kRationalNA, AS_OVERFLOW};
}

RationalResult rational_div(RationalPair x, RationalPair y) {
  if (y.num < 0 && (y.num == INT32_MIN || y.den == INT32_MIN)) return {kRationalNA, AS_OVERFLOW};
  RationalPair reciprocal =
      y.num >= 0 ? rational_reduce(y.den, y.num) : rational_reduce(-y.den, -y.num);
  return rational_mul(x, reciprocal);
}

RationalResult rational_root(RationalPair x, int32_t n) {
  if (x.den == 0) {
    if (x.num < 0 && n % 2 == 0) return {kRationalNA, AS_EXACT};
    return {x, AS_EXACT};
  }
  if (x.num < 0 && n % 2 == 0) return {kRationalNA, AS_DOMAIN};
  UintResult rn = uint_root(magnitude(x.num), static_cast<uint32_t>(n));
  UintResult rd = uint_root(magnitude(x.den), static_cast<uint32_t>(n));
  // One inexact part makes the whole root inexact: the square root of 2/9 gives 1/3, with the
  // numerator rounded down.
  ArithStatus st = worst(rn.status, rd.status);
  int32_t num = static_cast<int32_t>(rn.value);
  if (x.num < 0) num = -num;
  return {rational_reduce(num, static_cast<int32_t>(rd.value)), st};
}


RationalResult rational_pow(RationalPair base, RationalPair e) {
  if (e.den == 0) {
    if (e.num == 0 || base.num < 0) return {kRationalNA, AS_EXACT};
    bool above = base.den == 0 ? base.num > 0 : base.num > base.den;
    bool one = base.num == base.den && base.den != 0;
    if (one) return {{1, 1}, AS_EXACT};
    if (e.num < 0) return {above ? RationalPair{0, 1} : RationalPair{1, 0}, AS_EXACT};
    return {above ? RationalPair{1, 0} : RationalPair{0, 1}, AS_EXACT};
  }
  if (e.den == 1) return rational_int_pow(base, e.num);
  RationalResult root = rational_root(base, e.den);
  // Relies on the enum order: overflow and domain errors stop here, while an inexact root goes on
  // and passes its status to the power.
  if (root.status >= AS_OVERFLOW) return {kRationalNA, root.status};
  RationalResult p = rational_int_pow(root.value, e.num);
  if (root.status != AS_EXACT) p.status = root.status;
  return p;
}

}  // namespace tabrix::cas
