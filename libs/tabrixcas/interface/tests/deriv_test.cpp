// Symbolic derivatives against central differences at random points, the derivative rules'
// edge cases, lists of derivatives and Taylor polynomials against known series.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"
#include "libs/tabrixcas/interface/tests/numeric_eval.h"

namespace tabrix::cas::testing {
namespace {

class DerivTest : public ::testing::Test {
 protected:
  // Returns printed text, because eval_text computes from a string and a map of values; the
  // handles are freed on return.
  std::string derivative(const std::string& f, const std::string& var) {
    Handle e(cas.parse(f));
    Handle v(cas.parse(var));
    Handle d(mathexpr_deriv(e, v));
    return text_of(d);
  }
  CasSession cas;
};

TEST_F(DerivTest, MatchesCentralDifferencesAtRandomPoints) {
  const char* functions[] = {
      "x^2*y + 3*x",         "x^x",                  "2^x*y",
      "log(x*y) + exp(2*x)", "@sin(x^2)*@cos(y)",    "@tan(x) - @atan(x*y)",
      "@sqrt(x + y^2)",      "(x + 1)/(x - y - 3)",  "@sinh(x)*@cosh(y) + @tanh(x)",
      "@asin(x/3) + @acos(x/4)", "exp(x)^y",         "log(exp(x*y))",
      "@cnorm(x*y)",         "@abs(x - 5)",          "x*y*exp(-x)/(1 + x^2)",
      "@log10(x)",           "(x^2 + y)^3",          "@cnorm(x)*@recode(x >= 0, x^2, -x)"};
  // The fixed seed repeats the same sequence of points. The ranges keep the functions smooth: x
  // and y are positive for the logs, x/3 stays inside the domain of @asin, x stays below the pole
  // of @tan near 1.57 and the kink of @abs(x - 5), and x - y - 3 is at most -1.8.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> px(0.2, 1.5), py(0.3, 1.7);
  for (const char* f : functions) {
    std::string df = derivative(f, "x");
    // A remaining @deriv would mean the derivative wasn't worked out, so the comparison stops
    // before its text is evaluated.
    ASSERT_EQ(df.find("@deriv"), std::string::npos) << f << " -> " << df;
    // Printed without simplification, so the reference values don't rest on the evaluation that
    // produced the derivative.
    std::string ftext = cas.reprint(f);
    for (int k = 0; k < 5; ++k) {
      double x = px(gen), y = py(gen), h = 1e-5;
      std::map<std::string, double> at{{"x", x}, {"y", y}};
      std::map<std::string, double> up{{"x", x + h}, {"y", y}}, down{{"x", x - h}, {"y", y}};
      // The central difference cancels the first-order error term, leaving an error of order h^2,
      // about 1e-10 for h = 1e-5.
      double numeric = (eval_text(ftext, up) - eval_text(ftext, down)) / (2 * h);
      double symbolic = eval_text(df, at);
      // The tolerance grows with the slope: near x = 1.5 the derivative of @tan is about 200,
      // which allows about 0.002, while near zero it stays about 1e-5.
      EXPECT_NEAR(symbolic, numeric, 1e-5 * (1 + std::fabs(numeric))) << f << " -> " << df;
    }
  }
}

TEST_F(DerivTest, SecondDerivativesMatchDifferences) {
  const char* functions[] = {"x^3*y^2", "@sin(x*y)", "exp(x)*log(y)"};
  for (const char* f : functions) {
    Handle e(cas.parse(f));
    Handle x(cas.parse("x")), y(cas.parse("y"));
    Handle dxy(mathexpr_deriv2(e, x, y));
    std::string text = text_of(dxy);
    std::string ftext = cas.reprint(f);
    // The step is larger than in the first-derivative test because the difference is divided by
    // 4*h*h, here 4e-8, which would magnify rounding errors for a smaller h.
    double px = 0.7, py = 1.3, h = 1e-4;
    auto F = [&](double a, double b) { return eval_text(ftext, {{"x", a}, {"y", b}}); };
    // The four corner values cancel everything but the mixed term, which gives the derivative by x
    // and y at the centre.
    double numeric = (F(px + h, py + h) - F(px + h, py - h) - F(px - h, py + h) +
                      F(px - h, py - h)) / (4 * h * h);
    EXPECT_NEAR(eval_text(text, {{"x", px}, {"y", py}}), numeric, 1e-5 * (1 + std::fabs(numeric)))
        << f << " -> " << text;
  }
}

TEST_F(DerivTest, RuleEdgeCases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"@deriv(x^2, x)", "2*x"},
      {"@deriv(3, x)", "0"},
      {"@deriv(y, x)", "0"},
      {"@deriv(x, x)", "1"},
      {"@deriv(x*y*z, x)", "y*z"},
      {"@deriv(2^x, x)", "2^x*log(2)"},
      {"@deriv(@floor(x), x)", "@floor[1](x)"},
      {"@HasUnknownDerivs(@deriv(@floor(x), x))", "TRUE"},
      {"@HasUnknownDerivs(@deriv(@sin(x), x))", "FALSE"},
      {"@deriv(log(x), x)", "1/x"},
      {"@deriv(x^2*y, {x, y})", "{2*x*y,x^2}"},
      {"@deriv(x^2*y, {x, q, 2})", "{2*x*y,0,0}"},
      {"@deriv({x^2, y*x}, x)", "{2*x,y}"},
      {"@deriv(d(x), x)", "1"},
      {"@deriv(x(-1), x)", "0"},
      {"@deriv(@movsum(x, 3), x(-1))", "1"},
      {"@derivx(x^3, x, 2)", "{x^3,3*x^2,6*x}"},
      {"@derivx(x^3, x, -1)", "{}"},
      {"@deriv(@floor(x), x, x)", "@floor[2](x)"},
      {"@taylor(x, x, 0, y)", "@taylor(x,x,0,y)"},
  };
  // The cases fix some less obvious rules. x(-1) counts as a different variable from x, so its
  // derivative by x is 0. A list of variables gives one derivative for each, and the number 2 in
  // it gives 0. @floor has no known derivative and becomes @floor[1]. A negative order gives an
  // empty list, and a Taylor order that isn't a number leaves the call as it stands.
  for (const Case& c : cases) EXPECT_EQ(cas.simplify(c.in), c.out) << c.in;
}

