/*
 * Checks the routines that sort rows into groups and describe the result. Codes are counted and
 * sorted into an order of rows, and markers flag the last row of each group; other routines then
 * use the counts or markers to spread values over groups or to merge two sorted lists. Further
 * tests cover data that is already grouped, grouping by text, and finding one order that fits
 * several sequences. Working arrays such as counts and hash tables are supplied by the caller and
 * must have the size that is passed along.
 */
#include "core/base/grouping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

StrnVector make_strn(const std::vector<const char*>& texts, int width) {
  StrnVector v(static_cast<int>(texts.size()), width);
  for (size_t i = 0; i < texts.size(); ++i) StrnRef::AssignText(v.Slot(static_cast<int>(i)), width, texts[i]);
  return v;
}

}  // namespace

TEST(Grouping, CountingSortsAreStable) {
  std::vector<int> codes = {1, 0, 1, 0};
  std::vector<int> counts(2);
  std::vector<uint8_t> markers(4, 0);
  // The codes are overwritten by the sorted row numbers: rows 1 and 3 have code 0, rows 0 and 2
  // have code 1. A marker of 1 sits on the last row of each group.
  counting_sort_in_place(4, codes.data(), 2, counts.data(), nullptr, markers.data());
  EXPECT_EQ(codes, (std::vector<int>{1, 3, 0, 2}));
  EXPECT_EQ(markers, (std::vector<uint8_t>{0, 1, 0, 1}));
  EXPECT_EQ(counts, (std::vector<int>{2, 2}));

  const std::vector<int> c2 = {2, 0, 2, 1, 0};
  const std::vector<int> map = {10, 11, 12, 13, 14};
  std::vector<int> cnt(3), order(5);
  // The counts must be ready before the sort, which uses them to place the groups and leaves them
  // as they were.
  group_counts(3, cnt.data(), 5, c2.data(), nullptr);
  EXPECT_EQ(cnt, (std::vector<int>{2, 1, 2}));
  // The output holds map values, not row numbers: code 0 is at rows 1 and 4, so the order starts
  // with 11 and 14.
  counting_sort_by_code(5, order.data(), map.data(), c2.data(), nullptr, 3, cnt.data());
  EXPECT_EQ(order, (std::vector<int>{11, 14, 13, 10, 12}));
  EXPECT_EQ(cnt, (std::vector<int>{2, 1, 2}));
}

TEST(Grouping, InvertPermutation) {
  std::vector<int> p = {2, 0, 1};
  invert_permutation(3, p.data());
  EXPECT_EQ(p, (std::vector<int>{1, 2, 0}));
  // Mixes two swaps (0 with 3, 2 with 4) and two fixed points, so inverting in place must neither
  // undo a swap nor skip an entry.
  std::vector<int> q = {3, 1, 4, 0, 2, 5};
  std::vector<int> inv = q;
  invert_permutation(6, inv.data());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(inv[static_cast<size_t>(q[static_cast<size_t>(i)])], i);
}

TEST(Grouping, AssignGroupValues) {
  const std::vector<int> counts = {2, 1};
  std::vector<double> v(3, 0.0);
  // The value of a group is (group + 1) × 10. The last argument is the factor for the old content:
  // 0 overwrites, and 1 in the next call adds, so 10 becomes 20.
  assign_group_values(2, v.data(), nullptr, counts.data(), nullptr, 1, 10, 0);
  EXPECT_EQ(v, (std::vector<double>{10, 10, 20}));
  assign_group_values(2, v.data(), nullptr, counts.data(), nullptr, 1, 10, 1);
  EXPECT_EQ(v, (std::vector<double>{20, 20, 40}));
  std::vector<double> w = {1, 2, 3};
  assign_group_values(2, w.data(), nullptr, counts.data(), nullptr, 0, 1, 3);  // value + 3 × target
  EXPECT_EQ(w, (std::vector<double>{3, 6, 10}));
  // Here the markers define the groups. The 2 at row 1 also ends a group at level 1, so row 2 gets
  // the next value.
  const std::vector<uint8_t> markers = {0, 2, 1};
  std::vector<double> z(3);
  assign_group_values_by_markers(3, z.data(), nullptr, markers.data(), nullptr, 0, 1, 0, 1);
  EXPECT_EQ(z, (std::vector<double>{0, 0, 1}));
}

