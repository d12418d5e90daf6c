// By-group statistics with totals, checked against sums, means and medians worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/merge/by_group_statistics.h"

namespace {

const double NA = dNA;

ContractSpec Spec(int method, int na = kContractNASkip) {
  ContractSpec s;
  s.method = method;
  s.naHandling = na;
  return s;
}

// NA cells are tested with isnan, since a NaN never equals another. The size is asserted first
// because the loop indexes got by the length of want.
void ExpectCells(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << what << " cell " << i << " = " << got[i];
    else
      EXPECT_DOUBLE_EQ(got[i], want[i]) << what << " cell " << i;
  }
}

// One dimension A, B with a total: values and their categories.
struct OneDim {
  std::vector<double> values;
  std::vector<int> cells;
  // The input points into this object's vectors, so the object must outlive it. With a total there
  // is a third category that no observation names in cells; the statistic has to fill it from the
  // others.
  ByGroupInput Input(bool total = true) const {
    ByGroupInput in;
    in.values = values.data();
    in.cellOf = cells.data();
    in.count = static_cast<int>(values.size());
    in.sizes = {total ? 3 : 2};
    in.flags = {total ? kTotalCategoryFlag : 0};
    return in;
  }
};

TEST(ByGroupStatistics, TotalsOfOneDimension) {
  struct Case {
    int method;
    int na;
    OneDim data;
    std::vector<double> want;
    const char* what;
  };
  // Cells are A, B and the total. The totals come from the observations: the mean is 9 / 3 = 3,
  // while the mean of 2 and 5 would be 3.5. First and last follow row order, not cell order, so 7
  // in row 0 is the first of the total although it belongs to B. The standard deviation divides by
  // n - 1: 1, 3, 5 give sqrt(8 / 2) = 2, and a single value gives NA.
  const Case cases[] = {
      {kContractMean, kContractNASkip, {{1, 3, 5}, {0, 0, 1}}, {2, 5, 3}, "mean: total 9/3, not the mean of means"},
      {kContractMedian, kContractNASkip, {{1, 2, 10, 3, 4}, {0, 0, 0, 1, 1}}, {2, 3.5, 3}, "median of all"},
      {kContractSum, kContractNASkip, {{1, NA, 5}, {0, 0, 1}}, {1, 5, 6}, "sum skips NA"},
      {kContractSum, kContractNAPropagate, {{1, NA, 5}, {0, 0, 1}}, {NA, 5, NA}, "sum propagates NA"},
      {kContractMax, kContractNAPropagate, {{1, NA, 5}, {0, 0, 1}}, {NA, 5, NA}, "max propagates NA"},
      {kContractMax, kContractNASkip, {{1, NA, 5}, {0, 0, 1}}, {1, 5, 5}, "max skips NA"},
      {kContractMin, kContractNASkip, {{4, 2, 5}, {0, 0, 1}}, {2, 5, 2}, "min"},
      {kContractObs, kContractNASkip, {{1, NA, 5}, {0, 0, 1}}, {1, 1, 2}, "obs without NA"},
      {kContractObs, kContractNAKeep, {{1, NA, 5}, {0, 0, 1}}, {2, 1, 3}, "obs with NA"},
      {kContractNas, kContractNASkip, {{1, NA, 5}, {0, 0, 1}}, {1, 0, 1}, "nas"},
      {kContractNas, kContractNAKeep, {{1, NA, 5}, {0, 0, 1}}, {0, 0, 0}, "nas with NA handling 0"},
      {kContractFirst, kContractNASkip, {{7, 8, 9}, {1, 0, 0}}, {8, 7, 7}, "first row"},
      {kContractLast, kContractNASkip, {{7, 8, NA}, {1, 0, 0}}, {8, 7, 8}, "last non-NA row"},
      {kContractSd, kContractNASkip, {{1, 3, 5}, {0, 0, 1}}, {std::sqrt(2.0), NA, 2}, "sd of all"},
  };
  for (const Case& c : cases) {
    // Each case starts without an error, so one case cannot affect the next.
    ClearError();
    std::vector<double> cells;
    FillByGroupStatistic(cells, 0, c.data.Input(), Spec(c.method, c.na));
    ExpectCells(cells, c.want, c.what);
  }
  ClearError();
}

