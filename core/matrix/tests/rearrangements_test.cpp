/*
 * Checks in-place rotations, moves, shifts, permutations, row sorts, searches and selections on
 * small inputs whose results can be followed by hand. Most tests fill a short vector or a
 * one-column matrix with its own positions, so the output shows directly where each element came
 * from.
 */
#include "core/matrix/rearrangements.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/spans.h"
#include "core/matrix/symm_matrix.h"

namespace {

std::vector<int> iota(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// A one-column matrix of the given values, and its column read back.
DblMatrix column(std::initializer_list<double> v) {
  DblMatrix m(static_cast<int>(v.size()), 1);
  int i = 0;
  for (double x : v) m(i++, 0) = x;
  return m;
}
// The first column starts at data and is contiguous, so its rows can be copied as one range.
std::vector<double> col0(const DblMatrix& m) { return std::vector<double>(m.data, m.data + m.rows); }

TEST(Rearrangements, RotationsAndMoves) {
  // A positive count rotates toward the end, so with 2 the element at 0 lands at 2. Zero and a
  // full turn of 5 leave the order alone.
  const std::pair<int, std::vector<int>> cases[] = {
      {2, {3, 4, 0, 1, 2}}, {-2, {2, 3, 4, 0, 1}}, {0, {0, 1, 2, 3, 4}}, {5, {0, 1, 2, 3, 4}}};
  for (const auto& [k, expected] : cases) {
    std::vector<int> v = iota(5);
    virotate(5, v.data(), k, 0, nullptr);
    EXPECT_EQ(v, expected) << k;
  }
  IntVector r(IndexRange{0, 9, 1});
  r.MoveRange(IndexRange{5, 6, 1}, 2);
  EXPECT_EQ(std::vector<int>(r.data, r.data + 10), (std::vector<int>{0, 1, 5, 6, 2, 3, 4, 7, 8, 9}));
  IntVector s(IndexRange{0, 9, 1});
  // The target is where the block starts afterwards: 5 and 6 end up at positions 7 and 8, after 7
  // and 8 have moved down to 5 and 6.
  s.MoveRange(IndexRange{5, 6, 1}, 7);
  EXPECT_EQ(std::vector<int>(s.data, s.data + 10), (std::vector<int>{0, 1, 2, 3, 4, 7, 8, 5, 6, 9}));
}

TEST(Rearrangements, ShiftsReversalsAndDeinterleave) {
  DblMatrix a = column({1, 2, 3, 4});
  // Rows move down by two and the vacated top rows keep their old values, which is why 1, 2
  // appears twice. A shift of -1 likewise leaves the old last row in place.
  a.ShiftRows(2);
  EXPECT_EQ(col0(a), (std::vector<double>{1, 2, 1, 2}));
  DblMatrix b = column({1, 2, 3, 4});
  b.ShiftRows(-1);
  EXPECT_EQ(col0(b), (std::vector<double>{2, 3, 4, 4}));
  DblMatrix c(1, 5);
  for (int j = 0; j < 5; ++j) c(0, j) = j;  // A B C D E
  // Whole blocks of two columns swap places while each keeps its inner order, giving C D A B. The
  // leftover column E stays at the end.
  c.ReverseColumns(2);
  EXPECT_EQ(std::vector<double>(c.data, c.data + 5), (std::vector<double>{2, 3, 0, 1, 4}));
  DblMatrix d = column({0, 1, 2, 3, 4, 5});
  // Collects every second row, first from row 0 and then from row 1.
  d.DeinterleaveRows(2);
  EXPECT_EQ(col0(d), (std::vector<double>{0, 2, 4, 1, 3, 5}));
  DblMatrix e = column({0, 1, 2});
  DblMatrix gone;
  e.DeleteRow(gone, 1);
  EXPECT_EQ(col0(gone), (std::vector<double>{0, 2}));
}

TEST(Rearrangements, SortRowsWithNaAndTies) {
  // The tie argument orders the equal keys in rows 0 and 3: 1 keeps the original order and -1
  // reverses it. The NA key of row 1 comes last either way.
  for (const auto& [tie, expected] : {std::pair<int, std::vector<double>>{1, {2, 0, 3, 1}}, {-1, {2, 3, 0, 1}}}) {
    DblMatrix m(4, 2);
    const double key[] = {2, na_value(), 1, 2};
    for (int i = 0; i < 4; ++i) {
      m(i, 0) = key[i];
      m(i, 1) = i;  // the original row number
    }
    m.SortRows(0, false, -1, false, -1, false, tie);
    EXPECT_EQ(std::vector<double>(m.data + 4, m.data + 8), expected) << tie;
  }
}

TEST(Rearrangements, PermutationsSearchesAndHeaps) {
  int x[] = {10, 11, 12};
  const int perm[] = {1, 2, 0};
  vipermute(3, x, 1, perm);
  EXPECT_EQ(std::vector<int>(x, x + 3), (std::vector<int>{11, 12, 10}));
  DblMatrix m(1, 3);
  for (int j = 0; j < 3; ++j) m(0, j) = j;
  IntVector p(3);
  p[0] = 2;
  p[1] = 0;
  p[2] = 1;
  m.PermuteColumns(p);
  EXPECT_EQ(std::vector<double>(m.data, m.data + 3), (std::vector<double>{2, 0, 1}));
  // The permutation must survive the call unchanged, because UnpermuteColumns needs the same p to
  // undo it.
  EXPECT_EQ(p[0], 2);
  m.UnpermuteColumns(p);
  EXPECT_EQ(std::vector<double>(m.data, m.data + 3), (std::vector<double>{0, 1, 2}));
  std::vector<int> keys(16);
  for (int i = 0; i < 16; ++i) keys[i] = 2 * i;
  std::vector<int> idx = iota(16);
  // The search returns a position for a key that is present, here 2 * 7 = 14, and -1 for the
  // absent 15. Among duplicates, the search below reports the first.
  EXPECT_EQ(index_search_sorted(16, idx.data(), keys.data(), 14), 7);
  EXPECT_EQ(index_search_sorted(16, idx.data(), keys.data(), 15), -1);
  const int dup[] = {1, 3, 3, 5};
  EXPECT_EQ(vi_search_sorted(4, dup, 1, 3), 1);
  double heap[] = {9, 5, 8, 1, 2};
  // The root 9 is returned and 4 sinks from the top: its larger child 8 moves up, and 4 stops in
  // slot 2, which has no children in a heap of five.
  EXPECT_EQ(heap_replace_max(5, heap, 4), 9.0);
  EXPECT_EQ(heap[0], 8.0);
  EXPECT_EQ(heap[2], 4.0);
}

TEST(Spans, SortAndSelectThroughASelection) {
  DblVector v(6);
  const double vals[] = {5, na_value(), 3, 9, 1, 7};
  for (int i = 0; i < 6; ++i) v[i] = vals[i];
  IntVector sel(4);
  sel[0] = 0;
  sel[1] = 1;
  sel[2] = 2;
  sel[3] = 4;  // 5, NA, 3, 1
  DblSpan span = IndexSpan(v, &sel);
  EXPECT_EQ(span.end, 4);
  // Sorting writes only through the selected positions 0, 1, 2 and 4, so the ordered values 1, 3,
  // 5, NA skip position 3.
  span_sort(span, span.begin, span.end);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 3.0);
  EXPECT_EQ(v[2], 5.0);
  EXPECT_TRUE(is_na(v[4]));
  EXPECT_EQ(v[3], 9.0);  // outside the selection
  DblVector w(5);
  const double wv[] = {4, 2, 5, 1, 3};
  for (int i = 0; i < 5; ++i) w[i] = wv[i];
  DblSpan all = IndexSpan(w, nullptr);
  // With no selection the span covers the whole vector. Position 2 must receive the third smallest
  // value.
  span_nth_element(all, 0, 2, 5);
  EXPECT_EQ(w[2], 3.0);
}

}  // namespace