TEST(Grouping, MergeSortedRuns) {
  struct Keys {
    std::vector<int> left, right;
  } keys{{1, 2, 2, 4}, {2, 3}};
  // The comparison has no captures and gets both key lists through arg. Its sign says which side
  // comes first; 0 means the keys match.
  auto compare = [](void* arg, int l, int r, bool* lf, bool* rf) {
    auto* k = static_cast<Keys*>(arg);
    *lf = *rf = false;
    const int a = k->left[static_cast<size_t>(l)], b = k->right[static_cast<size_t>(r)];
    return a < b ? -1 : (a > b ? 1 : 0);
  };
  // The markers split the left side into {1}, {2, 2}, {4} and the right side into {2}, {3}. The
  // merge writes one byte for each distinct key: 1 for left only, 2 for right only, 3 for both,
  // which gives 1, 3, 2, 1 for the keys 1 to 4.
  const std::vector<uint8_t> lm = {1, 0, 1, 1}, rm = {1, 1};
  uint8_t out[8];
  const int n = merge_sorted_runs(out, compare, 4, nullptr, lm.data(), 2, nullptr, rm.data(), &keys);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 3, 2, 1}));
}

TEST(Grouping, RunsAreGrouped) {
  std::vector<int> table(64);
  std::vector<int> lengths(8);
  const std::vector<double> a = {5, 5, 7, 7, 7, 3};
  int dup = -1;
  // Three runs of 2, 3 and 1 rows. The duplicates are the rows beyond the first of each run: 1 + 2
  // + 0 = 3.
  EXPECT_EQ(runs_are_grouped_double(6, a.data(), nullptr, &dup, lengths.data(), 64, table.data(), 100), 3);
  EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.begin() + 3), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(dup, 3);
  // Without a place to count duplicates, a repeated value makes the call fail, even inside one
  // run.
  EXPECT_EQ(runs_are_grouped_double(6, a.data(), nullptr, nullptr, nullptr, 64, table.data(), 100), -1);
  const std::vector<double> b = {5, 7, 5};
  // The 5 comes back after the 7, so equal values are not adjacent and the data is not grouped.
  EXPECT_EQ(runs_are_grouped_double(3, b.data(), nullptr, &dup, nullptr, 64, table.data(), 100), -1);
  // The two zeros differ in their bits but compare equal, so they must form one run.
  const std::vector<double> z = {-0.0, 0.0};
  EXPECT_EQ(runs_are_grouped_double(2, z.data(), nullptr, &dup, lengths.data(), 64, table.data(), 100), 1);
  EXPECT_EQ(lengths[0], 2);
  // A tiny table works in windows and still finds a late reappearance.
  std::vector<double> many;
  for (int i = 0; i < 40; ++i) many.push_back(i);
  many.push_back(3);
  std::vector<int> small(4);
  EXPECT_EQ(runs_are_grouped_double(41, many.data(), nullptr, &dup, nullptr, 4, small.data(), 1000), -1);
  many.back() = 99;
  EXPECT_EQ(runs_are_grouped_double(41, many.data(), nullptr, &dup, nullptr, 4, small.data(), 1000), 41);
  // With a limit of 10 the search may stop early; the result just has to exceed the limit, so
  // callers must not read it as the full count.
  EXPECT_GT(runs_are_grouped_double(41, many.data(), nullptr, &dup, nullptr, 4, small.data(), 10), 10);
  StrnVector s = make_strn({"x", "x", "y", "x"}, 2);
  EXPECT_EQ(runs_are_grouped_string(4, s, nullptr, &dup, nullptr, 64, table.data(), 100), -1);
}

