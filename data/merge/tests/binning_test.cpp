/*
 * Checks the functions that turn values into category codes: by quantile, by distinct value and by
 * range, plus the index selection SelectNthByIndex. The tests pass an identity index and read the
 * results from the codes, the sizes, the reordered index and the return value. The flags word
 * carries options in and kBinHadNA out, so it is set afresh before a call. Expected figures are
 * worked by hand, except for the large quantile test, which compares with ReferenceQuantileSizes,
 * a plain full sort.
 */
#include "data/merge/binning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

std::vector<int> Iota(int n) {
  std::vector<int> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

struct QuantileCase {
  const char* name;
  std::vector<double> values;
  int bins;
  int flags;
  std::vector<int> sizes;  // bin sizes without the NA slot
};

class QuantileBins : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(QuantileBins, SizesFollowTheCutRules) {
  const QuantileCase& c = GetParam();
  const int n = static_cast<int>(c.values.size());
  // One slot more than the bins, for NA values. The -1 filling shows up any size the call leaves
  // unwritten.
  std::vector<int> index = Iota(n), codes(n, 0), sizes(c.bins + 1, -1);
  int flags = c.flags;
  const int categories = CategoriseByQuantile({codes.data(), nullptr}, n, c.values.data(), index.data(),
                                              sizes.data(), c.bins, nullptr, &flags, 1);
  EXPECT_EQ(categories, c.bins);  // no NA values: the NA slot is dropped
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + c.bins), c.sizes);
  EXPECT_EQ(sizes[c.bins], 0);
  // Codes follow the bins in sorted order.
  int p = 0;
  // p walks the reordered index once through all bins, so the index must list the observations bin
  // by bin in the order of the sizes.
  for (int b = 0; b < c.bins; ++b)
    for (int e = 0; e < c.sizes[b]; ++e) EXPECT_EQ(codes[index[p++]], b);
}

// The cut for bin i is at h = n * i / bins + 0.5. Ten values in four bins give h = 3, 5.5 and 8:
// the cuts fall after 2, 5 and 7 values, or after 3, 5 and 8 when right-closed, as a whole h lands
// on a value that the flag assigns to one side. In the run cases h = 3.5 is exactly the middle of
// the four 2s, so the flag moves the whole run. With all_equal the run fills everything and the
// first bin stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cuts, QuantileBins,
    ::testing::Values(QuantileCase{"ten_in_four", {3, 1, 4, 10, 5, 9, 2, 6, 8, 7}, 4, 0, {2, 3, 2, 3}},
                      QuantileCase{"ten_in_four_right", {3, 1, 4, 10, 5, 9, 2, 6, 8, 7}, 4, kBinRightClosed,
                                   {3, 2, 3, 2}},
                      QuantileCase{"run_upper", {2, 1, 2, 3, 2, 2}, 2, 0, {1, 5}},
                      QuantileCase{"run_lower", {2, 1, 2, 3, 2, 2}, 2, kBinRightClosed, {5, 1}},
                      QuantileCase{"all_equal", {4, 4, 4, 4}, 2, 0, {0, 4}},
                      QuantileCase{"one_bin", {4, 1}, 1, 0, {2}}),
    [](const ::testing::TestParamInfo<QuantileCase>& i) { return std::string(i.param.name); });

// Bin sizes by the cut rules over fully sorted values, written out independently of the kernel.
std::vector<int> ReferenceQuantileSizes(std::vector<double> v, int bins, bool rightClosed) {
  std::sort(v.begin(), v.end());
  const int n = static_cast<int>(v.size());
  std::vector<int> sizes;
  int previous = 0;
  for (int i = 1; i < bins; ++i) {
    // A 1-based position in the sorted values. Five values in two bins give h = 3, the middle
    // value.
    const double h = n * (static_cast<double>(i) / bins) + 0.5;
    int b;
    // The position lies before the first value, as for one value in four bins, where the first h
    // is 0.75. The bin stays empty.
    if (h < 1) {
      b = previous;
    } else if (h > n) {
      b = n;
    } else {
      const int k = static_cast<int>(std::floor(h));
      // A fractional h between two different values splits them cleanly: h = 5.5 puts five values
      // below the cut.
      if (h != k && k < n && v[k] != v[k - 1]) {
        b = k;
      } else {
        // Otherwise h touches a value or a run of equal ones, and o and w grow to the ends of the
        // run. o stops at the previous cut, so values already placed in a bin are not taken again.
        int o = k - 1, w = k - 1;
        while (o - 1 >= previous && v[o - 1] == v[k - 1]) --o;
        while (w + 1 < n && v[w + 1] == v[k - 1]) ++w;
        const double D = (o + w) / 2.0;
        // D + 1 is the 1-based middle of the run. The run goes below the cut when its middle is
        // before h, and a tie is settled by the closed side. For 1 2 2 2 2 3 in two bins, o = 1, w
        // = 4 and D + 1 = 3.5 = h, so b is 5 if right-closed and 1 if not.
        b = (rightClosed ? D + 1 <= h : D + 1 < h) ? w + 1 : o;
      }
      // After a cut has passed a whole run, the next h can still fall inside it; without this the
      // bin size would be negative.
      b = std::max(b, previous);
    }
    sizes.push_back(b - previous);
    previous = b;
  }
  sizes.push_back(n - previous);
  return sizes;
}

