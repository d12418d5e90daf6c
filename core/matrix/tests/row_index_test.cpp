/*
 * Checks the filters that narrow a vector of row numbers by range, by cell value, by membership or
 * by lag validity. Each can either compact the survivors and shorten the vector or, where masking
 * is requested, keep the length and write kIntNA over the hits. The returned number counts entries
 * removed or newly masked, so tests compare both it and the contents. Entries that are already
 * kIntNA must pass through without being used as offsets.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/matrix/str_vector.h"
#include "core/matrix/bit_vector.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/vectors.h"

namespace {

IntVector ints(std::initializer_list<int> v) {
  IntVector r(static_cast<int>(v.size()));
  int i = 0;
  for (int x : v) r[i++] = x;
  return r;
}

std::vector<int> contents(const IntVector& v) {
  std::vector<int> r;
  for (int i = 0; i < v.count; ++i) r.push_back(v[i]);
  return r;
}

TEST(RowIndex, FilterByRangeInPlace) {
  IntVector idx = ints({3, 5, 7});
  // The vector is its own source. With the flag true, entries inside 4 to 10 are kept, so only 3
  // goes.
  EXPECT_EQ(idx.FilterByRange(idx, true, IndexRange{4, 10, 1}), 1);
  EXPECT_EQ(contents(idx), (std::vector<int>{5, 7}));
}

// One filter call and its outcome. Without invert, rows that meet the test are removed or masked;
// with invert, the rows that fail it are. The result is that number of rows.
struct ValueCase {
  int code;
  bool invert;
  bool mask;
  double a;
  std::vector<int> expected;
  int result;
};

TEST(RowIndex, FilterAndMaskByDoubleValue) {
  DblVector col(4);
  col[0] = -1;
  col[1] = 0;
  col[2] = 1;
  col[3] = std::numeric_limits<double>::infinity();
  const ValueCase cases[] = {
      {0, false, false, 0, {0, 1, 2}, 1},             // NA test removes the infinity
      {1, false, false, 0, {0, 1, 2, 3}, 0},          // NaN test keeps it
      {2, true, false, 1, {2}, 3},                    // keep the rows equal to 1
      {7, false, true, 0, {kIntNA, kIntNA, 2, 3}, 2},  // mask the rows <= 0
      {7, true, true, 0, {0, 1, kIntNA, kIntNA}, 2},
  };
  for (const ValueCase& c : cases) {
    IntVector in = ints({0, 1, 2, 3}), out(4);
    EXPECT_EQ(out.FilterByDblValue(in, c.invert, col, c.code, c.a, 0, c.mask), c.result) << c.code;
    EXPECT_EQ(contents(out), c.expected) << c.code;
  }
}

TEST(RowIndex, NaEntriesAreNeverUsedAsOffsets) {
  DblVector col(3);
  col[0] = col[1] = col[2] = 1.0;
  IntVector in = ints({0, kIntNA, 2}), out(3);
  // Masking leaves an existing NA where it is and does not count it. The compacting call below
  // drops the same entry and does count it, so it returns 1.
  EXPECT_EQ(out.FilterByDblValue(in, false, col, 0, 0, 0, true), 0);
  EXPECT_EQ(contents(out), (std::vector<int>{0, kIntNA, 2}));
  EXPECT_EQ(out.FilterByDblValue(in, false, col, 0, 0, 0, false), 1);
  EXPECT_EQ(contents(out), (std::vector<int>{0, 2}));
  BitVector bits(3);
  // All three bits are set, so the NA entry is the only one that can be removed.
  bits.words[0] = 0x7;
  IntVector b(3);
  EXPECT_EQ(b.FilterByBits(in, true, bits), 1);
  EXPECT_EQ(contents(b), (std::vector<int>{0, 2}));
}

TEST(RowIndex, GroupMaskHitsOnAnyColumn) {
  DblMatrix m(6, 2);
  for (int i = 0; i < 12; ++i) m.data[i] = i;
  // Column 0 of row 4 still holds a number, so the hit comes from column 1 alone.
  m(4, 1) = na_value();
  GroupMatrix g(m);
  IntVector in = ints({0, 1, 2, 3, 4, 5}), out(6);
  EXPECT_EQ(out.FilterByGroupValue(in, false, g, 0, 0, 0, true), 1);
  EXPECT_EQ(out[4], kIntNA);
}

TEST(RowIndex, Membership) {
  IntVector a = ints({1, 2, 3, 4, 5});
  // The first flag selects the direction: true removes the members, false keeps only them. The
  // second says that the member list is sorted.
  EXPECT_EQ(a.FilterByMembership(ints({2, 3}), true, true), 2);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 4, 5}));
  IntVector b = ints({1, 2, 3, 4, 5});
  EXPECT_EQ(b.FilterByMembership(ints({2, 3}), false, true), 3);
  EXPECT_EQ(contents(b), (std::vector<int>{2, 3}));
  IntVector c = ints({1, 2});
  // Removing an empty set must leave the vector and its count alone.
  EXPECT_EQ(c.FilterByMembership(IntVector(0), true, false), 0);
  EXPECT_EQ(c.count, 2);
  // Unsorted, through the sorted copy and through the bitmap (many repeated members).
  IntVector d = ints({9, 4, 7, 1});
  EXPECT_EQ(d.FilterByMembership(ints({7, 1, 8}), false, false), 2);
  // Survivors keep the order of the filtered vector, not that of the member list or of a sorted
  // copy.
  EXPECT_EQ(contents(d), (std::vector<int>{7, 1}));
  IntVector many(64);
  for (int i = 0; i < 64; ++i) many[i] = 5 + (i % 2);
  IntVector e = ints({4, 5, 6, 7});
  EXPECT_EQ(e.FilterByMembership(many, true, false), 2);
  EXPECT_EQ(contents(e), (std::vector<int>{4, 7}));
}

TEST(RowIndex, RestrictToRangeAndDropNA) {
  IntVector in(IndexRange{0, 9, 1}), out(10);
  // Both ends of the window must lie in rows 0 to 9: entries 0 and 1 fail at obs - 2, and 9 fails
  // at obs + 1.
  const int offsets[2] = {1, -2};
  EXPECT_EQ(out.RestrictToRange(in, false, 10, offsets, false), 3);
  EXPECT_EQ(contents(out), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  // The farthest lag decides: obs - 4 is negative for entries 0 to 3, so those four are masked and
  // entry 4 is the first to stay.
  const int lags[2] = {-1, -4};
  IntVector m(10);
  EXPECT_EQ(m.RestrictToRange(in, false, 10, lags, true), 4);
  EXPECT_EQ(m[3], kIntNA);
  EXPECT_EQ(m[4], 4);
  IntVector x = ints({1, kIntNA, 3}), y = ints({10, 20, 30});
  // The companion vector loses the same position as x, which keeps the pairs aligned.
  EXPECT_EQ(x.DropNA(&y, nullptr), 1);
  EXPECT_EQ(contents(y), (std::vector<int>{10, 30}));
}

// A page of two cross-sections of five observations each.
class TwoUnits : public ILagValidity {
public:
  bool Accepts(int obs, int lag) const override {
    const int target = obs + lag;
    // The sign test is needed because integer division truncates toward zero: -1 / 5 is 0, which
    // would place an observation before the page in the first unit.
    return target >= 0 && target < 10 && target / 5 == obs / 5;
  }
};

TEST(RowIndex, RestrictToWorkfileRangeUsesTheShiftTest) {
  IntVector in(IndexRange{0, 9, 1}), out(10);
  const int lag[2] = {-1, -1};
  TwoUnits page;
  // Entry 0 has no predecessor, and the predecessor of entry 5 is observation 4 in the other unit.
  // A plain range test would have kept 5.
  EXPECT_EQ(out.RestrictToWorkfileRange(in, false, page, lag, false), 2);
  EXPECT_EQ(contents(out), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));
}

TEST(RowIndex, CountByteCodes) {
  ByteVector codes(5);
  const uint8_t v[] = {1, 2, 3, 3, 7};
  for (int i = 0; i < 5; ++i) codes[i] = v[i];
  IntVector counts(3);
  // Codes 1 to 3 have a counter each. The 7 lies above that range and goes into the last counter,
  // making it 2 + 1 = 3.
  counts.CountByteCodes(codes, 1, 3, 0);
  EXPECT_EQ(contents(counts), (std::vector<int>{1, 1, 3}));
}

}  // namespace
