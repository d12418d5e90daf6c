/*
 * Checks index sorts, grouped sorts, selection, medians and quantiles, against the standard
 * library or a naive computation on random data and against fixed values elsewhere. Index sorts
 * reorder a permutation and leave the keys alone, so a test starts from the identity and reads the
 * keys back through the result. Sorts that know about NA return how many NA keys they found, while
 * grouped sorts return the number of runs and mark run ends in a byte array. Lagged views and
 * series lists feed the same kinds of sort from shifted columns and from several keys.
 */
#include "core/matrix/sorting.h"

#include <gtest/gtest.h>

#include "core/matrix/tests/test_user_locale.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "core/matrix/na.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<int> identity(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// Comparing keys instead of indices lets entries with equal keys stand in either order.
std::vector<double> keys_in_order(const std::vector<int>& index, const std::vector<double>& keys) {
  std::vector<double> out;
  for (int i : index) out.push_back(keys[static_cast<size_t>(i)]);
  return out;
}

// NaN never equals itself, so an ordinary vector comparison would fail on NA results; here two
// NaNs in the same position count as equal.
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

// Fixed-width slots from texts.
StrnVector make_strn(const std::vector<const char*>& texts, int width) {
  StrnVector v(static_cast<int>(texts.size()), width);
  for (size_t i = 0; i < texts.size(); ++i) StrnRef::AssignText(v.Slot(static_cast<int>(i)), width, texts[i]);
  return v;
}

}  // namespace

TEST(Sorting, NaKeysLastOrFirstInfinityIsAKey) {
  const std::vector<double> keys = {3, kNaN, 1, kInf, 2};
  // The descending flag reverses the values only. Where the NA goes depends on kSortNAFirst alone,
  // and infinity sorts as the largest key instead of joining the NA block.
  struct { int flags; std::vector<double> order; } cases[] = {
      {0, {1, 2, 3, kInf, kNaN}},
      {kSortDescending, {kInf, 3, 2, 1, kNaN}},
      {kSortNAFirst, {kNaN, 1, 2, 3, kInf}},
      {kSortNAFirst | kSortDescending, {kNaN, kInf, 3, 2, 1}},
  };
  for (auto& c : cases) {
    std::vector<int> idx = identity(5);
    EXPECT_EQ(index_sort_na(5, idx.data(), keys.data(), c.flags), 1);
    EXPECT_TRUE(same_values(keys_in_order(idx, keys), c.order)) << "flags " << c.flags;
  }
}

TEST(Sorting, QuicksortMatchesStdSortOnLargeInputsWithTies) {
  // A fixed seed repeats the same keys on each run.
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 15, 16, 17, 100, 1000, 5000}) {
    std::vector<double> keys(static_cast<size_t>(n));
    for (double& k : keys) k = static_cast<double>(rng() % 50);  // many ties
    std::vector<int> idx = identity(n);
    sort_index_by_value(n, idx.data(), keys.data(), 0);
    std::vector<double> expected = keys;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys_in_order(idx, keys), expected) << n;
    // Descending is the exact reverse of ascending, ties included.
    std::vector<int> asc = idx;
    sort_index_by_value(n, idx.data(), keys.data(), kSortDescending);
    // Both directions start from a fresh identity, because the order of tied entries can depend on
    // the starting permutation and the test demands an exact mirror image, ties included.
    std::vector<int> desc = identity(n);
    sort_index_by_value(n, desc.data(), keys.data(), kSortDescending);
    std::vector<int> ascFromScratch = identity(n);
    sort_index_by_value(n, ascFromScratch.data(), keys.data(), 0);
    std::reverse(ascFromScratch.begin(), ascFromScratch.end());
    EXPECT_EQ(desc, ascFromScratch) << n;
  }
  // Sorted and reverse-sorted inputs stay within the fixed stack.
  std::vector<double> sorted(100000);
  std::iota(sorted.begin(), sorted.end(), 0.0);
  std::vector<int> idx = identity(100000);
  // Ascending keys sorted in descending order need a complete reversal, which is an unfavourable
  // pattern for a quicksort with badly chosen pivots.
  sort_index_by_value(100000, idx.data(), sorted.data(), kSortDescending);
  EXPECT_EQ(idx.front(), 99999);
  EXPECT_EQ(idx.back(), 0);
}