TEST(QuantileBinsLarge, SelectionGivesTheSizesOfAFullSort) {
  // Enough values for the selection path (at least 50 per bin), with many ties.
  for (int bins : {2, 4, 7}) {
    for (int closed : {0, kBinRightClosed}) {
      const int n = 50 * bins + 37;
      std::vector<double> v(n);
      // A fixed seed per bin count keeps the data the same in every run, and unsigned arithmetic
      // wraps by definition. Taking the result modulo 23 leaves at most 23 distinct values among
      // 137 or more, hence the many ties.
      unsigned seed = 99u + bins;
      for (double& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<double>((seed >> 10) % 23);
      }
      std::vector<int> index = Iota(n), codes(n, 0), sizes(bins + 1);
      int flags = closed;
      CategoriseByQuantile({codes.data(), nullptr}, n, v.data(), index.data(), sizes.data(), bins, nullptr, &flags, 1);
      const std::vector<int> want = ReferenceQuantileSizes(v, bins, closed != 0);
      EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + bins), want) << bins << " bins";
      // Each bin is a range of values: codes never decrease with the value.
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
          if (v[a] < v[b]) {
            // Right sizes alone would not show values put in the wrong bin. ASSERT stops at the
            // first failure, as the double loop could report thousands.
            ASSERT_LE(codes[a], codes[b]);
          }
    }
  }
}

TEST(QuantileBinsNA, NAFormsItsOwnCategoryFirstOrLast) {
  const std::vector<double> v = {5, dNA, 1, 3};
  for (int naFirst : {0, kBinNAFirst}) {
    std::vector<int> index = Iota(4), codes(4, 0), sizes(3);
    int flags = naFirst;
    const int k = CategoriseByQuantile({codes.data(), nullptr}, 4, v.data(), index.data(), sizes.data(), 2, nullptr,
                                       &flags, 1);
    EXPECT_EQ(k, 3);
    EXPECT_TRUE(flags & kBinHadNA);
    if (naFirst) {
      EXPECT_EQ(sizes, (std::vector<int>{1, 1, 2}));  // h = 3 x 0.5 + 0.5 = 2: one value below
      EXPECT_EQ(codes[1], 0);
      EXPECT_EQ(codes[2], 1);
      EXPECT_EQ(codes[0], 2);
    } else {
      // The same cut as above, h = 2 over the sorted 1, 3, 5: only 1 lies below it, and NA takes
      // the slot after the bins.
      EXPECT_EQ(sizes, (std::vector<int>{1, 2, 1}));
      EXPECT_EQ(codes[2], 0);
      EXPECT_EQ(codes[3], 1);
      EXPECT_EQ(codes[1], 2);
    }
  }
}

TEST(QuantileBinsNA, KeptNACategoryAndTotalCount) {
  const std::vector<double> v = {5, 1, 3, 7};
  // Three slots do for four categories: the NA category and the two bins have sizes here, while
  // the total is only counted in the result.
  std::vector<int> index = Iota(4), codes(4, 0), sizes(3);
  int flags = kBinKeepNACategory | kBinNAFirst | kBinTotalCategory;
  const int k = CategoriseByQuantile({codes.data(), nullptr}, 4, v.data(), index.data(), sizes.data(), 2, nullptr,
                                     &flags, 1);
  EXPECT_EQ(k, 4);  // empty NA, two bins, total
  EXPECT_FALSE(flags & kBinHadNA);
  EXPECT_EQ(codes[1], 1);  // bins start after the NA category
  EXPECT_EQ(codes[3], 2);
}

