// Per-cell weighted means, sums and sums of squares; the expected values are the cell moments
// worked by hand (and the unweighted variances those of numpy with ddof=1).
#include "analysis/tabulate/cell_kernels.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Runs the per-cell kernels on nine observations in four cells. The value 7 has cell -1 and enters
// no cell, and cell 3 holds only an NA, so its total weight is 0 and its mean is NA.
class CellKernels : public ::testing::Test {
protected:
  std::vector<int> cells{0, 1, 0, 1, 2, 0, -1, 1, 3};
  std::vector<double> x{1, 2, 3, 4, 5, 6, 7, 8, dNA};
  std::vector<double> w{1, 2, 1, 1, 3, 2, 1, 1, 1};
  ObsMeshView Mesh() const { return ObsMeshView{1, nullptr, 4, cells.data()}; }
  DblVector X() { return DblVector(x.data(), static_cast<int>(x.size())); }
  DblVector W() { return DblVector(w.data(), static_cast<int>(w.size())); }

  static void ExpectCells(const DblVector& got, const std::vector<double>& want) {
    ASSERT_EQ(got.count, static_cast<int>(want.size()));
    for (int c = 0; c < got.count; ++c) {
      if (IsNA(want[c]))
        EXPECT_TRUE(IsNA(got[c])) << c;
      else
        EXPECT_NEAR(got[c], want[c], 1e-12) << c;
    }
  }
};

TEST_F(CellKernels, WeightedMeansSumsAndSquares) {
  const DblVector xv = X(), wv = W();
  DblVector means, totals, sums, ss, refined;
  // Cell 0 holds 1, 3 and 6 with weights 1, 1 and 2, so its weighted mean is (1 + 3 + 12) / 4 = 4.
  CellWeightedMeans(means, xv, Mesh(), &wv, &totals, false, 0);
  ExpectCells(means, {4, 4, 5, dNA});
  ExpectCells(totals, {4, 4, 3, 0});
  CellWeightedSums(sums, xv, Mesh(), &wv, nullptr, 0);
  ExpectCells(sums, {16, 16, 15, dNA});
  // With weights the result is the undivided sum of squares: 9 + 1 + 2 * 4 = 18 for cell 0.
  CellSumsOfSquares(ss, xv, Mesh(), &wv, &totals, &refined, 0);
  ExpectCells(ss, {18, 24, 0, dNA});
  ExpectCells(refined, {4, 4, 5, dNA});
}

TEST_F(CellKernels, UnweightedVariancesAndShift) {
  const DblVector xv = X();
  DblVector var, means;
  // Without weights the result is divided by n - 1, about 12.67 / 2 = 6.33 for cell 0; cell 2 has
  // a single value, so its variance is NA.
  CellSumsOfSquares(var, xv, Mesh(), nullptr, nullptr, &means, 0);
  ExpectCells(var, {6.333333333333333, 9.333333333333334, dNA, dNA});
  // A shift moves the means, not the spread.
  DblVector shifted, shiftedMeans;
  CellSumsOfSquares(shifted, xv, Mesh(), nullptr, nullptr, &shiftedMeans, 3);
  ExpectCells(shifted, {6.333333333333333, 9.333333333333334, dNA, dNA});
  ExpectCells(shiftedMeans, {10.0 / 3 - 3, 14.0 / 3 - 3, 2, dNA});
}

TEST_F(CellKernels, AbsoluteDeviations) {
  const DblVector xv = X();
  IntVector index(2);
  index[0] = 1, index[1] = 4;
  DblVector out;
  // The output is as long as x, and position 0, which the index leaves out, is expected to be NA.
  AbsDeviations(out, xv, 4, &index, 1);
  ASSERT_EQ(out.count, xv.count);
  EXPECT_EQ(out[1], 3);  // |2 - 1 - 4|
  EXPECT_EQ(out[4], 0);  // |5 - 1 - 4|
  EXPECT_TRUE(IsNA(out[0]));
}

}  // namespace
