/*
 * Runs EqHandler on small regressions whose results are worked out by hand or with numpy. Each
 * test adds series to a page, parses a list specification, sets up the sample and weights, and
 * then estimates; the steps must come in that order because each uses what the one before
 * prepared. Estimates reach the test through the sink, residuals through the page's residual
 * series, and failures through the shared error code.
 */
#include "estimation/engine/eq_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/page.h"
#include "estimation/engine/summary_stat_ids.h"

namespace {

// Sink that copies what the handler reports so a test can read it afterwards. Clear empties
// coefficients, statistics and notes; labels and covOrder keep the values last set.
class RecordingEstimates : public EqEstimatesSink {
public:
  void Clear() override {
    coefs.clear();
    stats.clear();
    notes.clear();
  }
  void SetCoefficients(const DblVector& values, const vstring& text) override {
    // Copied element by element into an owned vector, so the recorded values do not depend on how
    // long the caller's array lives.
    coefs.assign(values.data, values.data + values.count);
    labels = text.str();
  }
  void SetCovariance(const SymmMatrix& cov) override { covOrder = cov.order; }
  void SetSummaryStat(int id, double value) override { stats[id] = value; }
  void AddNote(const vstring& text) override { notes.push_back(text.str()); }
  std::vector<double> coefs;
  std::string labels;
  int covOrder = 0;
  std::map<int, double> stats;
  std::vector<std::string> notes;
};

class EqHandlerTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // The first series added fixes the length of the page. The returned pointer is borrowed: the
  // page owns the series.
  series* AddSeries(const char* name, const std::vector<double>& values) {
    if (page.ObsCount() == 0) page.InitializeUndated(static_cast<int>(values.size()));
    auto s = std::make_unique<series>(page);
    for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
    s->SetName(name, false);
    series* raw = s.get();
    page.AddObject(std::move(s));
    return raw;
  }
  workfile page;
  RecordingEstimates estimates;
};

// The hand-worked regression of y = (6, 5, 7, 10) on a constant and x = (1, 2, 3, 4).
TEST_F(EqHandlerTest, ListSpecificationStoresEstimatesAndResiduals) {
  AddSeries("Y", {6, 5, 7, 10});
  AddSeries("X", {1, 2, 3, 4});
  EqHandler h(page, estimates);
  ASSERT_TRUE(h.ParseListSpec("y c x"));
  ASSERT_TRUE(h.SetupSampleAndWeights(""));
  EXPECT_EQ(h.CoefCount(), 2);
  EXPECT_EQ(h.FindUnmappedCoef(), 0);
  ASSERT_TRUE(h.EstimateLinear());
  ASSERT_EQ(estimates.coefs.size(), 2u);
  // By hand: the means are 2.5 and 7, the cross products sum to 7 and the squares of x to 5, so
  // the slope is 7/5 = 1.4 and the intercept 7 - 1.4*2.5 = 3.5.
  EXPECT_NEAR(estimates.coefs[0], 3.5, 1e-12);
  EXPECT_NEAR(estimates.coefs[1], 1.4, 1e-12);
  EXPECT_EQ(estimates.labels, "C X ");
  EXPECT_EQ(estimates.covOrder, 2);
  // The squared residuals sum to 4.2 and the total squares to 14, so R-squared is 1 - 0.3 = 0.7.
  // The root mean squared error divides by the four observations, not by the two degrees of
  // freedom.
  EXPECT_NEAR(estimates.stats.at(kStatRSquared), 0.7, 1e-12);
  EXPECT_NEAR(estimates.stats.at(kStatRootMSE), std::sqrt(4.2 / 4), 1e-12);
  // Statistics that do not apply are left out altogether, not stored as zero or NA.
  EXPECT_EQ(estimates.stats.count(kStatWeightedMeanDependent), 0u);
  EXPECT_EQ(estimates.stats.count(kStatJStatistic), 0u);
  const double resid[4] = {1.1, -1.3, -0.7, 0.9};
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(page.ResidSeries()->Value(t), resid[t], 1e-12);
}

TEST_F(EqHandlerTest, InterceptPositionFollowsTheList) {
  AddSeries("Y", {6, 5, 7, 10});
  AddSeries("X", {1, 2, 3, 4});
  struct Row {
    const char* spec;
    int position;
  };
  // Positions count from 0 among the regressors, leaving out the dependent variable; -1 means the
  // list has no intercept.
  for (const Row& row : {Row{"y x c", 1}, Row{"y x", -1}, Row{"y c x", 0}}) {
    EqHandler h(page, estimates);
    ASSERT_TRUE(h.ParseListSpec(row.spec));
    EXPECT_EQ(h.FindUnmappedCoef(), row.position) << row.spec;
  }
}

// A missing regressor value at observation 3 leaves a gap in the sample; the values are those
// of the gapped-sample case computed with numpy.
TEST_F(EqHandlerTest, MissingValueLeavesTheSampleWithAGap) {
  AddSeries("Y", {2.0, 4.5, 3.9, 8.0, 7.2, 9.9, 11.5});
  AddSeries("X", {1, 2, 3, dNA, 5, 6, 7});
  EqHandler h(page, estimates);
  ASSERT_TRUE(h.ParseListSpec("y c x"));
  ASSERT_TRUE(h.SetupSampleAndWeights(""));
  EXPECT_EQ(h.Observations(), 6);
  ASSERT_TRUE(h.EstimateLinear());
  EXPECT_NEAR(estimates.coefs[1], 1.52142857142857, 1e-11);
  EXPECT_NEAR(estimates.stats.at(kStatDurbinWatson), 2.5326629375903473, 1e-12);
  // The dropped observation gets NA in the residual series, so residuals stay lined up with the
  // page.
  EXPECT_TRUE(is_na(page.ResidSeries()->Value(3)));
}