TEST(QuantileBinsNA, DescendingReversesIndexAndSizes) {
  const std::vector<double> v = {3, 1, 4, 10, 5, 9, 2, 6, 8, 7};
  std::vector<int> index = Iota(10), codes(10, 0), sizes(5);
  int flags = kBinDescending | kBinNoNAGroup;
  CategoriseByQuantile({codes.data(), nullptr}, 10, v.data(), index.data(), sizes.data(), 4, nullptr, &flags, 1);
  // The ascending sizes 2, 3, 2, 3 from the first quantile case, read backwards.
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 4), (std::vector<int>{3, 2, 3, 2}));
  EXPECT_EQ(v[index[0]], 10);
  EXPECT_EQ(codes[3], 0);  // the value 10 is in the first category
  EXPECT_EQ(codes[1], 3);
}

TEST(ValueCategories, DistinctValuesWithNAAndMultiplier) {
  const std::vector<double> v = {2, dNA, 1, 2, 1};
  std::vector<int> index = Iota(5), codes = {1, 1, 0, 0, 1};  // an earlier key with 2 categories
  std::vector<uint8_t> runs(5, 0);
  int flags = 0;
  const int k = CategoriseByValue({codes.data(), nullptr}, 5, v.data(), index.data(), runs.data(), &flags, 10, 2);
  EXPECT_EQ(k, 3);  // 1, 2, NA (last)
  EXPECT_TRUE(flags & kBinHadNA);
  // New code = earlier code + category * 2, with 1, 2 and NA as categories 0, 1 and 2. The first
  // observation has earlier code 1 and value 2, which gives 1 + 1 * 2 = 3. The multiplier must be
  // the number of earlier categories, or pairs of keys would share a code.
  EXPECT_EQ(codes, (std::vector<int>{1 + 1 * 2, 1 + 2 * 2, 0 + 0, 0 + 1 * 2, 1 + 0}));
}

TEST(ValueCategories, FastestKeyAndEmptyNACategory) {
  const std::vector<double> v = {2, 1, 2};
  std::vector<int> index = Iota(3), codes = {1, 0, 0};
  std::vector<uint8_t> runs(3, 0);
  int flags = kBinFastest | kBinKeepNACategory | kBinNAFirst;
  const int k = CategoriseByValue({codes.data(), nullptr}, 3, v.data(), index.data(), runs.data(), &flags, 10, 2);
  EXPECT_EQ(k, 3);  // NA (empty, 0), 1, 2
  // With kBinFastest the new key varies fastest and the earlier code is scaled by the 3 new
  // categories: value 2 with earlier code 1 gives 2 + 3 * 1 = 5. The empty NA category counts in
  // that 3.
  EXPECT_EQ(codes, (std::vector<int>{2 + 3 * 1, 1, 2}));
}

TEST(ValueCategories, TooManyValuesLeaveCodesAlone) {
  const std::vector<double> v = {1, 2, 3};
  std::vector<int> index = Iota(3), codes = {7, 7, 7};
  std::vector<uint8_t> runs(3, 0);
  int flags = 0;
  // The limit is 2 and three distinct values exist. A result above the limit is how a caller sees
  // that no codes were written.
  EXPECT_EQ(CategoriseByValue({codes.data(), nullptr}, 3, v.data(), index.data(), runs.data(), &flags, 2, 1), 3);
  EXPECT_EQ(codes, (std::vector<int>{7, 7, 7}));
}

TEST(ValueCategories, TextsThroughARowMap) {
  const char cells[] = "pear\0\0apple\0pear\0\0";
  StrnVector t;
  t.width = 6;
  t.count = 3;
  t.data = const_cast<char*>(cells);
  // The texts are read by position and only the codes go through the map. Position 1 holds apple,
  // so its code 0 lands in codes[map[1]], which is codes[0].
  std::vector<int> index = Iota(3), map = {2, 0, 1}, codes(3, 0);
  std::vector<uint8_t> runs(3, 0);
  int flags = 0;
  const int k = CategoriseByValue({codes.data(), map.data()}, 3, t, index.data(), runs.data(), &flags, 10, 1);
  EXPECT_EQ(k, 2);  // apple, pear; no NA category
  EXPECT_EQ(codes[map[0]], 1);
  EXPECT_EQ(codes[map[1]], 0);
  EXPECT_EQ(codes[map[2]], 1);
}

