/*
 * Checks the packed bit containers both through their methods and through their raw words, so the
 * storage layout is pinned as well as the results. Bit i sits at position i % 32 of word i / 32,
 * and bits past the length must not influence an answer. Most tests start from a helper that
 * clears the valid range first, because they do not rely on the constructor leaving the bits zero.
 */
#include "core/matrix/bit_vector.h"

#include <gtest/gtest.h>

#include <set>

namespace {

BitVector cleared(int n) {
  BitVector b(n);
  // Ranges are inclusive at both ends, so the last valid bit is n - 1.
  const int r[2] = {0, n - 1};
  b.ClearRange(r);
  return b;
}

TEST(BitVector, AnyAndCountUseOnlyTheValidBits) {
  BitVector b32 = cleared(32);
  b32.Set(31);
  EXPECT_TRUE(b32.Any());
  EXPECT_EQ(b32.CountBits(true), 1);
  BitVector b33(33);
  b33.words[0] = 0;
  b33.words[1] = 0xFFFFFFFEu;  // only bit 32 is valid, and it is clear
  EXPECT_FALSE(b33.Any());
  EXPECT_EQ(b33.CountBits(true), 0);
  BitVector b40 = cleared(40);
  b40.Set(0);
  b40.Set(17);
  b40.Set(39);
  // Three of 40 bits are set, so 37 are clear; the 24 unused bits of the second word must not be
  // added.
  EXPECT_EQ(b40.CountBits(false), 37);
}

TEST(BitVector, NextSetAndNextClear) {
  BitVector b = cleared(70);
  // A search that finds nothing returns the length, here 70, which lets a loop use it as its end
  // test.
  EXPECT_EQ(b.NextSet(0), 70);
  b.Set(5);
  b.Set(64);
  EXPECT_EQ(b.NextSet(0), 5);
  EXPECT_EQ(b.NextSet(6), 64);
  EXPECT_EQ(b.NextSet(70), 70);
  const int all[2] = {0, 69};
  b.SetRange(all);
  EXPECT_EQ(b.NextClear(0), 70);
  b.Set(40, false);
  EXPECT_EQ(b.NextClear(3), 40);
  EXPECT_EQ(lowest_bit_index(0), 32);
  EXPECT_EQ(lowest_bit_index(0x00010000u), 16);
}

TEST(BitVector, RangesAndIndices) {
  BitVector b = cleared(64);
  const int straddle[2] = {31, 32};
  b.SetRange(straddle);
  EXPECT_EQ(b.words[0], 0x80000000u);
  EXPECT_EQ(b.words[1], 1u);
  // An end below the start is an empty range and changes nothing.
  const int none[2] = {5, 4};
  b.SetRange(none);
  EXPECT_EQ(b.CountBits(true), 2);
  const int word0[2] = {0, 31};
  b.SetRange(word0);
  EXPECT_EQ(b.words[0], 0xFFFFFFFFu);
  IntVector idx(2);
  idx[0] = 1;
  idx[1] = 5;
  // The second argument is added to each index, so 1 and 5 clear bits 3 and 7 while bit 4 stays
  // set.
  b.ClearIndices(idx, 2);
  EXPECT_FALSE(b.Test(3));
  EXPECT_FALSE(b.Test(7));
  EXPECT_TRUE(b.Test(4));
}

TEST(BitVector, NextSubsetCountsOverTheMask) {
  BitVector mask = cleared(8), s = cleared(8);
  mask.Set(1);
  mask.Set(3);
  s.Set(6);  // outside the mask: never changed
  std::vector<std::set<int>> seen;
  // The mask bits act as the digits of a binary counter, lowest first: {} goes to {1}, {3}, {1, 3}
  // and back to {} after 2^2 steps.
  for (int step = 0; step < 4; ++step) {
    s.NextSubset(mask);
    std::set<int> bits;
    for (int i = 0; i < 8; ++i)
      if (s.Test(i) && i != 6) bits.insert(i);
    seen.push_back(bits);
    EXPECT_TRUE(s.Test(6));
  }
  EXPECT_EQ(seen[0], (std::set<int>{1}));
  EXPECT_EQ(seen[1], (std::set<int>{3}));
  EXPECT_EQ(seen[2], (std::set<int>{1, 3}));
  EXPECT_EQ(seen[3], (std::set<int>{}));
}

TEST(BitMatrix, ColumnMajorCells) {
  BitMatrix m(5, 4);
  m.Clear();
  m.Set(2, 1);
  // Cell (2, 1) of five rows is bit 2 + 1 * 5 = 7.
  EXPECT_EQ(m.words[0], 1u << 7);
  EXPECT_TRUE(m.Test(2, 1));
}

}  // namespace