TEST(Sorting, SortDoublesInPlace) {
  std::vector<double> v = {3, 1, 2, -5, 10};
  sort_doubles(5, v.data(), 0);
  EXPECT_EQ(v, (std::vector<double>{-5, 1, 2, 3, 10}));
  sort_doubles(5, v.data(), kSortDescending);
  EXPECT_EQ(v, (std::vector<double>{10, 3, 2, 1, -5}));
}

TEST(Sorting, StringKeysEmptyIsNa) {
  StrnVector keys = make_strn({"b", "", "a"}, 4);
  std::vector<int> idx = identity(3);
  // The empty text counts as the one NA key and comes first under this flag, followed by "a" at
  // index 2 and "b" at index 0.
  EXPECT_EQ(index_sort_na_strn(3, idx.data(), keys, kSortNAFirst), 1);
  EXPECT_EQ(idx, (std::vector<int>{1, 2, 0}));
}

TEST(Sorting, StringKeysFollowTheLocale) {
  TestUserLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no en_US.UTF-8 locale";
  // Byte order would put the capital B before the lowercase a. Only locale collation places
  // "apple" first, so the result tells the two apart.
  StrnVector keys = make_strn({"Banana", "apple"}, 8);
  std::vector<int> idx = identity(2);
  index_sort_strn(2, idx.data(), keys, 0);
  EXPECT_EQ(idx, (std::vector<int>{1, 0}));
}

TEST(Sorting, GroupedSortMarksRuns) {
  const std::vector<double> keys = {2, 1, 2};
  std::vector<int> idx = identity(3);
  std::vector<uint8_t> markers(3, 0);
  EXPECT_EQ(group_sort_runs_na(3, idx.data(), markers.data(), keys.data(), 0, nullptr), 2);
  EXPECT_EQ(keys_in_order(idx, keys), (std::vector<double>{1, 2, 2}));
  // Zero means that the run continues, and a nonzero marker closes it. The last entry gets 2
  // because it closes both its own run and the whole set.
  EXPECT_EQ(markers, (std::vector<uint8_t>{1, 0, 2}));
  // A second key within the runs: both nonzero markers end groups and gain 1.
  const std::vector<double> second = {5, 5, 5};
  EXPECT_EQ(group_sort_runs_na(3, idx.data(), markers.data(), second.data(), kSortWithinRuns, nullptr), 2);
  EXPECT_EQ(markers, (std::vector<uint8_t>{2, 0, 3}));
}

TEST(Sorting, GroupedSortNaBlocksFormTheirOwnRun) {
  const std::vector<double> keys = {kNaN, 4, kNaN, 4, 1};
  // NA placement moves the pair of NAs from the back to the front but changes neither the number
  // of runs nor the number of NAs.
  for (int flags : {0, kSortNAFirst}) {
    std::vector<int> idx = identity(5);
    // Stale markers of 9 show that a sort without kSortWithinRuns ignores and overwrites what the
    // array held before.
    std::vector<uint8_t> markers(5, 9);
    int na = -1;
    const int runs = group_sort_runs_na(5, idx.data(), markers.data(), keys.data(), flags, &na);
    EXPECT_EQ(na, 2);
    EXPECT_EQ(runs, 3);  // {1}, {4, 4}, {NA, NA}
    if (flags & kSortNAFirst) {
      EXPECT_EQ(markers, (std::vector<uint8_t>{0, 1, 1, 0, 2}));
    } else {
      EXPECT_EQ(markers, (std::vector<uint8_t>{1, 0, 1, 0, 2}));
    }
  }
  // A one-entry NA group still counts toward the NA total.
  std::vector<int> idx = {0, 1};
  // Both entries are already groups of their own, so there is nothing to reorder, yet the key of
  // entry 0 must still be examined.
  std::vector<uint8_t> markers = {1, 1};
  int na = 0;
  group_sort_runs_na(2, idx.data(), markers.data(), keys.data(), kSortWithinRuns, &na);
  EXPECT_EQ(na, 1);
}

