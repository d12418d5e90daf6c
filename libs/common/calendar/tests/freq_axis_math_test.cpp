/*
 * Checks the arithmetic beneath frequency axes: rounded division, ranking of frequencies, time
 * counted inside a daily window, shares of overlapping spans and slot positions within a day.
 * Grids are built from frequency text and dates from calendar parts, so these tests also depend on
 * the parser and the date conversion.
 */
#include "libs/common/calendar/freq_axis_math.h"

#include <gtest/gtest.h>

#include "libs/common/calendar/freq_text.h"

namespace tabrix::cal {
namespace {

// A bad date is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value.
CalDate at(int y, int m, int d, int hh = 0, int mi = 0) {
  CalDate out;
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  out.ms = hh * kMsPerHour + mi * kMsPerMinute;
  return out;
}

FreqGrid parsed(const char* text) {
  FreqGrid g;
  EXPECT_TRUE(parse_freq_grid(g, text, -1, nullptr, nullptr, 2, false, AnchorReading{})) << text;
  return g;
}

TEST(FreqAxisMath, DivRoundAndGcd) {
  struct Case { int64_t a, b; bool up; int64_t q; } cases[] = {
      {7, 2, false, 3}, {7, 2, true, 4}, {-7, 2, false, -4}, {-7, 2, true, -3}, {-6, 2, true, -3}, {0, 5, true, 0}};
  for (const auto& c : cases) EXPECT_EQ(div_round(c.a, c.b, c.up), c.q) << c.a << "/" << c.b;
  EXPECT_EQ(gcd_real(1209600000, 86400000), 86400000);
  EXPECT_EQ(gcd_real(72, 18), 18);
  EXPECT_EQ(gcd_real(6e12, 4e12), 2e12);  // beyond 32 bits: Euclid on doubles
}

TEST(FreqAxisMath, OrderingOfFrequencies) {
  // The result is -1 when the first frequency is the coarser one and 1 when it is the finer.
  EXPECT_EQ(freq_compare(parsed("A"), parsed("Q")), -1);
  EXPECT_EQ(freq_compare(parsed("M"), parsed("Q")), 1);
  EXPECT_EQ(freq_compare(parsed("2A"), parsed("A")), -1);
  EXPECT_EQ(freq_compare(parsed("5"), parsed("D(Mon-Fri)")), 0);
  EXPECT_EQ(freq_compare(parsed("5"), parsed("7")), -1);  // five active days of seven
  EXPECT_EQ(freq_compare(parsed("Q"), parsed("Q")), 0);
}

TEST(FreqAxisMath, WindowedTime) {
  // The last millisecond belongs to the window, hence the - 1; each weekday then holds exactly 8
  // hours.
  DayTimeRange trading{1, 5, 9 * kMsPerHour, 17 * kMsPerHour - 1};
  const double day = 8.0 * kMsPerHour;
  // 2024-01-01 is a Monday.
  EXPECT_EQ(window_time_diff(trading, at(2024, 1, 1, 9), at(2024, 1, 2, 9), false, nullptr), day);
  EXPECT_EQ(window_time_diff(trading, at(2024, 1, 5, 9), at(2024, 1, 8, 9), false, nullptr), day);
  bool moved = false;
  // Saturday noon lies outside the window and moves to Monday 9:00, which leaves one hour until
  // 10:00 and sets moved.
  EXPECT_EQ(window_time_diff(trading, at(2024, 1, 6, 12), at(2024, 1, 8, 10), false, &moved), kMsPerHour);
  EXPECT_TRUE(moved);
  // Friday has one hour left from 16:00, so the second hour runs from Monday 9:00 to 10:00.
  CalDate back = window_time_add(trading, at(2024, 1, 5, 16), 2.0 * kMsPerHour, false);
  EXPECT_EQ(back, at(2024, 1, 8, 10));
  EXPECT_EQ(window_time_add(DayTimeRange{}, at(2024, 1, 1, 23), 2.0 * kMsPerHour, false), at(2024, 1, 2, 1));
  EXPECT_TRUE(is_na(window_time_diff(trading, at(2024, 1, 1), undated_pair(3), false, nullptr)));
  EXPECT_EQ(window_time_diff(trading, undated_pair(3), undated_pair(10), false, nullptr), 7);
}

TEST(FreqAxisMath, OverlapShares) {
  CalDate jan1 = at(2024, 1, 1), jan31_end = at(2024, 1, 31);
  // Span ends are inclusive, so 31 January has to reach its last millisecond to count as a full
  // day.
  jan31_end.ms = kMsPerDay - 1;
  CalDate jan16 = at(2024, 1, 16);
  // The second half of January (16 of 31 days) covered by a span from 16 January on.
  EXPECT_NEAR(span_overlap_fraction(jan16, at(2024, 3, 1), jan1, jan31_end, nullptr), 16.0 / 31, 1e-12);
  EXPECT_EQ(span_overlap_fraction(at(2023, 1, 1), at(2025, 1, 1), jan1, jan31_end, nullptr), 1.0);
  EXPECT_EQ(span_overlap_fraction(at(2024, 2, 1), at(2024, 3, 1), jan1, jan31_end, nullptr), 0.0);
  EXPECT_TRUE(is_na(span_overlap_fraction(kMissingDate, kMissingDate, jan1, jan31_end, nullptr)));
  EXPECT_NEAR(span_overlap_fraction(jan16, kMissingDate, jan16, jan16, nullptr), 1.0, 1e-12);
}

TEST(FreqAxisMath, SlotsInCycles) {
  FreqGrid plain = parsed("Q");
  EXPECT_EQ(grid_slot_in_day(plain, 3, false), -1);
  FreqGrid hours = parsed("H(Mon-Fri,9:00-16:59)");
  ASSERT_GT(hours.inner_keep, 0);
  int per_day = hours.inner_keep;
  // Subtracting the grid's offset makes the index point at slot 2 of a day. Slots count from 0, so
  // from the end the same slot is per_day - 1 - 2.
  EXPECT_EQ(grid_slot_in_day(hours, per_day + 2 - hours.offset, false), 2);
  EXPECT_EQ(grid_slot_in_day(hours, per_day + 2 - hours.offset, true), per_day - 3);
}

}  // namespace
}  // namespace tabrix::cal
