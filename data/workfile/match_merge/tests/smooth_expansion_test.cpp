#include "data/workfile/match_merge/smooth_expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/tabrixcommon/na.h"

namespace {

const double NA = dNA;

// Quarterly source (one observation per quarter) matched to monthly runs of three.
struct QuarterToMonths {
  explicit QuarterToMonths(int quarters, int mode = kMergeOverwrite) : monthFlags(3 * quarters, 0), table(quarters, 3) {
    for (int q = 0; q < quarters; ++q) monthFlags[3 * q + 2] = 1;
    plan.destination = {nullptr, monthFlags.data(), 3 * quarters};
    plan.source = {nullptr, nullptr, quarters};
    plan.matchTable = table.data();
    plan.stepCount = quarters;
    plan.mode = mode;
  }
  std::vector<double> Run(const std::vector<double>& src, int method, std::vector<double> dst = {}) {
    if (dst.empty()) dst.assign(monthFlags.size(), 0.0);
    MergeNumericToNumeric(dst.data(), static_cast<int>(dst.size()), src.data(), plan, method, ContractSpec());
    return dst;
  }
  std::vector<uint8_t> monthFlags;
  std::vector<uint8_t> table;
  MergePlan plan;
};

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << "row " << i << " holds " << got[i];
    else
      EXPECT_NEAR(got[i], want[i], 1e-12) << "row " << i;
  }
}

// The natural cubic spline through (3, 1), (6, 4), (9, 2), (12, 5) at x = 3 .. 12, computed
// independently by a dense solve of the moment equations.
const std::vector<double> kSpline = {1.0, 2.493827160493827, 3.617283950617284, 4.0, 3.45679012345679,
                                     2.5432098765432096, 2.0, 2.382716049382716, 3.506172839506173, 5.0};

TEST(SplineExpansion, CubicLastHitsTheLastMonthOfEachQuarter) {
  QuarterToMonths f(4);
  std::vector<double> want = {NA, NA};
  want.insert(want.end(), kSpline.begin(), kSpline.end());
  ExpectValues(f.Run({1, 4, 2, 5}, kExpandCubicLast), want);
}

// A destination sample that starts later in the page (row index 6 ..): the curve lands on the
// same months of the sample as it does from row 0, never shifted by the sample's start.
TEST(SplineExpansion, ASampleStartingLaterKeepsTheCurveOnItsMonths) {
  QuarterToMonths f(4);
  std::vector<int> rows(12);
  for (int p = 0; p < 12; ++p) rows[p] = 6 + p;
  f.plan.destination.rowIndex = rows.data();
  // Overwriting a part of the page clears the rest.
  std::vector<double> want(18, NA);
  for (size_t i = 0; i < kSpline.size(); ++i) want[8 + i] = kSpline[i];
  ExpectValues(f.Run({1, 4, 2, 5}, kExpandCubicLast, std::vector<double>(18, 0.0)), want);
}

TEST(SplineExpansion, CubicFirstHitsTheFirstMonthOfEachQuarter) {
  QuarterToMonths f(4);
  std::vector<double> want = kSpline;
  want.push_back(NA);
  want.push_back(NA);
  ExpectValues(f.Run({1, 4, 2, 5}, kExpandCubicFirst), want);
}

TEST(SplineExpansion, AMissingQuarterSplitsTheSpline) {
  // Stretches {1, 4} (a straight line) and {2, 5, 3}; the missing quarter's months stay NA.
  QuarterToMonths f(6);
  const std::vector<double> got = f.Run({1, 4, NA, 2, 5, 3}, kExpandCubicLast);
  ExpectValues(std::vector<double>(got.begin(), got.begin() + 9), {NA, NA, 1, 2, 3, 4, NA, NA, NA});
  EXPECT_DOUBLE_EQ(got[11], 2);
  EXPECT_DOUBLE_EQ(got[14], 5);
  EXPECT_DOUBLE_EQ(got[17], 3);
  // Natural spline through (12, 2), (15, 5), (18, 3): the moment equation 2 M1 = (3 - 5) / 3 -
  // (5 - 2) / 3 gives M1 = -5/6; month 12 stands at x = 13.
  const double A = 2.0 / 3.0, B = 1.0 / 3.0, M1 = -5.0 / 6.0;
  EXPECT_NEAR(got[12], A * 2 + B * 5 + (B * B * B - B) * M1 * 9.0 / 6.0, 1e-12);
}

TEST(SplineExpansion, ASingleValueStretchWritesNothing) {
  QuarterToMonths f(3);
  ExpectValues(f.Run({NA, 7, NA}, kExpandCubicLast), std::vector<double>(9, NA));
}

TEST(SplineExpansion, PreferDestinationKeepsExistingValues) {
  QuarterToMonths f(4, kMergePreferDestination);
  std::vector<double> dst(12, NA);
  dst[2] = 100;  // the exact-value row of the stretch
  dst[6] = 200;
  const std::vector<double> got = f.Run({1, 4, 2, 5}, kExpandCubicLast, dst);
  EXPECT_EQ(got[2], 100);
  EXPECT_EQ(got[6], 200);
  EXPECT_NEAR(got[7], kSpline[5], 1e-12);
  EXPECT_TRUE(std::isnan(got[0]));
}

double PeriodMean(const std::vector<double>& v, int q) { return (v[3 * q] + v[3 * q + 1] + v[3 * q + 2]) / 3.0; }

TEST(QuadraticExpansion, SumsMatchEachQuarter) {
  QuarterToMonths f(3);
  const std::vector<double> got = f.Run({3, 6, 9}, kExpandQuadraticSum);
  for (int q = 0; q < 3; ++q) EXPECT_NEAR(3 * PeriodMean(got, q), 3.0 * (q + 1), 1e-12);
  // A linear series of quarterly sums spreads into months of one slope: 1/3 per month.
  EXPECT_NEAR(got[1] - got[0], 1.0 / 3.0, 1e-12);
}

TEST(QuadraticExpansion, AveragesMatchAndTheWindowMovesAwayFromAMissingQuarter) {
  QuarterToMonths f(5);
  const std::vector<double> src = {NA, 2, 7, 3, 8};
  const std::vector<double> got = f.Run(src, kExpandQuadraticAverage);
  for (int q = 1; q < 5; ++q) EXPECT_NEAR(PeriodMean(got, q), src[q], 1e-12) << "quarter " << q;
  // The first quarter's window holds the missing value.
  EXPECT_TRUE(std::isnan(got[0]));
  // The second quarter's window is quarters 1..3 (shifted forward): its months follow the
  // parabola through the averages 2, 7, 3, which the fourth quarter's window does not share.
  const double v[] = {got[3], got[4], got[5]};
  EXPECT_FALSE(std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]));
}

TEST(QuadraticExpansion, ClosedFormOfAQuadratic) {
  // Monthly values m^2 (m = 0 .. 8) averaged into quarters: 5/3, 50/3, 149/3. The quadratic match
  // recovers the monthly parabola exactly.
  QuarterToMonths f(3);
  const std::vector<double> got = f.Run({5.0 / 3.0, 50.0 / 3.0, 149.0 / 3.0}, kExpandQuadraticAverage);
  for (int m = 0; m < 9; ++m) EXPECT_NEAR(got[m], m * m, 1e-9) << "month " << m;
}

TEST(QuadraticExpansion, FewerThanThreeObservationsLeaveTheDestination) {
  QuarterToMonths f(2);
  std::vector<double> dst(6, 4.0);
  ExpectValues(f.Run({1, 2}, kExpandQuadraticAverage, dst), dst);
}

}  // namespace
