/*
 * Checks the selection routines against independent answers: a full sort for select_kth,
 * hand-computed arrays for grouping and counting, and the defining identity for permutation
 * inversion. The random inputs come from generators with fixed seeds, so a failure can be
 * repeated. Each case copies or rebuilds its input, because the routines overwrite their arrays.
 */
#include "libs/common/select/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tabrix::sel {
namespace {

TEST(SelectKth, AgreesWithSortingOnEveryPosition) {
  std::mt19937 rng(7);
  // Sizes up to 6 use only the final selection sort; 7 is the smallest that enters the partition
  // loop.
  for (int n : {1, 2, 5, 6, 7, 13, 100, 257}) {
    std::vector<double> base(static_cast<size_t>(n));
    for (double& v : base) v = static_cast<double>(rng() % 20);  // many ties
    std::vector<double> sorted = base;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < n; ++k) {
      std::vector<double> a = base;
      select_kth(n, a.data(), k);
      ASSERT_EQ(a[k], sorted[k]) << n << " " << k;
      for (int i = 0; i < k; ++i) ASSERT_LE(a[i], a[k]);
      for (int i = k + 1; i < n; ++i) ASSERT_GE(a[i], a[k]);
    }
  }
  // With equal values throughout, the scans must stop on ties and still reach the last position.
  std::vector<double> same(50, 3.0);
  select_kth(50, same.data(), 49);
  EXPECT_EQ(same[49], 3.0);
}

TEST(PartitionNan, CountsNaNsButNotInfinities) {
  // A NaN with the sign bit set, which the bit test must ignore.
  const double na = std::bit_cast<double>(uint64_t{0xFFF8000000000000ull});
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> a = {1, na, inf, std::nan(""), -inf, 2};
  EXPECT_EQ(partition_nan(6, a.data(), true), 2);
  EXPECT_TRUE(std::isnan(a[0]) && std::isnan(a[1]));
  std::vector<double> b = {na, 1, 2, std::nan("")};
  EXPECT_EQ(partition_nan(4, b.data(), false), 2);
  EXPECT_TRUE(std::isnan(b[2]) && std::isnan(b[3]));
  // The order of the remaining values is not promised, so only their sum is checked.
  EXPECT_EQ(b[0] + b[1], 3);
}

TEST(GroupOrder, StableByGroupWithEndsAndMap) {
  // Observations 0..6 in groups 2,0,2,1,0,2,0; group 3 is empty.
  std::vector<int> keys = {2, 0, 2, 1, 0, 2, 0};
  std::vector<int> sizes(4);
  std::vector<uint8_t> ends(7, 0);
  group_order(7, keys.data(), 4, sizes.data(), nullptr, ends.data());
  EXPECT_EQ(keys, (std::vector<int>{1, 4, 6, 3, 0, 2, 5}));
  EXPECT_EQ(sizes, (std::vector<int>{3, 1, 3, 0}));
  // Sizes 3, 1, 3 end at positions 2, 3 and 6; the empty group marks nothing.
  EXPECT_EQ(ends, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0, 1}));
  std::vector<int> k2 = {1, 0, 1};
  std::vector<int> s2(2);
  const int map[] = {10, 20, 30};
  group_order(3, k2.data(), 2, s2.data(), map, nullptr);
  EXPECT_EQ(k2, (std::vector<int>{20, 10, 30}));
}

TEST(BucketCounts, WithIndexAndSingleGroup) {
  const int keys[] = {0, 2, 2, 1, 2};
  const int index[] = {1, 2, 3};
  int counts[3];
  bucket_counts(3, counts, 5, keys, nullptr);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 3);
  // The index picks keys 2, 2 and 1, so the counts become {0, 1, 2}.
  bucket_counts(3, counts, 3, keys, index);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 2);
  const int bad_keys[] = {99, 99};
  bucket_counts(1, counts, 2, bad_keys, nullptr);  // keys are not read
  EXPECT_EQ(counts[0], 2);
}

TEST(PermutationInvert, RandomPermutations) {
  std::mt19937 rng(3);
  std::vector<int> p(100);
  for (int i = 0; i < 100; ++i) p[i] = i;
  std::shuffle(p.begin(), p.end(), rng);
  std::vector<int> q = p;
  permutation_invert(100, q.data());
  // If p sends i to p[i], the inverse must send p[i] back to i.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(q[p[i]], i);
}

}  // namespace
}  // namespace tabrix::sel