struct RangeCase {
  const char* name;
  int flags;
  std::vector<std::vector<double>> groups;
};

class RangeBins : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeBins, EdgesSplitTheValues) {
  const std::vector<double> v = {15, -5, 10, 0, 5};
  std::vector<int> index = Iota(5), codes(5, 0), sizes(4);
  std::vector<double> edges = {0, 10};
  int bins = 3, flags = GetParam().flags;
  double lo = 0, hi = 0;
  const int k = CategoriseByRange({codes.data(), nullptr}, 5, v.data(), index.data(), sizes.data(), &bins,
                                  edges.data(), &lo, &hi, &flags, 1);
  EXPECT_EQ(k, 3);
  // With edges given by the caller the outer bins are open, so the bounds come back infinite.
  EXPECT_TRUE(std::isinf(lo) && lo < 0 && std::isinf(hi) && hi > 0);
  int p = 0;
  for (size_t g = 0; g < GetParam().groups.size(); ++g) {
    std::vector<double> got;
    for (int e = 0; e < sizes[g]; ++e) {
      EXPECT_EQ(codes[index[p]], static_cast<int>(g));
      got.push_back(v[index[p++]]);
    }
    // The order inside a bin is not part of the contract tested here, so the values are sorted
    // before the comparison.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, GetParam().groups[g]) << "group " << g;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, RangeBins,
                         ::testing::Values(RangeCase{"left_closed", 0, {{-5}, {0, 5}, {10, 15}}},
                                           RangeCase{"right_closed", kBinRightClosed, {{-5, 0}, {5, 10}, {15}}}),
                         [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

TEST(RangeBinsAuto, RoundEdgesCoverTheData) {
  const std::vector<double> v = {0.3, 9.7, 4.1, 5.0, dNA};
  std::vector<int> index = Iota(5), codes(5, 0), sizes(6);
  std::vector<double> edges(4);
  // A negative count asks for round edges with at most that many bins, and the call replaces it
  // with the number used.
  int bins = -5, flags = 0;
  double lo = 0, hi = 0;
  const int k = CategoriseByRange({codes.data(), nullptr}, 5, v.data(), index.data(), sizes.data(), &bins,
                                  edges.data(), &lo, &hi, &flags, 1);
  EXPECT_EQ(bins, 5);  // width 2 from 0 to 10
  EXPECT_EQ(k, 6);
  EXPECT_DOUBLE_EQ(lo, 0);
  EXPECT_DOUBLE_EQ(hi, 10);
  EXPECT_EQ(edges, (std::vector<double>{2, 4, 6, 8}));
  // 0.3 is in [0, 2), 4.1 and 5.0 in [4, 6), 9.7 in [8, 10), and NA has the last slot.
  EXPECT_EQ(sizes, (std::vector<int>{1, 0, 2, 0, 1, 1}));
  EXPECT_EQ(codes[4], 5);  // the NA group last
}

TEST(RangeBinsAuto, NegativeValuesTakeTheNextRoundWidth) {
  // Over [-3.7, 12.2] with at most 8 bins: width 1 needs 17 bins, 2 needs 9, 2.5 needs 7.
  const std::vector<double> v = {-3.7, 12.2, 0.0};
  std::vector<int> index = Iota(3), codes(3, 0), sizes(9);
  // Room for the inner edges of the most bins allowed, one fewer than the bins.
  std::vector<double> edges(7);
  int bins = -8, flags = 0;
  double lo = 0, hi = 0;
  CategoriseByRange({codes.data(), nullptr}, 3, v.data(), index.data(), sizes.data(), &bins, edges.data(), &lo, &hi,
                    &flags, 1);
  EXPECT_EQ(bins, 7);
  EXPECT_DOUBLE_EQ(lo, -5.0);
  EXPECT_DOUBLE_EQ(hi, 12.5);
  EXPECT_DOUBLE_EQ(edges[0], -2.5);
  // Bins start at -5, -2.5, 0 and so on. The value 0.0 sits on an edge and, left-closed, belongs
  // to the bin that starts there, number 2.
  EXPECT_EQ(codes, (std::vector<int>{0, 6, 2}));
}

TEST(RangeBinsAuto, EqualValuesGiveOneBin) {
  const std::vector<double> v = {3, 3, 3};
  std::vector<int> index = Iota(3), codes(3, 0), sizes(2);
  std::vector<double> edges(4);
  // Equal values span no range from which a width could be derived, so the four bins allowed
  // shrink to one.
  int bins = -4, flags = 0;
  double lo = 0, hi = 0;
  EXPECT_EQ(CategoriseByRange({codes.data(), nullptr}, 3, v.data(), index.data(), sizes.data(), &bins, edges.data(),
                              &lo, &hi, &flags, 1),
            1);
  EXPECT_EQ(bins, 1);
  EXPECT_EQ(sizes[0], 3);
}

TEST(LaggedKeys, ObservationsOutsideTheSeriesAreMissing) {
  // Key x(-1) over x = 5, 1, 3, 7: observation 0 has no lagged value.
  std::vector<double> x = {5, 1, 3, 7};
  // Position i reads x[i - 1], so the view gives NA, 5, 1, 3. Position 0 must come out as missing
  // without a read before the array.
  const DblVectorL view(x.data(), 4, -1);
  std::vector<int> index = Iota(4), codes(4, 0), sizes(3);
  int flags = kBinNAFirst;
  const int k = CategoriseByQuantile({codes.data(), nullptr}, 4, view, index.data(), sizes.data(), 2, nullptr, &flags, 1);
  EXPECT_EQ(k, 3);
  EXPECT_TRUE(flags & kBinHadNA);
  // Lagged values 5, 1, 3 at observations 1..3: h = 2, the cut falls before the run of 3.
  EXPECT_EQ(sizes, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(codes, (std::vector<int>{0, 2, 1, 2}));

  std::vector<uint8_t> runs(4, 0);
  std::vector<int> valueCodes(4, 0);
  // The first call reordered the index and set kBinHadNA in flags, so both start again.
  index = Iota(4);
  flags = 0;
  EXPECT_EQ(CategoriseByValue({valueCodes.data(), nullptr}, 4, view, index.data(), runs.data(), &flags, 10, 1), 4);
  EXPECT_EQ(valueCodes, (std::vector<int>{3, 2, 0, 1}));  // 1, 3, 5, then the NA group
}

TEST(SelectNth, PlacesTheOrderStatistic) {
  std::vector<double> v(40);
  // 17 and 40 share no factor, so each of 0..39 occurs once and the k-th smallest value is k
  // itself.
  for (int i = 0; i < 40; ++i) v[i] = (i * 17) % 40;  // a permutation of 0..39
  // A stride of 2 reads every other value: the values at even positions.
  for (int k : {0, 7, 19, 39}) {
    std::vector<int> index = Iota(40);
    SelectNthByIndex(40, index.data(), v.data(), 1, k);
    EXPECT_EQ(v[index[k]], k);
    // Selection only partitions: nothing before position k is larger and nothing after it smaller,
    // but neither side need be sorted.
    for (int i = 0; i < k; ++i) EXPECT_LE(v[index[i]], k);
    for (int i = k + 1; i < 40; ++i) EXPECT_GE(v[index[i]], k);
  }
  std::vector<int> index = Iota(20);
  SelectNthByIndex(20, index.data(), v.data(), 2, 3);
  std::vector<double> even;
  for (int i = 0; i < 20; ++i) even.push_back(v[2 * i]);
  std::sort(even.begin(), even.end());
  // The index counts strided elements, so it is doubled to reach v. The even positions hold 0, 2,
  // ..., 38, and the element of rank 3 is 6.
  EXPECT_EQ(v[2 * index[3]], even[3]);
}

TEST(QuantileBins, CutProbabilityOutsideZeroToOneIsRefused) {
  // NaN is tried as well because it compares false with everything, so a plain test for below 0 or
  // above 1 lets it through.
  for (double bad : {std::nan(""), -0.1, 1.5}) {
    ClearError();
    std::vector<double> v{1, 2, 3, 4};
    std::vector<int> index{0, 1, 2, 3}, codes(4, 0), sizes(3, 0);
    int flags = 0;
    const double p[] = {bad};
    EXPECT_EQ(CategoriseByQuantile({codes.data(), nullptr}, 4, v.data(), index.data(), sizes.data(), 2, p, &flags, 1),
              0);
    EXPECT_EQ(ErrorCode(), kErrProbability);
    EXPECT_EQ(codes, (std::vector<int>(4, 0)));
  }
  // The error state belongs to the thread, so later tests would inherit the last refusal.
  ClearError();
}

}  // namespace