TEST_F(DerivTest, SeveralVariablesDifferentiateLeftToRight) {
  EXPECT_EQ(cas.simplify("@deriv(x^2*y^3, x, y)"), cas.simplify("@deriv(@deriv(x^2*y^3, x), y)"));
  // By x first gives 2*x*y^3, and then by y 6*x*y^2.
  EXPECT_EQ(cas.simplify("@deriv(x^2*y^3, x, y)"), "6*x*y^2");
}

TEST_F(DerivTest, ChainRuleOverSeveralArgumentsRaisesOrders) {
  // Each argument that contains x adds a term: the first has the inner derivative 1, the second
  // 2*x. The last argument of @gammaincder tells which one was differentiated.
  EXPECT_EQ(cas.simplify("@deriv(@gammainc(x, x^2), x)"),
            "@gammaincder(x,x^2,1)+2*x*@gammaincder(x,x^2,2)");
}

// Sum over k of c_k (x - x0)^k with the known coefficients of each series.
TEST_F(DerivTest, TaylorPolynomialsMatchKnownSeries) {
  struct Case {
    const char* f;
    double x0;
    int order;
    // A plain function pointer is enough because the lambdas below capture nothing.
    double (*series)(double x, int order);
  } cases[] = {
      {"exp(x)", 0, 6, [](double x, int n) {
         double s = 0, t = 1;
         // The comma runs ++k before the division, so t is first multiplied by x/1 and never
         // divided by zero. It goes 1, x, x^2/2, x^3/6.
         for (int k = 0; k <= n; ++k, t *= x / k) s += t;
         return s;
       }},
      {"log(1 + x)", 0, 5, [](double x, int n) {
         double s = 0;
         // Starts at 1 because log(1) is 0; odd powers are added and even ones subtracted.
         for (int k = 1; k <= n; ++k) s += (k % 2 ? 1 : -1) * std::pow(x, k) / k;
         return s;
       }},
      {"@sin(x)", 0, 7, [](double x, int) { return x - std::pow(x, 3) / 6 + std::pow(x, 5) / 120 -
                                                   std::pow(x, 7) / 5040; }},
      {"1/(1 - x)", 0, 4, [](double x, int n) {
         double s = 0;
         for (int k = 0; k <= n; ++k) s += std::pow(x, k);
         return s;
       }},
      {"x^2", 1, 5, [](double x, int) { return x * x; }},
  };
  for (const Case& c : cases) {
    Handle f(cas.parse(c.f));
    Handle x(cas.parse("x"));
    // std::to_string writes 1 as "1.000000", which is then parsed as the expansion point.
    Handle x0(cas.parse(std::to_string(c.x0)));
    Handle t(mathexpr_taylor(f, x, x0, c.order));
    std::string text = text_of(t);
    for (double at : {-0.3, 0.1, 0.45}) {
      // Both sides are polynomials of the same order, so the truncation error of the series plays
      // no part and the tolerance only has to cover rounding.
      EXPECT_NEAR(eval_text(text, {{"x", at}}), c.series(at, c.order), 1e-12) << c.f << " -> " << text;
    }
  }
}

TEST_F(DerivTest, TaylorStopsAtAZeroDerivative) {
  Handle f(cas.parse("x^2"));
  Handle x(cas.parse("x"));
  Handle one(cas.parse("1"));
  Handle t(mathexpr_taylor(f, x, one, 5));
  // Around 1 the value and the first two derivatives of x^2 are 1, 2 and 2, and the third is 0.
  // The sum therefore ends after three terms although order 5 was asked for.
  EXPECT_EQ(text_of(t), "1/@fact(0)+2*(-1+x)/@fact(1)+2*(-1+x)^2/@fact(2)");
}

}  // namespace
}  // namespace tabrix::cas::testing
