#include "estimation/engine/derivative_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/base/error_state.h"
#include "data/series/series.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"

namespace {

class DerivativeViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(8);
    for (int i = 0; i < 8; ++i) {
      x.push_back(1 + 0.5 * i);
      y.push_back(1 + 2 * std::pow(x.back(), 1.5) + 0.1 * std::sin(i));
    }
    Add("X", x);
    Add("Y", y);
  }
  void TearDown() override { ClearError(); }
  void Add(const char* name, const std::vector<double>& v) {
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < v.size(); ++i) s->SetValue(static_cast<int>(i), v[i]);
    s->SetName(name, false);
    page.AddObject(std::move(s));
  }
  double Ssr(const std::vector<double>& c) const {
    double s = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      const double e = y[i] - (c[0] + c[1] * std::pow(x[i], c[2]));
      s += e * e;
    }
    return s;
  }
  workfile page;
  std::vector<double> x, y;
};

// At a point away from the optimum the gradient sums are the gradient of the sum of squares
// (against central differences of it) and the derivative series those of the residual.
TEST_F(DerivativeViewsTest, GradientsAndDerivativesAtCurrentValues) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {0.5, 1.5, 1.2};
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  ASSERT_EQ(data.coefNames.size(), 3u);
  EXPECT_EQ(data.coefNames[2], "C(3)");
  EXPECT_FALSE(data.anyNumeric);
  EXPECT_EQ(data.derivativeTexts[0], "-1");
  for (int j = 0; j < 3; ++j) {
    std::vector<double> up = request.coefValues, down = request.coefValues;
    const double h = 1e-6;
    up[static_cast<size_t>(j)] += h;
    down[static_cast<size_t>(j)] -= h;
    const double numeric = (Ssr(up) - Ssr(down)) / (2 * h);
    EXPECT_NEAR(data.gradientSums[static_cast<size_t>(j)], numeric, 1e-5 * std::max(1.0, std::fabs(numeric)));
  }
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_DOUBLE_EQ(data.derivatives[0][i], -1);
    EXPECT_NEAR(data.derivatives[1][i], -std::pow(x[i], 1.2), 1e-12);
  }
  std::unique_ptr<DenseTable> spec = DerivativeSpecTable(data, "eq1", "Least Squares");
  ASSERT_TRUE(spec);
  std::unique_ptr<DenseTable> grads = GradientSummaryTable(data, "", "Least Squares", "y = c(1) + c(2)*x^c(3)", false);
  ASSERT_TRUE(grads);
}

TEST_F(DerivativeViewsTest, DerivativeSeriesAreNamedAndFilled) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {0.5, 1.5, 1.2};
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  std::vector<std::string> made;
  ASSERT_TRUE(MakeDerivativeSeries(page, data, false, "d1", made));
  EXPECT_EQ(made, (std::vector<std::string>{"D1", "DERIV01", "DERIV02"}));
  auto* d2 = dynamic_cast<series*>(page.FindObject(vstring("DERIV01"), 0, false));
  ASSERT_TRUE(d2);
  EXPECT_NEAR(d2->Values()[3], -std::pow(x[3], 1.2), 1e-12);
  ASSERT_TRUE(MakeDerivativeSeries(page, data, true, "", made));
  EXPECT_EQ(made.front(), "GRAD01");
  EXPECT_FALSE(MakeDerivativeSeries(page, data, true, "a b c d", made));
  EXPECT_EQ(ErrorCode(), 1353);
  ClearError();
}

// At the estimates the gradient and the Newton step vanish.
TEST_F(DerivativeViewsTest, GradientsVanishAtTheEstimates) {
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.coefValues = {1, 1, 1};
  request.options = {"c=1e-10"};
  class Sink : public EqEstimatesSink {
    void Clear() override {}
    void SetCoefficients(const DblVector&, const vstring&) override {}
    void SetCovariance(const SymmMatrix&) override {}
    void SetSummaryStat(int, double) override {}
    void AddNote(const vstring&) override {}
  } sink;
  NlsResult result;
  ASSERT_TRUE(EstimateNLS(page, request, sink, &result));
  request.coefValues = result.coefVector;
  NlsDerivativeData data;
  ASSERT_TRUE(ComputeNlsDerivativeData(page, request, data));
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(data.gradientSums[static_cast<size_t>(j)], 0, 1e-7);
    EXPECT_NEAR(data.weightedGradient[static_cast<size_t>(j)], 0, 1e-7);
  }
}

}  // namespace