TEST(ByGroupStatistics, EmptyCells) {
  const OneDim data{{1, 3}, {0, 0}};
  for (int method : {kContractSum, kContractMean, kContractMax, kContractFirst, kContractMedian}) {
    std::vector<double> cells;
    FillByGroupStatistic(cells, 0, data.Input(false), Spec(method));
    ASSERT_EQ(cells.size(), 2u);
    // Cell 1 has no observations. An empty sum is 0, but the other statistics tried have no value
    // to give.
    if (method == kContractSum)
      EXPECT_EQ(cells[1], 0.0);
    else
      EXPECT_TRUE(std::isnan(cells[1])) << method;
  }
}

TEST(ByGroupStatistics, TwoTotalledDimensionsMeetInTheCorner) {
  // X in {a, b} (+ total), Y in {u, v} (+ total); cell = x + 3 y.
  const std::vector<double> values{1, 2, 3, 4, 10};
  const std::vector<int> cells{0, 0, 1, 3, 4};  // (a,u) (a,u) (b,u) (a,v) (b,v)
  ByGroupInput in;
  in.values = values.data();
  in.cellOf = cells.data();
  in.count = 5;
  in.sizes = {3, 3};
  in.flags = {kTotalCategoryFlag, kTotalCategoryFlag};
  std::vector<double> sum, median;
  FillByGroupStatistic(sum, 0, in, Spec(kContractSum));
  // The first dimension varies fastest. Column u gives 3, 3 and total 6, column v gives 4, 10 and
  // 14, and the last three cells add the columns. The corner is 20, so each observation enters it
  // once although both dimensions have totals.
  ExpectCells(sum, {3, 3, 6, 4, 10, 14, 7, 13, 20}, "sums with row, column and corner totals");
  FillByGroupStatistic(median, 0, in, Spec(kContractMedian));
  // Row a holds 1, 2 and 4 with median 2; averaging its cell medians 1.5 and 4 would give 2.75.
  ExpectCells(median, {1.5, 3, 2, 4, 10, 7, 2, 6.5, 3}, "medians recomputed from the observations");
}

TEST(ByGroupStatistics, RowIndexSelectsObservations) {
  const std::vector<double> values{100, 1, 200, 3};
  const std::vector<int> rows{1, 3};
  // Cells go with positions in the row index, not with rows of values, so two entries suffice.
  // Rows 1 and 3 supply 1 and 3; 100 and 200 must stay out.
  const std::vector<int> cells{0, 1};
  ByGroupInput in;
  in.values = values.data();
  in.rowIndex = rows.data();
  in.cellOf = cells.data();
  in.count = 2;
  in.sizes = {3};
  in.flags = {kTotalCategoryFlag};
  std::vector<double> out;
  FillByGroupStatistic(out, 0, in, Spec(kContractMean));
  ExpectCells(out, {1, 3, 2}, "rows through the index");
}

TEST(ByGroupStatistics, NoneOverTwoObservationsIsAnError) {
  const OneDim data{{1, 2, 5}, {0, 0, 1}};
  std::vector<double> cells;
  ClearError();
  // This method takes one observation per cell. Cell 0 has two and raises the error, while cell 1
  // still receives its 5.
  FillByGroupStatistic(cells, 0, data.Input(false), Spec(kContractNone));
  EXPECT_EQ(ErrorCode(), kErrContractionNotUnique);
  EXPECT_DOUBLE_EQ(cells[1], 5) << "the filling goes on";
  ClearError();
}

TEST(ByGroupStatistics, CollapsedCellOffsets) {
  // A set bit collapses its dimension, and the rest are renumbered without gaps. Cell i + 2 * j
  // maps to j when bit 0 is set, to i when bit 1 is set, and to 0 when both are.
  EXPECT_EQ(CollapsedCellOffsets({2, 3}, 0b01), (std::vector<int>{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(CollapsedCellOffsets({2, 3}, 0b10), (std::vector<int>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(CollapsedCellOffsets({2, 3}, 0b00), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(CollapsedCellOffsets({2, 3}, 0b11), (std::vector<int>(6, 0)));
}

}  // namespace
