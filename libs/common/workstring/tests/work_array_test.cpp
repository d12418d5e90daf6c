/*
 * Checks the shared array type, its integer sorts and differences, and the bit counters. Two
 * helpers convert between vectors and arrays, so expectations read as plain lists. Allocation is
 * checked through the allocator's counters, as differences from figures taken at the start of the
 * test.
 */
#include "libs/common/workstring/work_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "libs/common/errors/counted_alloc.h"
#include "libs/common/errors/db_exception.h"

namespace tabrix::common {
namespace {

// An empty vector works too: allocate(0) leaves the data null and put returns before it copies.
work_array ints(std::vector<int32_t> v) {
  work_array a(4);
  a.allocate(static_cast<int32_t>(v.size()));
  a.put(0, a.count(), v.data());
  return a;
}

std::vector<int32_t> values(const work_array& a) { return {a.as<int32_t>(), a.as<int32_t>() + a.count()}; }

TEST(WorkArray, CopyOnWriteLeavesTheOtherHandleAlone) {
  work_array a = ints({1, 2, 3});
  work_array b = a;
  EXPECT_EQ(a.ref_count(), 2);
  // mutable_as unshares before it returns the pointer, so b writes to its own copy and a becomes
  // the sole owner of the old block.
  b.mutable_as<int32_t>()[0] = 9;
  EXPECT_EQ(values(a), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(values(b), (std::vector<int32_t>{9, 2, 3}));
  EXPECT_EQ(a.ref_count(), 1);
  EXPECT_EQ(work_array::mid(a, 0, 3).ref_count(), 2);  // the whole array is shared, not copied
}

TEST(WorkArray, SpliceResizeAndEnds) {
  const int32_t two[] = {7, 8};
  struct Case { int32_t pos, old_count, new_count; std::vector<int32_t> want; } cases[] = {
      {1, 1, 2, {1, 7, 8, 3, 4}},  // grows: the tail moves right
      {1, 2, 1, {1, 7, 4}},        // shrinks: the tail moves left
      {4, 0, 2, {1, 2, 3, 4, 7, 8}},
      {0, 4, 0, {}},
  };
  for (const auto& c : cases) {
    work_array a = ints({1, 2, 3, 4});
    a.splice(c.pos, c.old_count, two, c.new_count);
    EXPECT_EQ(values(a), c.want) << c.pos << "," << c.old_count << "," << c.new_count;
  }
  work_array a = ints({1, 2, 3, 4, 5});
  // Two elements are kept (5 - 1 - 2): splice removes the front, leaving {2, 3, 4, 5}, then
  // resize(2) cuts the back.
  a.drop_ends(1, 2);
  EXPECT_EQ(values(a), (std::vector<int32_t>{2, 3}));
  a.drop_ends(1, 1);  // nothing would remain: unchanged
  EXPECT_EQ(values(a), (std::vector<int32_t>{2, 3}));
  a.resize(4);
  EXPECT_EQ(a.count(), 4);
  // Only the old prefix is checked; elements 2 and 3 are uninitialised after growing.
  EXPECT_EQ(a.as<int32_t>()[1], 3);
  a.resize(0);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.data(), nullptr);
}

TEST(WorkArray, CompareAndConcat) {
  const work_array a = ints({1, 2}), b = ints({3});
  const int32_t x[] = {1, 2}, y[] = {1, 3}, z[] = {1};
  EXPECT_TRUE(a.equals(x, 2));
  EXPECT_FALSE(a.equals(x, 1));
  EXPECT_EQ(a.compare(x, 2), 0);
  // compare goes by bytes, not by integer value; with numbers this small both give the same order.
  EXPECT_EQ(a.compare(y, 2), -1);
  EXPECT_EQ(a.compare(z, 1), 1);  // a tie on the common prefix: the shorter is smaller
  EXPECT_EQ(values(work_array::concat(a, b)), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(values(work_array::concat_raw(a, y, 2)), (std::vector<int32_t>{1, 2, 1, 3}));
  EXPECT_EQ(values(work_array::prepend_raw(b, x, 2)), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(values(work_array::mid(ints({5, 6, 7, 8}), 1, 2)), (std::vector<int32_t>{6, 7}));
}

TEST(WorkArray, AllocatorAccountsForEveryBlock) {
  const int32_t blocks = db_alloc_blocks(), bytes = db_alloc_bytes();
  {
    work_array a(8);
    a.allocate(10);
    EXPECT_EQ(db_alloc_blocks(), blocks + 2);  // block and data
    // Growing the existing data adds no block, which the later total of four relies on.
    a.resize(20);
    work_array b = a;
    b.mutable_data();  // unshared: a second block and data
    EXPECT_EQ(db_alloc_blocks(), blocks + 4);
  }
  EXPECT_EQ(db_alloc_blocks(), blocks);
  // Checks that the sizes passed on release add up to those requested, also after the resize.
  EXPECT_EQ(db_alloc_bytes(), bytes);
}

TEST(WorkArray, OutOfMemoryThrows1929) {
  work_array a(8);
  try {
    a.allocate(0x10000000);  // 2 GiB, beyond the allocator's largest request
    FAIL() << "no exception";
  } catch (const db_exception& e) {
    EXPECT_EQ(e.code(), 1929);
    EXPECT_EQ(e.argument(), "working array");
  }
  // Data and count are set only after the request succeeds, so the array is still empty.
  EXPECT_EQ(a.count(), 0);
}

TEST(WorkArraySort, MatchesStdSort) {
  std::mt19937 gen(17);
  // Seven elements still go to the insertion sort alone; eight is the first length that is
  // partitioned. Range 3 allows at most seven distinct values, so long inputs are full of
  // duplicates.
  for (int n : {0, 1, 2, 7, 8, 9, 100, 5000}) {
    for (int range : {3, 1000000}) {
      std::uniform_int_distribution<int32_t> d(-range, range);
      std::vector<int32_t> v(n);
      for (auto& x : v) x = d(gen);
      std::vector<int64_t> w(v.begin(), v.end());
      // Leaves the low 32 bits zero, so a comparison that dropped the upper half would see all
      // values as equal.
      for (auto& x : w) x *= int64_t{1} << 33;
      std::vector<int32_t> want = v;
      std::sort(want.begin(), want.end());
      sort_int32_values(v.data(), n);
      EXPECT_EQ(v, want) << n;
      std::vector<int64_t> want64 = w;
      std::sort(want64.begin(), want64.end());
      sort_int64_values(w.data(), n);
      EXPECT_EQ(w, want64) << n;
    }
  }
  std::vector<int32_t> reversed(1000);
  for (int i = 0; i < 1000; ++i) reversed[i] = 1000 - i;
  work_array a = ints(reversed);
  work_array_sort_int(a);
  EXPECT_TRUE(std::is_sorted(a.as<int32_t>(), a.as<int32_t>() + a.count()));
}

TEST(WorkArraySort, SortedDifference) {
  struct Case { std::vector<int32_t> a, minus, want; } cases[] = {
      {{1, 2, 3, 4, 5}, {2, 4}, {1, 3, 5}},
      {{1, 2, 2, 2, 3}, {2, 2}, {1, 2, 3}},  // each element of minus removes one
      {{1, 2, 3}, {}, {1, 2, 3}},
      {{1, 2, 3}, {0, 9}, {1, 2, 3}},
      {{5, 6}, {1, 5, 6, 7}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(values(work_array_difference_int(ints(c.a), ints(c.minus))), c.want);
  work_array a(8), m(8);
  // These values too differ only above bit 31, so a 32-bit comparison could not tell them apart.
  const int64_t x[] = {int64_t{1} << 40, int64_t{3} << 40}, y[] = {int64_t{3} << 40};
  a.allocate(2);
  a.put(0, 2, x);
  m.allocate(1);
  m.put(0, 1, y);
  work_array d = work_array_difference_int64(a, m);
  ASSERT_EQ(d.count(), 1);
  EXPECT_EQ(d.as<int64_t>()[0], int64_t{1} << 40);
}

TEST(WorkBits, Counts) {
  EXPECT_EQ(bit_count32(0), 0);
  EXPECT_EQ(bit_count32(0xFFFFFFFFu), 32);
  EXPECT_EQ(bit_count32(0x80000001u), 2);
  // By bytes from the top: 2 + 3 + 4 + 4.
  EXPECT_EQ(bit_count32(0x12345678u), 13);
  work_array words(4);
  const uint32_t w[] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  words.allocate(2);
  words.put(0, 2, w);
  EXPECT_EQ(work_bitset_count(40, words), 40);  // the unused bits of the last word do not count
  EXPECT_EQ(work_bitset_count(32, words), 32);
  EXPECT_EQ(work_bitset_count(0, words), 0);
}

}  // namespace
}  // namespace tabrix::common
