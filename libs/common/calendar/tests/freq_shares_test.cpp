/*
 * Checks elapsed time and the shares of a period that lie before, after or between dates, with and
 * without a weekday and hour window. Grids are made from text by parsed, and obs turns a date into
 * the period index that the fraction functions take. Expected values are hand-counted days or
 * hours over the length of the period. Missing dates, empty grids and mixed date kinds must give a
 * missing result, not a number.
 */
#include "libs/common/calendar/freq_shares.h"

#include <gtest/gtest.h>

#include "libs/common/calendar/freq_text.h"

namespace tabrix::cal {
namespace {

CalDate at(int y, int m, int d, int hh = 0, int mi = 0) {
  CalDate out{0, 0};
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  out.ms = hh * kMsPerHour + mi * kMsPerMinute;
  return out;
}

FreqGrid parsed(const char* text) {
  FreqGrid g;
  EXPECT_TRUE(parse_freq_grid(g, text, -1, nullptr, nullptr, 2, false, AnchorReading{})) << text;
  return g;
}

// Observation index of the period holding a date.
int obs(const FreqGrid& g, CalDate d) { return freq_period_of(g, d, false, nullptr); }

TEST(TimeDiffAdd, WithAndWithoutWindow) {
  const DayTimeRange trading{1, 5, 9 * kMsPerHour, 17 * kMsPerHour - 1};
  EXPECT_EQ(time_diff(nullptr, at(2024, 1, 5, 16), at(2024, 1, 8, 10)), 66.0 * kMsPerHour);
  // One hour remains on Friday until 17:00 and one has passed on Monday since 9:00. Without the
  // window the same dates are 8 + 48 + 10 = 66 hours apart.
  EXPECT_EQ(time_diff(&trading, at(2024, 1, 5, 16), at(2024, 1, 8, 10)), 2.0 * kMsPerHour);
  EXPECT_EQ(time_add(nullptr, at(2024, 1, 1, 23), 2.0 * kMsPerHour), at(2024, 1, 2, 1));
  EXPECT_EQ(time_add(&trading, at(2024, 1, 5, 16), 2.0 * kMsPerHour), at(2024, 1, 8, 10));
  EXPECT_TRUE(is_na(time_diff(nullptr, at(2024, 1, 1), undated_pair(4))));
  EXPECT_EQ(time_add(nullptr, at(9999, 12, 31, 23), 2.0 * kMsPerHour), kMissingDate);
}

TEST(GridFractions, ShareOfAMonth) {
  const FreqGrid m = parsed("M");
  const int jan = obs(m, at(2001, 1, 1)), feb = obs(m, at(2001, 2, 1));
  // The date itself counts as after: from 11 January, 21 of 31 days remain. Dates outside the
  // month clamp to 1 or 0.
  struct Case { CalDate date; double after; } cases[] = {
      {at(2001, 1, 11), 21.0 / 31}, {at(2001, 1, 1), 1.0}, {at(2000, 12, 5), 1.0},
      {at(2001, 2, 1), 0.0}, {at(2001, 1, 31, 12), 0.5 / 31},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(grid_fraction_after(m, jan, c.date), c.after, 1e-12) << c.date.day;
    EXPECT_NEAR(grid_fraction_before(m, jan, c.date), 1.0 - c.after, 1e-12) << c.date.day;
  }
  // The end is the last millisecond of 14 February, which must count as a full 14 of 28 days.
  EXPECT_NEAR(grid_fraction_covered(m, feb, at(2001, 2, 1), CalDate{at(2001, 2, 14).day, kMsPerDay - 1}), 0.5, 1e-12);
  EXPECT_EQ(grid_fraction_covered(m, feb, at(2001, 1, 1), at(2001, 12, 31)), 1.0);
  EXPECT_EQ(grid_fraction_covered(m, feb, at(2001, 3, 1), at(2001, 3, 31)), 0.0);
  EXPECT_TRUE(is_na(grid_fraction_after(m, jan, kMissingDate)));
  EXPECT_TRUE(is_na(grid_fraction_after(FreqGrid{}, 0, at(2001, 1, 1))));
}

TEST(GridFractions, WindowedAxisCountsActiveTimeOnly) {
  // Hourly trading hours: a date at 9:30 leaves half of the 9:00 hour.
  const FreqGrid h = parsed("H(Mon-Fri,9:00-16:59:59)");
  const int nine = obs(h, at(2024, 1, 8, 9));
  EXPECT_NEAR(grid_fraction_after(h, nine, at(2024, 1, 8, 9, 30)), 0.5, 1e-12);
  const FreqGrid w = parsed("W");
  EXPECT_NEAR(grid_fraction_after(w, obs(w, at(2001, 1, 1)), at(2001, 1, 4)), 4.0 / 7, 1e-12);
}

TEST(GridActiveDays, WeekdaysOfAnObservation) {
  const FreqGrid m = parsed("M"), w = parsed("W"), h = parsed("H(Mon-Fri,9:00-16:59:59)");
  // Weekday ranges may wrap: 5 to 1 means Friday, Saturday, Sunday and Monday, four days in each
  // of February's four weeks, hence 16.
  struct Case { const FreqGrid* g; CalDate d; int first, last; double days; } cases[] = {
      {&w, at(2001, 1, 1), 1, 5, 5},  {&w, at(2001, 1, 1), 6, 7, 2},
      {&m, at(2001, 1, 1), 1, 5, 23},  // January 2001 starts on a Monday
      {&m, at(2001, 2, 1), 6, 7, 8},   {&m, at(2001, 2, 1), 5, 1, 16},  // Friday through Monday
      {&h, at(2024, 1, 8, 9), 1, 7, 0.125},  // one hour of an eight-hour active day
      {&h, at(2024, 1, 8, 9), 6, 7, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(grid_active_days(*c.g, obs(*c.g, c.d), c.first, c.last), c.days, 1e-12) << c.first << "-" << c.last;
  // Weekdays run from 1 to 7, so 0 gives a missing result.
  EXPECT_TRUE(is_na(grid_active_days(m, 0, 0, 5)));
}

}  // namespace
}  // namespace tabrix::cal
