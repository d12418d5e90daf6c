/*
 * Checks matrices whose columns are pointers into existing storage, each with a lag. The tests
 * compare addresses and lags instead of values, because building, expanding or shifting such a
 * matrix should move pointers and not data. A column with lag L starts L elements after its base,
 * so row r reads element r + L.
 */
#include "core/matrix/group_matrix_l.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupMatrixL, ExpandLagsByVariable) {
  DblMatrix m(10, 2);
  for (int i = 0; i < 20; ++i) m.data[i] = i;
  DblVectorL x(m.data, 10, 0), y(m.data + 10, 10, 0);
  GroupMatrixL src = GroupMatrixL::FromLagList(x, IntVector(IndexRange{0, 0, 1}));
  GroupMatrixL ys = GroupMatrixL::FromLagList(y, IntVector(IndexRange{0, 0, 1}));
  GroupMatrixL both = src;
  // The table must have room for two columns before the second one is linked.
  ASSERT_TRUE(both.SetSize(10, 2));
  both.LinkGroupColumns(IndexRange{1, 1, 1}, ys, nullptr);
  EXPECT_EQ(both.colPtrs[1], m.data + 10);
  EXPECT_EQ(src.cols, 1);  // the source keeps its own table and lags
  EXPECT_EQ(src.lags[0], 0);
  // Two variables with lags 2 to 0 give six columns, all lags of the first variable before those
  // of the second. Column 3 is the second variable at lag 2, hence offset 10 + 2 = 12.
  GroupMatrixL e = GroupMatrixL::ExpandLags(both, LagSpan{2, 0}, true);
  ASSERT_EQ(e.cols, 6);
  const int expectedLags[] = {2, 1, 0, 2, 1, 0};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(e.lags[j], expectedLags[j]) << j;
  EXPECT_EQ(e.colPtrs[0], m.data + 2);
  EXPECT_EQ(e.colPtrs[3], m.data + 12);
  EXPECT_EQ(e.maxLag, 2);
  EXPECT_EQ(e.minLag, 0);
}

TEST(GroupMatrixL, RangeViewBoundsAndRowAvailability) {
  DblMatrix m(10, 1);
  DblVectorL v(m.data, 10, 0);
  IntVector offs(3);
  offs[0] = 3;
  offs[1] = -1;
  offs[2] = 3;
  GroupMatrixL g = GroupMatrixL::FromLagList(v, offs);
  GroupMatrixL view = GroupMatrixL::RangeView(g, IndexRange{0, 2, 1});
  EXPECT_EQ(view.maxLag, 3);
  EXPECT_EQ(view.minLag, -1);
  // Row 6 at lag 3 reads element 9, the last of ten. Row 7 would read element 10, and row 0 at lag
  // -1 would read before the start.
  EXPECT_TRUE(g.RowAvailable(6, 3));
  EXPECT_FALSE(g.RowAvailable(7, 3));
  EXPECT_FALSE(g.RowAvailable(0, -1));
  GroupMatrixL lagged = GroupMatrixL::FromLaggedVector(v, LagSpan{1, -1});
  ASSERT_EQ(lagged.cols, 3);
  EXPECT_EQ(lagged.colPtrs[0], m.data + 1);
  EXPECT_EQ(lagged.lags[2], -1);
  // The shift is added to every lag, so 1, 0, -1 become 3, 2, 1.
  GroupMatrixL shifted = GroupMatrixL::Shifted(lagged, 2);
  EXPECT_EQ(shifted.maxLag, 3);
  EXPECT_EQ(shifted.minLag, 1);
}

}  // namespace