TEST(Sorting, LaggedViewsUseTheLagTest) {
  std::vector<double> column = {5, 3, na_value(), 1, 4};
  DblVectorL view(column.data(), 5, 1);  // key of i is column[i + 1]
  EXPECT_TRUE(view.IsValid(3));
  EXPECT_FALSE(view.IsValid(4));
  std::vector<int> idx = identity(5);
  EXPECT_EQ(index_sort_na_dblvl(5, idx.data(), view, 0), 2);  // obs 1 (NA bits) and 4 (outside)
  // The valid keys seen through the view are 3 for entry 0, 1 for entry 2 and 4 for entry 3.
  EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 3), (std::vector<int>{2, 0, 3}));

  // Every slot is filled with text, so validity depends on the lag alone: i + 2 must stay below
  // 10.
  std::vector<char> storage(10 * 2, 'x');
  StrnVectorL text(storage.data(), 2, 10, 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(text.IsValid(i), i <= 7) << i;
}

TEST(Sorting, SeriesListSortIsLexicographic) {
  struct Series : ISortSeries {
    std::vector<double> values;
    explicit Series(std::vector<double> v) : values(std::move(v)) {}
    bool IsAlpha() const override { return false; }
    StrnVectorL TextView(int) const override { return {}; }
    DblVectorL ValueView(int lag) const override {
      // The view takes a non-const pointer, and it points into values, so the series must outlive
      // any view made from it.
      return DblVectorL(const_cast<double*>(values.data()), static_cast<int>(values.size()), lag);
    }
  };
  struct List : ISortSeriesList {
    // Holds borrowed pointers in key order: the first member is the primary key and later ones
    // break its ties.
    std::vector<const Series*> members;
    int MemberCount() const override { return static_cast<int>(members.size()); }
    const ISortSeries& Member(int i) const override { return *members[static_cast<size_t>(i)]; }
    int MemberLag(int) const override { return 0; }
  };
  Series a({2, 1, 2, 1, 2}), b({9, 8, 7, 8, kNaN});
  List list;
  list.members = {&a, &b};
  std::vector<int> idx = identity(5);
  std::vector<uint8_t> markers(5, 0);
  int na = -1;
  const int runs = sort_index_by_series_list_na(5, idx.data(), markers.data(), list, 0, &na);
  EXPECT_EQ(na, 1);
  EXPECT_EQ(runs, 4);  // (1,8)x2, (2,7), (2,9), (2,NA)
  // Entries 1 and 3 tie on both keys, so their order in the first two places is not tested.
  EXPECT_EQ(idx[2], 2);
  EXPECT_EQ(idx[3], 0);
  EXPECT_EQ(idx[4], 4);
  // A marker adds up one for every level that ends there. Position 1 ends a run of the first key
  // and of the second, giving 2; position 4 also ends the whole set, giving 3.
  EXPECT_EQ(markers[1], 2);
  EXPECT_EQ(markers[4], 3);

  List empty;
  std::vector<uint8_t> m2(3, 7);
  // With no keys nothing tells the entries apart, so they form one run: the old markers are
  // cleared and only the last entry is marked.
  EXPECT_EQ(sort_index_by_series_list(3, idx.data(), m2.data(), empty, 0), 1);
  EXPECT_EQ(m2, (std::vector<uint8_t>{0, 0, 1}));

  std::vector<int> out(5);
  const std::vector<int> in = identity(5);
  // An observation goes if any member is NA there, which is the case only for observation 4
  // through b.
  EXPECT_EQ(varlist_drop_na_rows(out.data(), in.data(), 5, list), 1);
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Sorting, AlphaDropEmptyRowsChecksTheWindow) {
  StrnVector keys = make_strn({"a", "b", "", "c", "d", "e"}, 2);
  StrnVectorL view(keys.data, 2, 6, 0);
  const std::vector<int> in = identity(6);
  std::vector<int> out(6);
  // Window rows d-1 .. d: entries whose window touches row 2 go, and entry 0 (row -1).
  const int dropped = alpha_drop_empty_rows(out.data(), in.data(), 6, view, 0, -1);
  EXPECT_EQ(dropped, 3);
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 3), (std::vector<int>{1, 4, 5}));
}

