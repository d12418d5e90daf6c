#include <gtest/gtest.h>

#include <vector>

#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"

namespace {

// S(i, j) = 10 * max(i, j) + min(i, j): every element names its row and column.
SymmMatrix labelled(int n) {
  SymmMatrix s(n);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) s(i, j) = 10 * i + j;
  return s;
}

// The original positions of the rows, read back from the labels of column 0... via diagonal labels.
std::vector<int> order_of(const SymmMatrix& s) {
  std::vector<int> o;
  for (int i = 0; i < s.order; ++i) o.push_back(static_cast<int>(s(i, i)) / 11);
  return o;
}

TEST(SymmBlocks, PutBlockWritesSquareOrLowerBlocks) {
  SymmMatrix s(4);
  for (long i = 0; i < s.Size(); ++i) s.data[i] = 0;
  SymmMatrix src(2);
  src(0, 0) = 1;
  src(1, 0) = 2;
  src(1, 1) = 3;
  s.PutBlock(2, 0, src, 1.0);
  EXPECT_EQ(s(2, 0), 1.0);
  EXPECT_EQ(s(2, 1), 2.0);  // mirrored (a + j, b + i)
  EXPECT_EQ(s(3, 0), 2.0);
  EXPECT_EQ(s(3, 1), 3.0);
  SymmMatrix t(4);
  for (long i = 0; i < t.Size(); ++i) t.data[i] = 0;
  t.AddBlock(1, 1, src, 2.0);
  EXPECT_EQ(t(1, 1), 2.0);
  EXPECT_EQ(t(2, 1), 4.0);
  EXPECT_EQ(t(2, 2), 6.0);
  DblMatrix full(3, 3);
  SymmMatrix l = labelled(3);
  l.GetRectBlock(0, 0, full);
  EXPECT_EQ(full(0, 2), 20.0);
  EXPECT_EQ(full(2, 0), 20.0);
}

TEST(SymmBlocks, MovesAndCommutation) {
  // Diagonal labels 11 * i identify the rows: a..g = 0..6.
  auto diag_labelled = [](int n) {
    SymmMatrix s(n);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) s(i, j) = i == j ? 11 * i : 0.5;
    return s;
  };
  SymmMatrix a = diag_labelled(7);
  const int r1[2] = {1, 2};
  a.MoveBlock(r1, 4);
  EXPECT_EQ(order_of(a), (std::vector<int>{0, 3, 4, 5, 1, 2, 6}));
  SymmMatrix b = diag_labelled(7);
  const int r2[2] = {4, 5};
  b.MoveBlock(r2, 1);
  EXPECT_EQ(order_of(b), (std::vector<int>{0, 4, 5, 1, 2, 3, 6}));
  SymmMatrix c = diag_labelled(5);
  c.MoveRowCol(1, 3);
  EXPECT_EQ(order_of(c), (std::vector<int>{0, 2, 3, 1, 4}));
  DblMatrix m(1, 6);
  for (int j = 0; j < 6; ++j) m(0, j) = j;  // (r, s) = (j % 2, j / 2)
  m.CommuteColumns(2);
  EXPECT_EQ(std::vector<double>(m.data, m.data + 6), (std::vector<double>{0, 2, 4, 1, 3, 5}));
  SymmMatrix l = labelled(4);
  l.SwapRowCol(0, 2);
  EXPECT_EQ(l(0, 1), 21.0);
  EXPECT_EQ(l(2, 0), 20.0);
}

TEST(SymmBlocks, DiagonalsAndSearches) {
  SymmMatrix s(3);
  for (long i = 0; i < s.Size(); ++i) s.data[i] = na_value();
  s(0, 0) = 1;
  s(1, 1) = -3;
  s(2, 2) = 3;
  EXPECT_EQ(s.ArgMaxAbsDiag(0), 1);
  EXPECT_EQ(s.ArgMaxDiag(0), 2);
  EXPECT_EQ(s.ArgMinDiag(0), 1);
  s.ScaleDiag(0, 1.0);
  EXPECT_EQ(s(1, 1), -3.0);
  s(1, 1) = na_value();
  s.ScaleDiag(0, 0.0);
  EXPECT_EQ(s(1, 1), 0.0);
  SymmMatrix one(1);
  one(0, 0) = 5;
  EXPECT_EQ(symm_max_abs_offdiag(one), 0.0);
  SymmMatrix l = labelled(3);
  DblVector sums(3);
  l.RowSums(sums);
  EXPECT_EQ(sums[0], 0 + 10 + 20);
  EXPECT_EQ(sums[2], 20 + 21 + 22);
  DblVector d(2);
  l.GetDiag(1, d);
  EXPECT_EQ(d[0], 10.0);
  EXPECT_EQ(d[1], 21.0);
}

TEST(SymmBlocks, ShiftLeadingDownBordersTheMatrix) {
  SymmMatrix s = labelled(4);
  s.ShiftLeadingDown(2);
  // old (i, j), i, j < 2, now at (i + 1, j + 1); old (3, j), j < 2, now at (3, j + 1).
  EXPECT_EQ(s(1, 1), 0.0);
  EXPECT_EQ(s(2, 1), 10.0);
  EXPECT_EQ(s(2, 2), 11.0);
  EXPECT_EQ(s(3, 1), 30.0);
  EXPECT_EQ(s(3, 2), 31.0);
  EXPECT_EQ(s(3, 3), 33.0);
}

}  // namespace
