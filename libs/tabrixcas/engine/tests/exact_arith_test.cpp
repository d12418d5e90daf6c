/*
 * Pins down the checked integer and rational arithmetic, where each operation returns a value
 * together with a status telling exact, inexact, overflow and domain results apart. Rationals are
 * kept in lowest terms with the sign in the numerator, and a zero denominator stands for NA or an
 * infinity. Fixed cases cover the edges of the 32-bit range and the special values; a random run
 * then compares sums and products with 64-bit arithmetic.
 */
#include "libs/tabrixcas/engine/exact_arith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace tabrix::cas {
namespace {

TEST(ExactArithTest, IntegerOperationsReportTheirStatus) {
  EXPECT_EQ(int_add_checked(2147483647, 1).status, AS_OVERFLOW);
  EXPECT_EQ(int_add_checked(-5, 3).value, -2);
  EXPECT_EQ(int_mul_checked(65536, 65536).status, AS_OVERFLOW);
  // The product is -2147441940, which just fits in 32 bits, while 65536 * 65536 = 2^32 does not.
  EXPECT_EQ(int_mul_checked(-46341, 46340).status, AS_EXACT);
  IntResult d = int_div_checked(7, 2);
  EXPECT_EQ(d.value, 3);
  EXPECT_EQ(d.status, AS_INEXACT);
  d = int_div_checked(-7, 0);
  // Division by zero saturates towards the sign of the numerator: -7/0 gives INT32_MIN, 5/0 gives
  // INT32_MAX and 0/0 gives 0.
  EXPECT_EQ(d.value, INT32_MIN);
  EXPECT_EQ(d.status, AS_DOMAIN);
  EXPECT_EQ(int_div_checked(0, 0).value, 0);
  EXPECT_EQ(int_div_checked(5, 0).value, INT32_MAX);
}

TEST(ExactArithTest, GcdFollowsItsSignConventions) {
  // With a zero first operand the second comes back with its sign, so a caller cannot count on a
  // positive result. Two zeros give 1, which can still be divided by.
  EXPECT_EQ(int_gcd(0, -4), -4);
  EXPECT_EQ(int_gcd(-4, 0), 4);
  EXPECT_EQ(int_gcd(0, 0), 1);
  EXPECT_EQ(int_gcd(-12, 18), 6);
}

// The root is rounded down and is exact only when its n-th power gives back a. For 4294967295,
// 65535^2 = 4294836225 fits and 65536^2 does not; its 32nd root is 1 because 2^32 is one too
// large.
TEST(ExactArithTest, IntegerRoots) {
  struct Case {
    uint32_t a, n, root;
    ArithStatus status;
  } cases[] = {{27, 3, 3, AS_EXACT},           {28, 3, 3, AS_INEXACT},
               {4294967295u, 2, 65535, AS_INEXACT}, {0, 5, 0, AS_EXACT},
               {1u << 31, 31, 2, AS_EXACT},    {1024, 10, 2, AS_EXACT},
               {4294967295u, 32, 1, AS_INEXACT}, {81, 4, 3, AS_EXACT}};
  for (const Case& c : cases) {
    UintResult r = uint_root(c.a, c.n);
    EXPECT_EQ(r.value, c.root) << c.a << " " << c.n;
    EXPECT_EQ(r.status, c.status) << c.a << " " << c.n;
  }
}

TEST(ExactArithTest, RationalSumsProductsAndQuotients) {
  RationalResult r = rational_add({1, 2}, {1, 3});
  EXPECT_EQ(r.value, (RationalPair{5, 6}));
  EXPECT_EQ(r.status, AS_EXACT);
  r = rational_add({1, 65536}, {1, 65537});
  // The denominators are coprime, so the sum needs 65536 * 65537 = 4295032832, beyond 32 bits even
  // in lowest terms.
  EXPECT_EQ(r.status, AS_OVERFLOW);
  // Infinities of opposite sign cancel to NA, while an infinity plus a finite value stays
  // infinite.
  EXPECT_EQ(rational_add({1, 0}, {-1, 0}).value, kRationalNA);
  EXPECT_EQ(rational_add({1, 0}, {2, 3}).value, (RationalPair{1, 0}));
  EXPECT_EQ(rational_div({1, 2}, {-3, 4}).value, (RationalPair{-2, 3}));
  EXPECT_EQ(rational_div({1, 2}, {0, 1}).value, (RationalPair{1, 0}));
  EXPECT_EQ(rational_mul({2, 3}, {3, 4}).value, (RationalPair{1, 2}));
  // Reduction moves the sign to the numerator, so 6/-4 becomes -3/2. Any nonzero value over 0
  // shrinks to 1/0 or -1/0, and zero is stored as 0/1.
  EXPECT_EQ(rational_reduce(6, -4), (RationalPair{-3, 2}));
  EXPECT_EQ(rational_reduce(-5, 0), (RationalPair{-1, 0}));
  EXPECT_EQ(rational_reduce(0, -7), (RationalPair{0, 1}));
}

TEST(ExactArithTest, LargeOperandsTakeTheReducingPath) {
  // (2^30/3) + (2^30/3) = 2^31/3 overflows; (2^30/7)*(7/2^30) = 1 needs cross reduction.
  EXPECT_EQ(rational_add({1 << 30, 3}, {1 << 30, 3}).status, AS_OVERFLOW);
  RationalResult r = rational_mul({1 << 30, 7}, {7, 1 << 30});
  EXPECT_EQ(r.value, (RationalPair{1, 1}));
  EXPECT_EQ(r.status, AS_EXACT);
  // 1/(2*3*5*7*11*13*17) twice: denominators share the factor, the sum reduces.
  r = rational_add({1, 510510 * 3}, {1, 510510 * 3});
  // 510510 * 3 = 1531530, and 2/1531530 halves to 1/765765.
  EXPECT_EQ(r.value, (RationalPair{1, 765765}));
}

TEST(ExactArithTest, RationalRoots) {
  RationalResult r = rational_root({9, 4}, 2);
  EXPECT_EQ(r.value, (RationalPair{3, 2}));
  EXPECT_EQ(r.status, AS_EXACT);
  // An odd root of a negative value exists and keeps the sign; an even one is a domain error with
  // value NA. Minus infinity follows the same split.
  EXPECT_EQ(rational_root({-8, 1}, 3).value, (RationalPair{-2, 1}));
  r = rational_root({-4, 1}, 2);
  EXPECT_EQ(r.value, kRationalNA);
  EXPECT_EQ(r.status, AS_DOMAIN);
  EXPECT_EQ(rational_root({-1, 0}, 2).value, kRationalNA);
  EXPECT_EQ(rational_root({-1, 0}, 3).value, (RationalPair{-1, 0}));
}

TEST(ExactArithTest, PowersOfRationals) {
  EXPECT_EQ(rational_pow({2, 1}, {10, 1}).value, (RationalPair{1024, 1}));
  EXPECT_EQ(rational_pow({2, 1}, {-1, 1}).value, (RationalPair{1, 2}));
  EXPECT_EQ(rational_pow({-2, 3}, {3, 1}).value, (RationalPair{-8, 27}));
  EXPECT_EQ(rational_pow({4, 1}, {1, 2}).value, (RationalPair{2, 1}));
  EXPECT_EQ(rational_pow({2, 1}, {1, 2}).status, AS_INEXACT);
  EXPECT_EQ(rational_pow({2, 1}, {40, 1}).status, AS_OVERFLOW);
  // The cube root of 8/27 is 2/3, its square is 4/9, and the negative exponent turns that into
  // 9/4.
  EXPECT_EQ(rational_pow({8, 27}, {-2, 3}).value, (RationalPair{9, 4}));
  EXPECT_EQ(rational_pow({0, 1}, {-1, 1}).value, (RationalPair{1, 0}));
  // A base above 1 raised to minus infinity goes to 0, while a base between 0 and 1 goes to plus
  // infinity.
  EXPECT_EQ(rational_pow({3, 1}, {-1, 0}).value, (RationalPair{0, 1}));
  EXPECT_EQ(rational_pow({1, 3}, {-1, 0}).value, (RationalPair{1, 0}));
  EXPECT_EQ(rational_pow({-1, 0}, {3, 1}).value, (RationalPair{-1, 0}));
}

// Results marked exact agree with the closed form computed in 64-bit arithmetic.
TEST(ExactArithTest, RandomSumsAndProductsMatchWideArithmetic) {
  // The fixed seed makes a failing case repeat on the next run.
  std::mt19937 gen(7);
  // Cross products reach 10^10, which is past 32 bits, so overflow occurs in the run, yet far
  // below the 64-bit limit, so the reference values stay right.
  std::uniform_int_distribution<int32_t> num(-100000, 100000), den(1, 100000);
  for (int i = 0; i < 2000; ++i) {
    RationalPair x{num(gen), den(gen)}, y{num(gen), den(gen)};
    x = rational_reduce(x.num, x.den);
    y = rational_reduce(y.num, y.den);
    int64_t n = int64_t{x.num} * y.den + int64_t{y.num} * x.den;
    int64_t d = int64_t{x.den} * y.den;
    // std::gcd is never negative and d is positive, so dividing by g keeps the sign in the
    // numerator. For n = 0 it returns d, giving 0/1.
    int64_t g = std::gcd(n, d);
    RationalResult r = rational_add(x, y);
    if (r.status == AS_EXACT) {
      EXPECT_EQ(int64_t{r.value.num}, n / g);
      EXPECT_EQ(int64_t{r.value.den}, d / g);
    } else {
      // Overflow may be reported while the reduced sum would fit (the fold then goes on in
      // doubles), but never the other way round.
      EXPECT_EQ(r.status, AS_OVERFLOW);
      auto wide = [](int64_t v) { return v > INT32_MAX || v < INT32_MIN; };
      // Overflow is accepted only if the common denominator, the unreduced sum or one of the two
      // cross products really leaves the 32-bit range.
      EXPECT_TRUE(wide(d) || wide(n) || wide(int64_t{x.num} * y.den) || wide(int64_t{y.num} * x.den));
    }
    int64_t pn = int64_t{x.num} * y.num, pd = int64_t{x.den} * y.den;
    int64_t pg = std::gcd(pn, pd);
    RationalResult p = rational_mul(x, y);
    if (p.status == AS_EXACT) {
      EXPECT_EQ(int64_t{p.value.num}, pn / pg);
      EXPECT_EQ(int64_t{p.value.den}, pd / pg);
    }
  }
}

}  // namespace
}  // namespace tabrix::cas