TEST(Selection, DselectLeavesNeighboursInPlace) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<double> v(static_cast<size_t>(n));
    // Only twenty distinct values, so many trials have ties around the selected position.
    for (double& x : v) x = static_cast<double>(rng() % 20);
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const int k = static_cast<int>(rng() % static_cast<unsigned>(n));
    dselect(n, v.data(), k);
    ASSERT_EQ(v[static_cast<size_t>(k)], sorted[static_cast<size_t>(k)]);
    // The element just below k must be in its sorted place too. A median of an even count can then
    // average v[k - 1] and v[k] after one selection.
    if (k > 0) ASSERT_EQ(v[static_cast<size_t>(k - 1)], sorted[static_cast<size_t>(k - 1)]);
    for (int i = 0; i < k; ++i) ASSERT_LE(v[static_cast<size_t>(i)], v[static_cast<size_t>(k)]);
    for (int i = k + 1; i < n; ++i) ASSERT_GE(v[static_cast<size_t>(i)], v[static_cast<size_t>(k)]);
  }
}

TEST(Medians, SmallCasesAndNa) {
  std::vector<double> a = {4, 1, 3, 2};
  // An even count averages the middle pair: (2 + 3) / 2 = 2.5.
  EXPECT_EQ(dmedian(4, a.data(), false), 2.5);
  std::vector<double> b = {1, 2, 2, 3};
  EXPECT_EQ(dmedian(4, b.data(), false), 2);
  // An empty sample gives NaN, and a null pointer is accepted with a count of zero.
  EXPECT_TRUE(std::isnan(dmedian(0, nullptr, false)));
  std::vector<double> c = {kNaN, 5, 1, kNaN, 3};
  int na = 0;
  // The two NAs are left out, so this is the median of 1, 3 and 5.
  EXPECT_EQ(dmedian_na(5, c.data(), &na), 3);
  EXPECT_EQ(na, 2);
}

TEST(Medians, WeightedMedianMatchesRepeatedValues) {
  // Whole weights act as repetitions: 1 x1, 2 x3, 5 x2 is the sample 1 2 2 2 5 5, median 2.
  const std::vector<double> values = {5, 1, 2};
  const std::vector<double> weights = {2, 1, 3};
  std::vector<int> idx = identity(3);
  EXPECT_EQ(index_median(3, idx.data(), values.data(), weights.data(), false), 2);
  // 1 x1, 3 x1: the weighted median of two halves is their mean.
  const std::vector<double> v2 = {1, 3}, w2 = {1, 1};
  idx = identity(2);
  EXPECT_EQ(index_median(2, idx.data(), v2.data(), w2.data(), false), 2);
  const std::vector<double> bad = {0, 0};
  // Weights that sum to zero leave no sample to take a median of.
  EXPECT_TRUE(std::isnan(index_median(2, idx.data(), v2.data(), bad.data(), false)));
}

