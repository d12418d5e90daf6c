/*
 * Covers the storage rules of the vector and matrix containers: which operations share memory,
 * which keep the contents when the shape changes, and how NA and index conventions carry over.
 * Views and column tables point into other objects, so several tests write through one object and
 * read through another. Fill patterns encode the position of an element in its value, which makes
 * a misplaced element visible after a move.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/errors/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"

namespace {

TEST(DblVector, ViewsShareTheBlockAndSetSizeKeepsStride) {
  DblVector v(5);
  for (int i = 0; i < 5; ++i) v[i] = i;
  DblVector tail;
  // A negative count takes elements from the end: -2 gives the last two. The view holds a second
  // reference on the block, so writes through it reach v.
  v.Tail(tail, -2);
  EXPECT_EQ(tail.count, 2);
  EXPECT_EQ(tail[0], 3.0);
  tail[1] = 40;
  EXPECT_EQ(v[4], 40.0);
  EXPECT_EQ(v.holder.block()->refCount.load(), 2);
  DblVector strided;
  // The range is first, last, step with the last included: elements 0, 2 and 4.
  v.MakeRangeView(strided, IndexRange{0, 4, 2});
  EXPECT_EQ(strided.count, 3);
  EXPECT_EQ(strided.stride, 2);
  // Setting the size a view already has must leave it as it is; resetting the stride to 1 would
  // make it read the wrong elements.
  EXPECT_TRUE(strided.SetSize(3));
  EXPECT_EQ(strided.stride, 2);
}

TEST(IntVector, RangeFloorAndSelect) {
  IntVector r(IndexRange{1, 10, 3});
  ASSERT_EQ(r.count, 4);
  EXPECT_EQ(r[3], 10);
  DblVector d(3);
  d[0] = -0.5;
  d[1] = na_value();
  d[2] = 3e10;
  IntVector f(3);
  f.AssignFloor(d);
  // Floor differs from truncation for negatives: -0.5 becomes -1, not 0. 3e10 does not fit in 32
  // bits and becomes NA instead of overflowing.
  EXPECT_EQ(f[0], -1);
  EXPECT_EQ(f[1], kIntNA);
  EXPECT_EQ(f[2], kIntNA);
}

TEST(GatherOffset, OutOfRangeAndNaIndicesGiveNa) {
  DblVector src(4);
  for (int i = 0; i < 4; ++i) src[i] = 10 + i;
  IntVector idx(3);
  idx[0] = 0;
  idx[1] = 3;
  idx[2] = kIntNA;
  DblVector out;
  // The offset is added to each index: 0 + 1 reads 11, while 3 + 1 = 4 is one past the end and
  // gives NA.
  GatherOffset(src, out, idx, 1);
  EXPECT_EQ(out[0], 11.0);
  EXPECT_TRUE(is_na(out[1]));
  EXPECT_TRUE(is_na(out[2]));  // an integer NA is never used as an offset
}

TEST(DblMatrix, SetSizeReshapesAndResizeKeepMovesColumns) {
  DblMatrix m(2, 3);
  double* before = m.data;
  // 3 by 2 needs the same six elements as 2 by 3, so the block is kept and only the shape changes.
  EXPECT_TRUE(m.SetSize(3, 2));
  EXPECT_EQ(m.data, before);
  EXPECT_TRUE(m.SetSize(2, 4));
  DblMatrix k(3, 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) k(i, j) = 10 * i + j;
  // Columns lie end to end, so a new row count moves them: column 1 starts at offset 3 with three
  // rows, 2 with two and 4 with four. Growing in place must move the last column first, or a
  // column would overwrite its neighbour.
  ASSERT_TRUE(k.ResizeKeep(2, 3));
  EXPECT_EQ(k.ld, 2);
  EXPECT_EQ(k(0, 0), 0.0);
  EXPECT_EQ(k(1, 0), 10.0);
  EXPECT_EQ(k(0, 1), 1.0);
  EXPECT_EQ(k(1, 1), 11.0);
  ASSERT_TRUE(k.ResizeKeep(4, 3));
  EXPECT_EQ(k(1, 1), 11.0);
  EXPECT_EQ(k(0, 1), 1.0);
}

TEST(IntMatrix, FillAssignResizeKeep) {
  IntMatrix m(3, 2);
  m.Fill(7);
  EXPECT_EQ(m(2, 1), 7);
  m(1, 1) = 5;
  IntMatrix n(3, 2);
  n.Assign(m);
  EXPECT_EQ(n(1, 1), 5);
  ASSERT_TRUE(n.ResizeKeep(2, 3));
  EXPECT_EQ(n(1, 1), 5);
  EXPECT_EQ(n(0, 0), 7);
}

TEST(GroupMatrix, ColumnQuantiles) {
  DblMatrix m(3, 2);
  const double v[] = {3, 1, 2, 10, 30, 20};
  for (int i = 0; i < 6; ++i) m.data[i] = v[i];
  GroupMatrix g(m);
  DblVector q;
  // The column table points into m, so sorting in place to find the median would disturb the
  // caller's data.
  groupmatrix_column_quantiles(q, g, 0.5, 2);
  EXPECT_EQ(q[0], 2.0);
  EXPECT_EQ(q[1], 20.0);
  EXPECT_EQ(m(0, 0), 3.0);  // the columns are not reordered
}

TEST(DblMatrix, TransposeAndPackConversions) {
  DblMatrix a(2, 3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) a(i, j) = i + 10 * j;
  DblMatrix t{TransposeView{&a}};
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t(2, 1), a(1, 2));
  DblMatrix sq(2, 2);
  sq(0, 0) = 1;
  sq(1, 0) = 2;
  // Only the lower triangle is read, so 99 must vanish and 2 appear on both sides of the diagonal.
  sq(0, 1) = 99;
  sq(1, 1) = 3;
  SymmMatrix s{SymmetricView{&sq}};
  EXPECT_EQ(s(0, 1), 2.0);
  DblMatrix full(s);
  EXPECT_EQ(full(0, 1), 2.0);
}

TEST(SymmMatrix, ScaleSumAllAndResizeKeep) {
  SymmMatrix s(3);
  for (int i = 0; i < 6; ++i) s.data[i] = i + 1;  // (1 2 3; . 4 5; . . 6)
  EXPECT_EQ(s.SumAll(), 1 + 4 + 6 + 2 * (2 + 3 + 5));
  EXPECT_EQ(s.RowSumSquares(2), 3.0 * 3 + 5 * 5 + 6 * 6);
  // Packed offsets depend on the order: element (1, 1) is at 3 for order 3, at 2 for order 2 and
  // at 4 for order 4, so keeping the values means moving them.
  ASSERT_TRUE(s.ResizeKeep(2, 2));
  EXPECT_EQ(s(0, 0), 1.0);
  EXPECT_EQ(s(1, 0), 2.0);
  EXPECT_EQ(s(1, 1), 4.0);
  ASSERT_TRUE(s.ResizeKeep(4, 4));
  EXPECT_EQ(s(1, 1), 4.0);
  EXPECT_EQ(s(1, 0), 2.0);
  s.data[0] = na_value();
  // Scaling by 0 has to store zeros; multiplying would carry the NA through.
  s.Scale(0.0);
  EXPECT_FALSE(s.HasNA());
}

TEST(GroupMatrix, BorrowedTableDetachesBeforeWrite) {
  DblMatrix m(3, 2);
  double* cols[2] = {m.data, m.data + 3};
  GroupMatrix g(cols, 3, 2);
  EXPECT_TRUE(g.NeedsDetach());
  DblMatrix other(3, 1);
  // The pointer table belongs to the caller, so it must be copied before an entry is replaced.
  // Only g sees the new column.
  g.LinkMatrixColumns(IndexRange{1, 1, 1}, other, nullptr);
  EXPECT_EQ(cols[1], m.data + 3);  // the borrowed array is unchanged
  EXPECT_EQ(g.colPtrs[1], other.data);
  GroupMatrix view;
  g.ColSlice(view, IndexRange{0, 0, 1});
  EXPECT_TRUE(g.NeedsDetach());  // shared with the view
  GroupMatrix empty(3, 0);
  g.AppendColumns(empty);
  EXPECT_EQ(g.cols, 2);
  // Appending adds pointers, not data, so the new third column is the first column of m itself.
  g.AppendColumns(view);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.colPtrs[2], m.data);
  m(0, 0) = std::numeric_limits<double>::infinity();
  // An infinity counts as NA but not as NaN, and the value written through m is seen through g.
  EXPECT_TRUE(g.RowHasNA(0));
  EXPECT_FALSE(g.RowHasNaN(0));
}

TEST(SymmBlocks, SwapPermuteAndSplitJoin) {
  const int n = 6;
  SymmMatrix s(n);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) s(i, j) = 10 * i + j;
  SymmMatrix orig;
  s.Copy(orig);
  IntVector perm(4);
  SymmMatrix s4(4);
  for (int j = 0; j < 4; ++j)
    for (int i = j; i < 4; ++i) s4(i, j) = 10 * i + j;
  // Gathering with perm and then scattering with the same perm must restore the matrix, so perm
  // has to survive the first call intact.
  perm[0] = 2;
  perm[1] = 0;
  perm[2] = 3;
  perm[3] = 1;
  SymmMatrix before4;
  s4.Copy(before4);
  s4.PermuteInPlace(perm);
  EXPECT_EQ(perm[0], 2);  // unchanged afterwards
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(s4(i, j), before4(perm[i], perm[j]));
  s4.Unpermute(perm);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s4.data[i], before4.data[i]);
  // Both shapes of the dense block are tried, 4 by 2 and 1 by 5. For k = 2 its second column
  // starts at 3 + 4 = 7.
  for (int k : {2, 5}) {
    s.SplitLeadingBlock(k);
    // the off-diagonal block is dense at offset k(k+1)/2 with leading dimension n - k
    EXPECT_EQ(s.data[packed_size(k) + (n - k)], orig(k, 1));
    s.JoinLeadingBlock(k);
    for (long i = 0; i < s.Size(); ++i) ASSERT_EQ(s.data[i], orig.data[i]) << k;
  }
}

TEST(SymmBlocks, ZeroDiagRangeFirst) {
  SymmMatrix s(4);
  for (long i = 0; i < s.Size(); ++i) s.data[i] = 0;
  s(0, 0) = 1;
  s(2, 2) = 2;
  IntVector perm;
  // Indices with a zero diagonal, 1 and 3, come first, then 0 and 2, each group in its old order;
  // the result is the size of the first group.
  EXPECT_EQ(perm.ZeroDiagRangeFirst(s, 0, -1), 2);
  EXPECT_EQ(perm[0], 1);
  EXPECT_EQ(perm[1], 3);
  EXPECT_EQ(perm[2], 0);
  EXPECT_EQ(perm[3], 2);
}

TEST(DblMatrix, UnpermuteRowsScattersRows) {
  DblMatrix m(3, 1);
  m(0, 0) = 10;
  m(1, 0) = 11;
  m(2, 0) = 12;
  IntVector perm(3);
  perm[0] = 1;
  perm[1] = 2;
  perm[2] = 0;
  // Row i moves to perm[i], so 10 goes from row 0 to row 1; the gathering call below is its exact
  // inverse.
  m.UnpermuteRows(perm);
  EXPECT_EQ(m(1, 0), 10.0);
  EXPECT_EQ(m(2, 0), 11.0);
  EXPECT_EQ(m(0, 0), 12.0);
  m.PermuteRowsInPlace(perm);
  EXPECT_EQ(m(0, 0), 10.0);
  EXPECT_EQ(m(2, 0), 12.0);
}

}  // namespace
