// Identifier grouping: numbering of distinct values within runs, recurrence, ordering and the
// date-part test.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "data/merge/id_grouping.h"
#include "data/merge/tests/import_test_pages.h"

namespace {

using namespace import_test;

// The keys hold a pointer into v, so a vector written inline in a call lasts only until the end of
// that full expression.
IdKeys Numbers(const std::vector<double>& v) { return IdKeys{v.data(), nullptr}; }

TEST(IdGrouping, FirstAppearanceWithinOneRun) {
  const std::vector<double> v{5, 3, 3, 7, dNA, -0.0, 0.0, dNA};
  std::vector<int> groups;
  int repeats = -1;
  // The count of 6 leaves out the last two values, and an empty run list means one single run.
  // Five distinct values are numbered as they appear, and the second 3 is the one repeat.
  EXPECT_EQ(number_distinct_values(6, groups, Numbers(v), nullptr, {}, INT_MAX, &repeats), 5);
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 1, 2, 3, 4}));
  EXPECT_EQ(repeats, 1);
  // NA equals NA, never a number; +0 equals -0; both come back after other values: -1 in one run.
  const std::vector<int> index{4, 7, 5, 6};
  EXPECT_EQ(number_distinct_values(4, groups, Numbers(v), index.data(), {}, INT_MAX, &repeats), 2);
  EXPECT_EQ(groups, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(repeats, 2);
}

TEST(IdGrouping, ValueBackInsideARunOrTooMany) {
  std::vector<int> groups;
  // In one run 1 returns after 2, which gives -1. With runs of two the same values may return, as
  // each run is judged alone. In the last call the limit is 2, and the result 3 says that it was
  // passed, though there are four distinct values.
  EXPECT_EQ(number_distinct_values(3, groups, Numbers({1, 2, 1}), nullptr, {3}, INT_MAX, nullptr), -1);
  EXPECT_EQ(number_distinct_values(4, groups, Numbers({1, 2, 1, 2}), nullptr, {2, 2}, INT_MAX, nullptr), 2);
  EXPECT_EQ(number_distinct_values(4, groups, Numbers({1, 2, 3, 4}), nullptr, {}, 2, nullptr), 3);
}

TEST(IdGrouping, MonthsInsideYears) {
  std::vector<double> months;
  for (int y = 0; y < 3; ++y)
    for (int m = 1; m <= 12; ++m) months.push_back(m);
  std::vector<int> groups, order;
  const std::vector<int> runs{12, 12, 12};
  // Ascending runs give 1, and the descending ones below give 2.
  EXPECT_EQ(run_order_of_values(36, Numbers(months), nullptr, runs, nullptr, nullptr), 1);
  EXPECT_EQ(group_key_candidate(36, Numbers(months), nullptr, runs, 0.3, groups, order, nullptr, INT_MAX), 12);
  for (int p = 0; p < 36; ++p) EXPECT_EQ(groups[static_cast<size_t>(p)], p % 12);
  EXPECT_DOUBLE_EQ(group_recurrence(groups, 12, runs), 1.0);

  // Descending months in every run are ordered by value: month 1 gets rank 0.
  std::vector<double> down;
  for (int y = 0; y < 2; ++y)
    for (int m = 12; m >= 1; --m) down.push_back(m);
  EXPECT_EQ(run_order_of_values(24, Numbers(down), nullptr, {12, 12}, nullptr, nullptr), 2);
  EXPECT_EQ(group_key_candidate(24, Numbers(down), nullptr, {12, 12}, 0.3, groups, order, nullptr, INT_MAX), 12);
  // Numbering by appearance would give month 12 the number 0; ordered by value it gets 11.
  EXPECT_EQ(groups[0], 11);
  EXPECT_EQ(groups[11], 0);
}

TEST(IdGrouping, RareRecurrenceAndOrderAcrossRuns) {
  std::vector<int> groups, order;
  // Each value appears in one run only: recurrence 0.
  EXPECT_EQ(group_key_candidate(4, Numbers({1, 2, 3, 4}), nullptr, {2, 2}, 0.3, groups, order, nullptr, INT_MAX), -1);
  // Not monotone in the runs, but one succession b < a < c agrees with both runs.
  const std::vector<double> v{20, 10, 30, 20, 30};
  EXPECT_EQ(run_order_of_values(5, Numbers(v), nullptr, {3, 2}, nullptr, nullptr), 0);
  EXPECT_EQ(group_key_candidate(5, Numbers(v), nullptr, {3, 2}, 0.3, groups, order, nullptr, INT_MAX), 3);
  // The runs are 20, 10, 30 and 20, 30. The only order that suits both is 20, 10, 30, so 20 gets 0
  // and 10 gets 1, against their numeric order.
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 2, 0, 2}));
  // Runs that contradict each other: no order.
  const std::vector<double> crossed{1, 2, 2, 1};
  // The first run rises and the second falls, which gives 3. Since 1 comes before 2 in one run and
  // after it in the other, no common order exists and the candidate is refused.
  EXPECT_EQ(run_order_of_values(4, Numbers(crossed), nullptr, {2, 2}, nullptr, nullptr), 3);
  EXPECT_EQ(group_key_candidate(4, Numbers(crossed), nullptr, {2, 2}, 0.3, groups, order, nullptr, INT_MAX), -1);
}

class DatePartCandidate : public ImportFixture {};

TEST_F(DatePartCandidate, TextsNumbersAndDates) {
  auto page = undated_page(3);
  seriesAlpha* ok = alpha(*page, "OK", {"Jan 2001", "Feb 2001", "Mar 2001"});
  seriesAlpha* longText = alpha(*page, "LONG", {"a", "b", "c"});
  // Widened first, so that the column can hold the 51 characters. The other two texts are short,
  // so this one alone decides the result.
  longText->SetWidth(60);
  longText->SetText(1, std::string(51, 'x'));
  seriesAlpha* gaps = alpha(*page, "GAPS", {"1", "", "3"});
  series* whole = numeric(*page, "WHOLE", {1, 2, 3});
  series* fraction = numeric(*page, "FRACTION", {1, 2.5, 3});
  series* withNA = numeric(*page, "WITHNA", {1, dNA, 3});
  EXPECT_TRUE(date_part_candidate(*ok, nullptr, 3, nullptr));
  EXPECT_FALSE(date_part_candidate(*longText, nullptr, 3, nullptr)) << "51 characters";
  // Missing entries are refused with a null counter; given a counter, they are accepted and
  // counted.
  EXPECT_FALSE(date_part_candidate(*gaps, nullptr, 3, nullptr));
  int na = 0;
  EXPECT_TRUE(date_part_candidate(*gaps, nullptr, 3, &na));
  EXPECT_EQ(na, 1);
  EXPECT_TRUE(date_part_candidate(*whole, nullptr, 3, nullptr));
  // 2.5 fails as a plain number, yet the same values pass further down once the format code is
  // set.
  EXPECT_FALSE(date_part_candidate(*fraction, nullptr, 3, nullptr));
  EXPECT_FALSE(date_part_candidate(*withNA, nullptr, 3, nullptr));
  EXPECT_TRUE(date_part_candidate(*withNA, nullptr, 3, &na));
  fraction->SetFormatCode(0x70);
  EXPECT_TRUE(date_part_candidate(*fraction, nullptr, 3, nullptr)) << "shown as dates";
  EXPECT_TRUE(is_ascending(3, std::vector<int>{0, 2, 5}.data()));
  // The order must be strict, so the repeated 2 fails.
  EXPECT_FALSE(is_ascending(3, std::vector<int>{0, 2, 2}.data()));
}

}  // namespace
