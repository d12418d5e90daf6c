/*
 * Tests densities and random draws of the multivariate normal, Wishart, inverse Wishart and matrix
 * normal distributions. A scale matrix is turned into its inverse and both factors once, and
 * functions taking different forms must agree on the same reference value. Draws are checked
 * either exactly, by replaying a cloned generator, or by comparing sample means with the
 * theoretical mean. The clone must be taken before the draw, since drawing advances the generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/distributions/matrix_distributions.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/tests/symm_literals.h"
#include "core/matrix/vectors.h"

namespace {

// A parameter in its four forms: itself, its inverse, its factor, the factor of its inverse.
struct Forms {
  SymmMatrix plain, inverse, factor, inverseFactor;
  // The order of the calls matters: the last one factors the inverse that the first one fills in.
  // The matrix s must be positive definite for the factors to exist.
  explicit Forms(const SymmMatrix& s) : plain(s) {
    symm_invert(inverse, s, kDefaultRcondTol);
    symm_cholesky_checked(factor, s, kDefaultRcondTol);
    symm_cholesky_checked(inverseFactor, inverse, kDefaultRcondTol);
  }
};

// The caller owns the generator, and equal seeds give equal sequences.
std::unique_ptr<RndGen> seeded(int seed) {
  std::unique_ptr<RndGen> gen(rndgen_create(kRndMTwister02));
  gen->Seed(seed);
  return gen;
}

class MatrixDistributions : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

// Reference values: scipy.stats multivariate_normal, wishart and invwishart.
TEST_F(MatrixDistributions, DensitiesInEveryFormMatchReferences) {
  const Forms s2(packed(2, {2.0, 0.6, 0.6, 1.5}));
  const Forms s3(packed(3, {2.0, 0.6, 0.1, 0.6, 1.5, -0.3, 0.1, -0.3, 1.0}));
  const SymmMatrix x2 = packed(2, {1.2, 0.3, 0.3, 0.9});
  const SymmMatrix x3 = packed(3, {3, 0.5, 0.2, 0.5, 2, 0.1, 0.2, 0.1, 1.5});
  const DblVector v = vec({0.3, -1.2});

  // The suffix names the form expected: i for the inverse, c for the factor, ic for the factor of
  // the inverse. Passing another form would still fit in size but give a different density.
  const double mvn[] = {dmvnorm_log(v, s2.plain), dmvnorm_log_i(v, s2.inverse), dmvnorm_log_c(v, s2.factor),
                        dmvnorm_log_ic(v, s2.inverseFactor)};
  // By hand: the determinant is 2 * 1.5 - 0.36 = 2.64 and the quadratic form 3.447 / 2.64 =
  // 1.30568, so the log density is -log(2 pi) - log(2.64) / 2 - 1.30568 / 2 = -2.97611.
  for (double d : mvn) EXPECT_NEAR(d, -2.976107434079367, 1e-12);

  struct Case {
    const char* name;
    // The table holds references, so the forms and matrices above must outlive it.
    const Forms& scale;
    const SymmMatrix& x;
    double nu;
    double expected;
    double (*plain)(const SymmMatrix&, const SymmMatrix&, double);
    double (*inverse)(const SymmMatrix&, const SymmMatrix&, double);
    double (*factor)(const SymmMatrix&, const SymmMatrix&, double);
    double (*inverseFactor)(const SymmMatrix&, const SymmMatrix&, double);
  } cases[] = {
      {"wishart 2", s2, x2, 4.5, 0.0014482135328560254, dwish_pdf, dwish_pdf_i, dwish_pdf_c, dwish_pdf_ic},
      {"wishart 3, nu = p", s3, x3, 3, 4.2164588084967874e-05, dwish_pdf, dwish_pdf_i, dwish_pdf_c, dwish_pdf_ic},
      {"inverse wishart 2", s2, x2, 4.5, 0.043005805420462985, diwish_pdf, diwish_pdf_i, diwish_pdf_c, diwish_pdf_ic},
      {"inverse wishart 3", s3, x3, 5, 1.7454971445216395e-07, diwish_pdf, diwish_pdf_i, diwish_pdf_c, diwish_pdf_ic},
  };
  for (const Case& c : cases) {
    // Expected values run from 4e-2 down to 2e-7, so the tolerance is scaled to keep the small
    // ones as strictly tested as the large.
    const double rel = 1e-11 * c.expected;
    EXPECT_NEAR(c.plain(c.x, c.scale.plain, c.nu), c.expected, rel) << c.name;
    EXPECT_NEAR(c.inverse(c.x, c.scale.inverse, c.nu), c.expected, rel) << c.name;
    EXPECT_NEAR(c.factor(c.x, c.scale.factor, c.nu), c.expected, rel) << c.name;
    EXPECT_NEAR(c.inverseFactor(c.x, c.scale.inverseFactor, c.nu), c.expected, rel) << c.name;
    EXPECT_EQ(ErrorCode(), 0) << c.name;
  }
}

TEST_F(MatrixDistributions, StandardNormalAtOrigin) {
  // With an identity covariance the log density at the mean is -(p / 2) log(2 pi), which for p = 2
  // is -log(2 pi).
  EXPECT_NEAR(dmvnorm_log(vec({0, 0}), packed(2, {1, 0, 0, 1})), -std::log(2 * std::numbers::pi), 1e-15);
}

TEST_F(MatrixDistributions, ArgumentErrors) {
  const SymmMatrix i2 = packed(2, {1, 0, 0, 1});
  const SymmMatrix i3 = packed(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  struct Case {
    const char* name;
    // Wrapping each call lets functions with different signatures share one table; the lambdas
    // refer to i2 and i3 above.
    std::function<double()> call;
    int code;
    const char* message;
  } cases[] = {
      {"normal: length 3, order 2", [&] { return dmvnorm_log(vec({1, 2, 3}), i2); }, 127, ""},
      {"wishart: orders differ", [&] { return dwish_pdf(i3, i2, 5); }, 127, ""},
      {"wishart: nu = p - 1", [&] { return dwish_pdf(i2, i2, 1); }, 998,
       "Wishart degrees-of-freedom must be greater than the number of matrix rows/columns minus one."},
      {"inverse wishart: nu = p - 1", [&] { return diwish_pdf_c(i2, i2, 1); }, 998,
       "Inverse Wishart degrees-of-freedom must be greater than the number of matrix rows/columns minus one."},
  };
  for (const Case& c : cases) {
    // Each row starts clear, so the code compared below comes from its own call.
    ClearError();
    EXPECT_TRUE(std::isnan(c.call())) << c.name;
    EXPECT_EQ(ErrorCode(), c.code) << c.name;
    if (*c.message) EXPECT_EQ(ErrorMessage().str(), c.message) << c.name;
  }
  ClearError();
  // For order 2 the bound is nu > 1: nu = 1 was refused above, and nu = 2 must pass.
  EXPECT_FALSE(std::isnan(dwish_pdf(i2, i2, 2)));  // nu = p is defined
}

TEST_F(MatrixDistributions, InverseWishartDrawsReportTheWishartMessage) {
  auto gen = seeded(7);
  SymmMatrix x;
  const SymmMatrix i3 = packed(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Order 3 with nu = 2 is exactly p - 1 and is refused. The draw reports the Wishart text, unlike
  // the inverse Wishart density, whose message names the inverse. The identity is its own inverse
  // factor, so i3 is a valid argument.
  EXPECT_FALSE(riwishic_draw(x, i3, 2, *gen));
  EXPECT_EQ(ErrorCode(), 998);
  EXPECT_EQ(ErrorMessage().str(),
            "Wishart degrees-of-freedom must be greater than the number of matrix rows/columns minus one.");
}

TEST_F(MatrixDistributions, OneByOneWishartIsScaledChiSquare) {
  auto gen = seeded(11);
  // The copy is taken before the draw, so it still holds the uniform that the draw will use.
  std::unique_ptr<RndGen> twin(gen->Clone());
  SymmMatrix w;
  ASSERT_TRUE(rwish_draw(w, packed(1, {3.0}), 6.5, *gen));
  // At order 1 a Wishart variable is the scale times a chi-square variable. The draw inverts a
  // single uniform, and nu need not be whole.
  EXPECT_NEAR(w(0, 0), 3.0 * chisq_quantile(twin->Uniform(), 6.5), 1e-12);
}

TEST_F(MatrixDistributions, DrawsHaveTheirDistributionsMoments) {
  // Sample means over many draws against E[x x'] = Sigma, E[W] = nu S, E[X] = Psi / (nu - p - 1).
  const SymmMatrix s = packed(2, {2.0, 0.6, 0.6, 1.5});
  const Forms f(s);
  const int draws = 20000;
  struct Case {
    const char* name;
    std::function<bool(SymmMatrix&, RndGen&)> draw;
    // For the inverse Wishart rows nu = 8 and p = 2, so the mean is Psi / (8 - 2 - 1), a fifth of
    // s.
    double scale;  // expected mean = scale * s
  } cases[] = {
      {"wishart c", [&](SymmMatrix& w, RndGen& g) { return wishart_draw_c(w, f.factor, 5, g); }, 5},
      {"wishart i", [&](SymmMatrix& w, RndGen& g) { return rwishi_draw(w, f.inverse, 5, g); }, 5},
      {"inverse wishart", [&](SymmMatrix& x, RndGen& g) { return riwish_draw(x, s, 8, g); }, 1.0 / 5},
      {"inverse wishart i", [&](SymmMatrix& x, RndGen& g) { return riwishi_draw(x, f.inverse, 8, g); }, 1.0 / 5},
      {"inverse wishart ic", [&](SymmMatrix& x, RndGen& g) { return riwishic_draw(x, f.inverseFactor, 8, g); },
       1.0 / 5},
      {"normal outer product",
       [&](SymmMatrix& m, RndGen& g) {
         // The mean of x x' equals the covariance for a zero-mean normal, so single vectors can be
         // tested through the same matrix table.
         DblVector x(2);
         if (!rmvnorm_draw(x, s, g)) return false;
         m = packed(2, {x[0] * x[0], x[0] * x[1], x[0] * x[1], x[1] * x[1]});
         return true;
       },
       1},
      {"normal outer product, precision",
       [&](SymmMatrix& m, RndGen& g) {
         DblVector x(2);
         if (!rmvnormi_draw(x, f.inverse, g)) return false;
         m = packed(2, {x[0] * x[0], x[0] * x[1], x[0] * x[1], x[1] * x[1]});
         return true;
       },
       1},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh generator with the same seed, so adding or moving rows leaves the
    // others' results unchanged.
    auto gen = seeded(12345);
    // Only the three distinct entries of the symmetric 2 by 2 matrix are summed.
    double sum[3] = {0, 0, 0};
    for (int k = 0; k < draws; ++k) {
      SymmMatrix d;
      ASSERT_TRUE(c.draw(d, *gen)) << c.name;
      sum[0] += d(0, 0);
      sum[1] += d(1, 0);
      sum[2] += d(1, 1);
    }
    const double expected[3] = {c.scale * s(0, 0), c.scale * s(1, 0), c.scale * s(1, 1)};
    // The 2.0 is the largest entry of s. For the first row the tolerance is 0.04 * 5 * 2 = 0.4
    // around a mean of 10. The variance of that entry is 2 * 5 * 2^2 = 40, so the standard error
    // is about 0.045 and the margin about nine of them.
    for (int e = 0; e < 3; ++e) EXPECT_NEAR(sum[e] / draws, expected[e], 0.04 * c.scale * 2.0) << c.name << " " << e;
  }
}

TEST_F(MatrixDistributions, MatrixNormalScalesNormalDraws) {
  auto gen = seeded(3);
  std::unique_ptr<RndGen> twin(gen->Clone());
  DblVector out;
  // Lr = 2 I (order 2), Lc = 3 I (order 3): out = 6 Z, Z drawn by columns.
  ASSERT_TRUE(matnorm_draw(out, packed(3, {3, 0, 0, 0, 3, 0, 0, 0, 3}), packed(2, {2, 0, 0, 2}), *gen));
  // The count must be right before the loop reads six elements.
  ASSERT_EQ(out.count, 6);
  // Both factors are multiples of the identity, so element i depends only on the i-th normal, and
  // a change in the order of drawing would show.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], 6.0 * rndgen_normal(*twin), 1e-14);
}

}  // namespace
