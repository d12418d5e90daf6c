/*
 * Checks a hash table that maps doubles or counted texts to an int. An insert returns a pointer to
 * the int stored for the key and reports through its flag whether the key was new, so the tests
 * write through that pointer for a new key and read it for a known one.
 */
#include "core/base/value_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/matrix/na.h"

TEST(ValueHash, NaNsAreOneKeyAndSoAreTheZeros) {
  ValueHashTable t(8);
  bool inserted = false;
  const double na = na_value(), nan = std::numeric_limits<double>::quiet_NaN(), zero = 0.0, negZero = -0.0;
  *t.InsertDouble(&inserted, &na) = 0;
  EXPECT_TRUE(inserted);
  // NaN never compares equal to itself, so equality on values alone would add a second entry.
  EXPECT_EQ(*t.InsertDouble(&inserted, &nan), 0);
  EXPECT_FALSE(inserted);
  *t.InsertDouble(&inserted, &zero) = 1;
  EXPECT_EQ(*t.InsertDouble(&inserted, &negZero), 1);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(t.EntryCount(), 2);
}

TEST(ValueHash, SizingGrowthIterationAndClear) {
  // The expected bucket counts are powers of two: 1000 gives 1024, 1 gives 8, and a request for
  // 100000 stops at 65536.
  EXPECT_EQ(ValueHashTable(1000).BucketCount(), 1024);
  EXPECT_EQ(ValueHashTable(100000).BucketCount(), 65536);
  ValueHashTable t(1);
  EXPECT_EQ(t.BucketCount(), 8);
  for (int i = 0; i < 5000; ++i) {
    bool inserted = false;
    const double x = i * 0.5;
    *t.InsertDouble(&inserted, &x) = i;
    ASSERT_TRUE(inserted);
  }
  EXPECT_EQ(t.BucketCount(), 8192);
  std::set<int> seen;
  for (ValueHashEntry* e = t.First(); e; e = t.Next(e)) seen.insert(e->index);
  EXPECT_EQ(seen.size(), 5000u);
  for (int i = 0; i < 5000; i += 97) {
    const double x = i * 0.5;
    ASSERT_NE(t.FindDouble(&x), nullptr);
    EXPECT_EQ(t.FindDouble(&x)->index, i);
  }
  t.Clear();
  EXPECT_EQ(t.BucketCount(), 8);
  EXPECT_EQ(t.First(), nullptr);
}

TEST(ValueHash, TextsCompareByBytes) {
  ValueHashTable t(8);
  const char a[] = "abc", b[] = "abcd";
  bool inserted = false;
  // k1 and k2 point into different arrays but cover the same three bytes, so they are one key; k3
  // differs by length.
  CountedText k1{a, 3}, k2{b, 3}, k3{b, 4};
  *t.InsertText(&inserted, &k1) = 0;
  EXPECT_EQ(*t.InsertText(&inserted, &k2), 0);
  EXPECT_FALSE(inserted);
  *t.InsertText(&inserted, &k3) = 1;
  EXPECT_TRUE(inserted);
  EXPECT_EQ(t.FindText(&k3)->index, 1);
  // The double hash: the final mix over both halves; -0 hashes as +0.
  EXPECT_EQ(value_hash_double(-0.0), value_hash_double(0.0));
  // The upper half of 1.0 is 0x3FF00000 and the lower half is 0, so the expected value needs only
  // the upper one.
  const uint32_t a1 = 0x3FF00000u * 4256657u;
  EXPECT_EQ(value_hash_double(1.0), a1 * 8513314u - (a1 / 1021u) * 51079501u);
}