TEST(Quantiles, DefinitionsAgainstNumpy) {
  // numpy.quantile(x, p, method=...) over the same twelve values: hazen (0),
  // interpolated_inverted_cdf (1), weibull (2), normal_unbiased (3), median_unbiased (4), linear (5).
  const std::vector<double> x = {3.1, -1.2, 7.5, 2.2, 2.2, 9.0, 0.4, 5.5, 6.1, -3.3, 4.4, 8.8};
  const double ps[] = {0.1, 0.25, 0.5, 0.75, 0.9};
  const double expected[6][5] = {
      {-1.8299999999999996, 1.3, 3.75, 6.8, 8.860000000000001},
      {-2.8799999999999994, 0.4, 3.1, 6.1, 8.540000000000001},
      {-2.6699999999999995, 0.8500000000000001, 3.75, 7.15, 8.940000000000001},
      {-2.0399999999999996, 1.1875, 3.75, 6.8875, 8.88},
      {-2.1099999999999994, 1.15, 3.75, 6.916666666666667, 8.886666666666667},
      {-1.0399999999999998, 1.75, 3.75, 6.449999999999999, 8.670000000000002},
  };
  for (int type = 0; type < 6; ++type)
    for (int q = 0; q < 5; ++q) {
      // Each call gets its own copy, so no case depends on how an earlier one left the array.
      // quantile_select needs only a fresh index, because x itself is const.
      std::vector<double> work = x;
      // Take type 5 at p = 0.25. The position is 11 * 0.25 = 2.75 from zero in the sorted values,
      // between 0.4 and 2.2, so the result is 0.4 + 0.75 * 1.8 = 1.75.
      EXPECT_NEAR(dquantile(12, work.data(), ps[q], type, false, nullptr), expected[type][q], 1e-12)
          << "type " << type << " p " << ps[q];
      std::vector<int> idx = identity(12);
      EXPECT_NEAR(quantile_select(12, idx.data(), x.data(), ps[q], type, nullptr, false), expected[type][q], 1e-12);
    }
}

TEST(Quantiles, EdgesOfTheDefinitions) {
  std::vector<double> v = {1, 2, 3, 4};
  EXPECT_EQ(dquantile(4, v.data(), 0.25, 5, false, nullptr), 1.75);
  EXPECT_EQ(dquantile(4, v.data(), 0.25, 1, false, nullptr), 1);
  // Type 1 uses the rank n * p = 0.4, which lies below the first value, so there is nothing to
  // interpolate from and the result is NaN. At p = 0.25 the rank is exactly 1.
  EXPECT_TRUE(std::isnan(dquantile(4, v.data(), 0.1, 1, false, nullptr)));
  EXPECT_EQ(dquantile(4, v.data(), 1.0, 1, false, nullptr), 4);
  // Definitions run from 0 to 5, so type 6 gives NaN, as does a NaN probability.
  EXPECT_TRUE(std::isnan(dquantile(4, v.data(), 0.5, 6, false, nullptr)));
  EXPECT_TRUE(std::isnan(dquantile(4, v.data(), kNaN, 5, false, nullptr)));
  double a, c;
  // The rank is (n + c) * p + a. For twelve values and p = 0.25 that is 12.25 * 0.25 + 0.375 =
  // 3.4375, which gives the 1.1875 in the table above.
  quantile_definition_offsets(3, &a, &c);
  EXPECT_EQ(a, 0.375);
  EXPECT_EQ(c, 0.25);
}

TEST(Quantiles, Weighted) {
  const std::vector<double> v = {1, 2}, w = {1, 3};
  std::vector<int> idx = identity(2);
  // The weights total 4, so the target is 2. Value 1 covers only a weight of 1, and the answer is
  // 2.
  EXPECT_EQ(quantile_select(2, idx.data(), v.data(), 0.5, 1, w.data(), false), 2);
}

