/*
 * Exercises the filters that drop or mask row numbers whose lag window touches an NA, together
 * with set operations and grouped sorts on index vectors. Filters and removals return how many
 * entries they removed or masked, and the tests compare that count as well as the surviving
 * entries. The grouped sorts pass their state from call to call through group ends, held as a set
 * bit or a nonzero byte at the last entry of a group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "libs/common/random/random_generators.h"
#include "core/matrix/bit_vector.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/threaded_range.h"
#include "core/matrix/vectors.h"

namespace {

// Reads only the first count entries, so a comparison also proves that a filter shortened the
// vector.
std::vector<int> contents(const IntVector& v) {
  std::vector<int> r;
  for (int i = 0; i < v.count; ++i) r.push_back(v[i]);
  return r;
}

IntVector ints(std::initializer_list<int> v) {
  IntVector r(static_cast<int>(v.size()));
  int i = 0;
  for (int x : v) r[i++] = x;
  return r;
}

TEST(LagWindow, SingleLagAndWindow) {
  DblMatrix m(20, 2);
  for (int i = 0; i < 40; ++i) m.data[i] = i;
  m(5, 1) = na_value();
  GroupMatrix g(m);
  IntVector in = ints({5, 6, 7}), out(3);
  // Equal bounds make a window of one row, here the row before: entry 6 reads row 5, where column
  // 1 is NA, and goes. Entry 5 reads row 4 and stays.
  const int lag[2] = {-1, -1};
  EXPECT_EQ(groupmatrix_filter_na_window(out, in, g, lag, false), 1);
  EXPECT_EQ(contents(out), (std::vector<int>{5, 7}));
  DblVector col(20);
  for (int i = 0; i < 20; ++i) col[i] = i;
  col[11] = na_value();
  IntVector rows(IndexRange{10, 14, 1}), kept(5);
  // Entry r needs rows r-2 to r, so the NA in row 11 hits entries 11, 12 and 13, while 10 and 14
  // just miss it.
  const int window[2] = {0, -2};
  EXPECT_EQ(kept.FilterNAWindow(rows, col, window, false), 3);
  EXPECT_EQ(contents(kept), (std::vector<int>{10, 14}));
  // Source and target are one vector here. Masking keeps all five positions, so 12 and 13 turn
  // into kIntNA instead of closing the gap.
  IntVector marked = ints({10, kIntNA, 12, 13, 14});
  EXPECT_EQ(marked.FilterNAWindow(marked, col, window, true), 2);  // the NA entry is not counted
  EXPECT_EQ(contents(marked), (std::vector<int>{10, kIntNA, kIntNA, kIntNA, 14}));
}

TEST(LagWindow, ThreadedFilterMatchesSerial) {
  const int n = 50000;
  DblMatrix m(n, 3);
  for (int i = 0; i < 3 * n; ++i) m.data[i] = (i % 997 == 0) ? na_value() : 1.0;
  GroupMatrix g(m);
  IntVector in(IndexRange{3, n - 1, 1});
  // Entry r looks at rows r-3 to r+1, so a single NA in row q hits the entries q-1 to q+3.
  const int window[2] = {1, -3};
  set_worker_threads(1);
  IntVector serial(in.count);
  const int removedSerial = groupmatrix_filter_na_window(serial, in, g, window, false);
  set_worker_threads(8);
  IntVector threaded(in.count);
  const int removedThreaded = groupmatrix_filter_na_window(threaded, in, g, window, false);
  // The worker count belongs to no object and outlasts the calls above, so it goes back to 1 for
  // the tests that follow.
  set_worker_threads(1);
  EXPECT_EQ(removedSerial, removedThreaded);
  EXPECT_EQ(contents(serial), contents(threaded));
  // Two runs that removed nothing would agree trivially.
  EXPECT_GT(removedSerial, 0);
}

TEST(IndexSets, RemoveMembersAndFromBits) {
  IntVector a = ints({4, 1, 7, 3});
  EXPECT_EQ(a.RemoveMembersOf(IntVector(0), nullptr, false, false), 0);
  EXPECT_EQ(a.RemoveMembersOf(ints({1, 3, 9}), nullptr, false, false), 2);
  EXPECT_EQ(contents(a), (std::vector<int>{4, 7}));
  IntVector b = ints({4, 1, 7, 3}), order(3);
  // The member list is unsorted this time, and the extra vector has one entry per member. The
  // survivors 1 and 3 keep their order.
  EXPECT_EQ(b.RemoveMembersOf(ints({9, 7, 4}), &order, false, false), 2);
  EXPECT_EQ(contents(b), (std::vector<int>{1, 3}));
  BitVector bits(4);
  // 0xA sets bits 1 and 3, counted from the lowest. Asking for clear bits gives positions 0 and 2
  // instead.
  bits.words[0] = 0xA;
  IntVector s(4), c(4);
  EXPECT_EQ(s.FromBits(bits, true), 2);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 3);
  EXPECT_EQ(c.FromBits(bits, false), 2);
  EXPECT_EQ(c[1], 2);
}

TEST(GroupedSorts, MultiKeyRefinement) {
  IntVector idx = ints({0, 1, 2});
  IntVector keys = ints({3, 1, 2});
  BitVector ends(3);
  idx.SortGroupsByInt(ends, keys, 0);
  EXPECT_EQ(contents(idx), (std::vector<int>{1, 2, 0}));
  // Three distinct keys make three groups of one entry, so every position is a group end.
  EXPECT_EQ(ends.CountBits(true), 3);
  // Two keys: group by the first, then order by the second inside each group.
  IntVector rows = ints({0, 1, 2, 3});
  DblVector k1(4), k2(4);
  const double a[] = {1, 0, 1, 0}, b[] = {5, 9, 2, 1};
  for (int i = 0; i < 4; ++i) {
    k1[i] = a[i];
    k2[i] = b[i];
  }
  BitVector g(4);
  rows.SortGroupsByDouble(g, k1, 0);
  // Uses the ends that the first sort left in g: rows 1 and 3 share key 0, rows 0 and 2 share key
  // 1. A sort by k2 alone would give 3, 2, 0, 1.
  rows.SortGroupsByDouble(g, k2, 0x80);
  EXPECT_EQ(contents(rows), (std::vector<int>{3, 1, 2, 0}));
}

TEST(GroupedSorts, ShuffleStaysInsideGroups) {
  IntVector idx(IndexRange{0, 9, 1});
  ByteVector marks(10);
  for (int i = 0; i < 10; ++i) marks[i] = (i == 4 || i == 9) ? 1 : 0;
  tabrix::common::RndGenKnuth rng;
  idx.ShuffleWithinGroups(marks, rng);
  std::vector<int> first(idx.data, idx.data + 5), second(idx.data + 5, idx.data + 10);
  // The order inside a group is random, so each half is sorted before the comparison; only its
  // membership is fixed.
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(second, (std::vector<int>{5, 6, 7, 8, 9}));
  IntVector v = ints({3, 1, 2, 9, 8});
  BitVector ends(5);
  // Bits 2 and 4 close the groups {3, 1, 2} and {9, 8}.
  ends.words[0] = (1u << 2) | (1u << 4);
  v.SortValuesInGroups(ends, false);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 8, 9}));
  BitVector part(10);
  part.words[0] = 0x3;  // rows 0 and 1 set
  IntVector p = ints({0, 5, 1, 6});
  // Entries whose row bit is set move to the back. Their order there is left open, hence the
  // either-or test.
  p.PartitionByBits(part, 0);
  EXPECT_TRUE((p[2] == 0 || p[2] == 1) && (p[3] == 0 || p[3] == 1));
}

}  // namespace