TEST(Grouping, GroupIndexByStringIsStableAndSorted) {
  StrnVector keys = make_strn({"pear", "", "apple", "pear", "fig", "apple"}, 6);
  std::vector<int> codes(6);
  std::vector<uint8_t> markers(6, 0);
  EXPECT_EQ(group_index_by_string(6, codes.data(), markers.data(), keys, nullptr, 0, 100, nullptr, 0), 4);
  // C collation: apple < fig < pear; the empty key (NA) last.
  EXPECT_EQ(codes, (std::vector<int>{2, 5, 4, 0, 3, 1}));
  EXPECT_EQ(markers, (std::vector<uint8_t>{0, 1, 1, 0, 1, 1}));
  std::fill(markers.begin(), markers.end(), 0);
  // With flags 3 the empty key comes first and the rest runs downwards: pear, fig, apple. Equal
  // keys still keep their row order, 0 before 3 and 2 before 5.
  EXPECT_EQ(group_index_by_string(6, codes.data(), markers.data(), keys, nullptr, 3, 100, nullptr, 0), 4);
  EXPECT_EQ(codes, (std::vector<int>{1, 0, 3, 4, 2, 5}));
  // There are four groups, but counting stops as soon as the limit of 2 is passed, so the result
  // is 3.
  EXPECT_EQ(group_index_by_string(6, codes.data(), markers.data(), keys, nullptr, 0, 2, nullptr, 0), 3);
}

TEST(Grouping, OrderFromSequences) {
  std::vector<int> positions(3), counts(3);
  bool unique = false;
  // The lengths cut the codes into the sequences 0, 1, 2 and 0, 2. The first one fixes the whole
  // order, so it is unique.
  const std::vector<int> codes1 = {0, 1, 2, 0, 2}, lengths1 = {3, 2};
  EXPECT_TRUE(order_from_sequences(3, positions.data(), 5, codes1.data(), lengths1.data(), 2, counts.data(), false, &unique));
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(unique);
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 2}));
  // The sequences 0, 1 and 1, 0 contradict each other, so no order exists.
  const std::vector<int> codes2 = {0, 1, 1, 0}, lengths2 = {2, 2};
  EXPECT_FALSE(order_from_sequences(2, positions.data(), 4, codes2.data(), lengths2.data(), 2, counts.data(), false, &unique));
  // The sequences 0, 1 and 0, 2 put 0 first but leave 1 and 2 open, so an order is found that is
  // not unique.
  const std::vector<int> codes3 = {0, 1, 0, 2};
  EXPECT_TRUE(order_from_sequences(3, positions.data(), 4, codes3.data(), lengths2.data(), 2, counts.data(), false, &unique));
  EXPECT_FALSE(unique);
  EXPECT_EQ(positions[0], 0);
  // Each sequence shares one of its two codes with the other: (1/2 + 1/2) / 2.
  EXPECT_DOUBLE_EQ(group_code_overlap(4, codes3.data(), lengths2.data(), 2, 3, counts.data(), false), 0.5);
}

// The CTIME body sorts copies: the caller's texts and observation list stay as they were.
TEST(Grouping, StringGroupingBenchmarkChangesNothing) {
  const std::vector<const char*> source = {"pear", "", "apple", "pear", "fig", "", "apple"};
  const StrnVector texts = make_strn(source, 6);
  // Covers the full list, a backward selection, a single row and no rows.
  struct Case {
    std::vector<int> observations;
  } cases[] = {{{0, 1, 2, 3, 4, 5, 6}}, {{6, 4, 2, 0}}, {{3}}, {{}}};
  for (const Case& c : cases) {
    std::vector<int> observations = c.observations;
    string_grouping_benchmark(texts, observations.data(), static_cast<int>(observations.size()));
    EXPECT_EQ(observations, c.observations);
    for (size_t i = 0; i < source.size(); ++i)
      EXPECT_EQ(std::strncmp(texts.Slot(static_cast<int>(i)), source[i], 6), 0) << i;
  }
}