TEST(Quantiles, ManyEqualsOneAtATime) {
  std::mt19937 rng(11);
  for (int n : {5, 60, 3000}) {
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = static_cast<double>(rng() % 1000) / 7.0;
    // Unsorted, with a duplicate and both extremes, so results must return to the position of
    // their own probability.
    const std::vector<double> ps = {0.25, 0.25, 0.5, 0.01, 0.99, 0.7, 0.0, 1.0};
    for (int type = 0; type < 6; ++type) {
      // Results are written two apart, which is why result q is read from out[q * 2].
      std::vector<double> out(ps.size() * 2, -1);
      std::vector<int> idx = identity(n);
      quantile_select_many(static_cast<int>(ps.size()), out.data(), 2, n, idx.data(), x.data(), ps.data(), type,
                           nullptr, false);
      for (size_t q = 0; q < ps.size(); ++q) {
        std::vector<int> one = identity(n);
        const double single = quantile_select(n, one.data(), x.data(), ps[q], type, nullptr, false);
        // Some results can be NaN, such as type 1 at p = 0.01 with five values, where the rank is
        // 0.05.
        EXPECT_TRUE(same_values({out[q * 2]}, {single})) << n << " type " << type << " p " << ps[q];
      }
      EXPECT_EQ(out[0], out[2]);
    }
  }
}

TEST(VectorHelpers, CountEqualAndReverse) {
  const std::vector<double> v = {1, na_value(), 1, kNaN, 2};
  const std::vector<int> idx = identity(5);
  EXPECT_EQ(count_equal(5, idx.data(), v.data(), 1), 2);
  // Searching for NA matches the plain NaN as well as na_value(), although neither compares equal
  // to anything with ==.
  EXPECT_EQ(count_equal(5, idx.data(), v.data(), na_value()), 2);
  std::vector<int> r = {1, 0, 2, 0, 3, 0};
  // Reverses three elements that are two apart; the zeros between them must not move.
  vireverse(3, r.data(), 2);
  EXPECT_EQ(r, (std::vector<int>{3, 0, 2, 0, 1, 0}));
}

TEST(Sorting, LaggedNumericKeysKeepInfinitiesAsValues) {
  // Only the exact NA bits and rejected observations are NA in a lagged view; a plain NaN or an
  // infinity is a key like any other there.
  std::vector<double> column = {kInf, 2, -kInf, na_value(), 1};
  DblVectorL view(column.data(), 5, 0);
  std::vector<int> idx = identity(5);
  EXPECT_EQ(index_sort_na_dblvl(5, idx.data(), view, 0), 1);
  // The NA entry sorts last, so the first four entries hold the ordinary keys with the infinities
  // at the two ends.
  EXPECT_EQ(keys_in_order(std::vector<int>(idx.begin(), idx.begin() + 4), column),
            (std::vector<double>{-kInf, 1, 2, kInf}));
}

TEST(VectorHelpers, Power) {
  DblVector x(3);
  x[0] = 4, x[1] = 2, x[2] = -8;
  DblVector y;
  dbl_vector_power(y, x, 0.5);
  // The target starts empty and the call sizes it. A wrong count stops the test here, before the
  // elements are read.
  ASSERT_EQ(y.count, 3);
  EXPECT_EQ(y[0], 2.0);
  EXPECT_EQ(y[1], std::sqrt(2.0));
  // A negative base with a fractional exponent has no real result.
  EXPECT_TRUE(std::isnan(y[2]));
}

TEST(Sorting, PlainIndexSortOrdersInfinitiesAtTheEnds) {
  // The grouped index sorts of the matrix library call this sort with NaNs moved aside; the
  // infinities stay ordinary keys there too.
  const std::vector<double> keys = {2, kInf, -kInf, 0, -1};
  std::vector<int> idx = identity(5);
  // This sort is given no NaN, for which comparisons by value would define no order.
  sort_index_by_value(5, idx.data(), keys.data(), 0);
  EXPECT_EQ(keys_in_order(idx, keys), (std::vector<double>{-kInf, -1, 0, 2, kInf}));
}
