#pragma once
// Exact 32-bit integer and rational arithmetic with a status: results marked exact have had every
// product and sum checked, so overflow never wraps silently.
#include <cstdint>

#include "libs/tabrixcas/engine/enode.h"

namespace tabrix::cas {

enum ArithStatus : int32_t { AS_EXACT = 0, AS_INEXACT = 1, AS_OVERFLOW = 2, AS_DOMAIN = 3 };

inline ArithStatus worst(ArithStatus a, ArithStatus b) { return a > b ? a : b; }

struct IntResult {
  int32_t value;
  ArithStatus status;
};
struct UintResult {
  uint32_t value;
  ArithStatus status;
};
struct RationalResult {
  RationalPair value;
  ArithStatus status;
};

IntResult int_add_checked(int32_t a, int32_t b);
IntResult int_mul_checked(int32_t a, int32_t b);
IntResult int_div_checked(int32_t a, int32_t b);
int32_t int_gcd(int32_t a, int32_t b);
RationalPair pair_gcd(RationalPair x, RationalPair y);
UintResult uint_root(uint32_t a, uint32_t n);
RationalPair rational_reduce(int32_t n, int32_t d);
RationalResult rational_add(RationalPair x, RationalPair y);
RationalResult rational_mul(RationalPair x, RationalPair y);
RationalResult rational_div(RationalPair x, RationalPair y);
RationalResult rational_root(RationalPair x, int32_t n);
// x to the power p (integer or rational exponent), as the power rule folds it.
RationalResult rational_pow(RationalPair base, RationalPair exponent);

inline constexpr RationalPair kRationalNA{0, 0};

}  // namespace tabrix::cas