TEST_F(EqHandlerTest, WeightSeriesGivesWeightedLeastSquares) {
  // Weighted LS with w = (1, 2, 1, 0.5) (numpy): b = (58/17, 21.5/17).
  AddSeries("Y", {6, 5, 7, 10});
  AddSeries("X", {1, 2, 3, 4});
  series* w = AddSeries("W", {1, 2, 1, 0.5});
  EqHandler h(page, estimates);
  ASSERT_TRUE(h.ParseListSpec("y c x"));
  // The weights are chosen before the sample is set up, since that step prepares both.
  ASSERT_TRUE(h.SetWeightSeries(w));
  ASSERT_TRUE(h.SetupSampleAndWeights(""));
  ASSERT_TRUE(h.EstimateLinear());
  // The weights multiply the squared residuals directly. Their sum is 4.5, and the weighted sums
  // are 10 for x, 28 for y, 26 for x squared and 67 for xy; the slope is (4.5*67 - 10*28)/(4.5*26
  // - 100) = 21.5/17.
  EXPECT_NEAR(estimates.coefs[0], 58.0 / 17.0, 1e-12);
  EXPECT_NEAR(estimates.coefs[1], 21.5 / 17.0, 1e-12);
  EXPECT_NEAR(estimates.stats.at(kStatSSR), 4.735294117647058, 1e-12);
  EXPECT_NEAR(estimates.stats.at(kStatWeightedMeanDependent), (6 + 10 + 7 + 5) / 4.5, 1e-12);
}

TEST_F(EqHandlerTest, SpecificationErrors) {
  AddSeries("Y", {6, 5, 7, 10});
  AddSeries("X", {1, 2, 3, 4});
  {
    EqHandler h(page, estimates);
    ASSERT_TRUE(h.ParseListSpec("y c resid"));
    // RESID gets through parsing and is refused only when the sample is set up.
    EXPECT_FALSE(h.SetupSampleAndWeights(""));
    EXPECT_EQ(ErrorCode(), 406);
    ClearError();
  }
  // X2 is exactly twice X, so it is as collinear as a repeated regressor and must end in the same
  // error.
  AddSeries("X2", {2, 4, 6, 8});
  for (const char* spec : {"y c x x", "y c x x2"}) {
    EqHandler h(page, estimates);
    ASSERT_TRUE(h.ParseListSpec(spec));
    ASSERT_TRUE(h.SetupSampleAndWeights(""));
    EXPECT_FALSE(h.EstimateLinear()) << spec;
    EXPECT_EQ(ErrorCode(), 15) << spec;
    // A failed estimation must leave no coefficients in the sink.
    EXPECT_TRUE(estimates.coefs.empty());
    ClearError();
  }
  {
    // Ordered models take no intercept from the list.
    EqHandler h(page, estimates, kMethodFamilyOrdered);
    ASSERT_TRUE(h.ParseListSpec("y c x"));
    EXPECT_EQ(h.CoefCount(), 1);
  }
}

}  // namespace

namespace {

// Estimate returns 0 on success and 1 on failure, with the reason in the error code. A code of 0
// in a row therefore means the estimation should succeed.
TEST_F(EqHandlerTest, EstimateDispatchesByFamilyAndChecksCounts) {
  AddSeries("Y", {6, 5, 7, 10});
  AddSeries("X", {1, 2, 3, 4});
  AddSeries("X2", {1, 0, 2, 5});
  struct Case {
    const char* spec;
    const char* sample;
    int family;
    int code;
  } cases[] = {
      {"y c x", "", kMethodFamilyLS, 0},
      {"y", "", kMethodFamilyLS, 24},            // no coefficients
      {"y c x x2", "1 2", kMethodFamilyLS, 29},  // two observations, three coefficients
      {"y c x", "", kMethodFamilyOrdered, 461},  // no estimator in this build
  };
  for (const Case& c : cases) {
    // Cleared on each pass, or the code of a failed row would still be there when the next is
    // checked.
    ClearError();
    EqHandler h(page, estimates, c.family);
    ASSERT_TRUE(h.ParseListSpec(c.spec) && h.SetupSampleAndWeights(c.sample)) << c.spec;
    EXPECT_EQ(h.Estimate(nullptr), c.code ? 1 : 0) << c.spec;
    EXPECT_EQ(ErrorCode(), c.code) << c.spec;
  }
  ClearError();
}

// Re-estimation of the prepared specification over another sample: the regression of the last
// three observations (y = 5, 7, 10 on x = 2, 3, 4: slope 2.5, intercept 22/3 - 7.5 = -1/6).
TEST_F(EqHandlerTest, EstimateOnAnotherSample) {
  AddSeries("Y", {6, 5, 7, 10});
  AddSeries("X", {1, 2, 3, 4});
  EqHandler h(page, estimates);
  ASSERT_TRUE(h.ParseListSpec("y c x") && h.SetupSampleAndWeights(""));
  ASSERT_EQ(h.Estimate(nullptr), 0);
  EXPECT_NEAR(estimates.coefs[1], 1.4, 1e-12);
  // Only the sample changes; the parsed list is used again without another ParseListSpec.
  ASSERT_EQ(h.EstimateOnSample("2 4"), 0);
  EXPECT_NEAR(estimates.coefs[0], -1.0 / 6, 1e-12);
  EXPECT_NEAR(estimates.coefs[1], 2.5, 1e-12);
  EXPECT_DOUBLE_EQ(h.Observations(), 3);
  // A single observation cannot determine two coefficients, so this gives the same code as too few
  // observations above.
  EXPECT_EQ(h.EstimateOnSample("4 4"), 1);
  EXPECT_EQ(ErrorCode(), 29);
  ClearError();
}

}  // namespace
