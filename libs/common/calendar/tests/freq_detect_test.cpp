/*
 * Checks how a frequency is inferred from a series of observation dates. Each test passes day
 * numbers, with the time of day as a fraction, through detect, then looks at the unit, multiple
 * and origin found and at the counts of gaps, duplicates and step sizes. Gaps are measured on the
 * grid that was chosen, so the expected counts hold just for that unit and window.
 */
#include "libs/common/calendar/freq_detect.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabrix::cal {
namespace {

// Adds the time as a fraction of a day: 10:30 is 37800 / 86400 = 0.4375.
double day_of(int y, int m, int d, int hour = 0, int minute = 0, int second = 0) {
  CalDate c{0, 0};
  date_from_ymd(c, y, m, d, kNoWindow);
  return c.day + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

CalDate date_of(int y, int m, int d) {
  CalDate c{0, 0};
  date_from_ymd(c, y, m, d, kNoWindow);
  return c;
}

struct Detected {
  bool ok;
  FreqGrid grid;
  FreqDetectCounts counts;
};

// Marks, when given, run parallel to the values and need one entry for each of them.
Detected detect(const std::vector<double>& values, const std::vector<uint8_t>* marks = nullptr) {
  Detected r{};
  r.ok = freq_detect(r.grid, static_cast<int>(values.size()), values.data(), nullptr, marks ? marks->data() : nullptr,
                     r.counts, false);
  return r;
}

TEST(FreqDetect, NoValidDateOrAHoleFails) {
  EXPECT_FALSE(detect({na_double(), na_double()}).ok);
  // A missing value between two dates is a hole and fails; those before the first or after the
  // last date are passed over.
  EXPECT_FALSE(detect({day_of(2001, 1, 1), na_double(), day_of(2001, 1, 3)}).ok);
  EXPECT_TRUE(detect({na_double(), day_of(2001, 1, 1), day_of(2001, 1, 2), na_double()}).ok);
}

TEST(FreqDetect, SingleDateByTimeOfDay) {
  struct Case {
    int hour, minute, second, unit;
  } cases[] = {{0, 0, 0, FreqDaily7}, {10, 30, 0, FreqMinutely}, {10, 30, 15, FreqSecondly}};
  // The finest part of the time that is not zero picks the unit, so midnight alone means daily.
  for (const Case& c : cases) {
    Detected r = detect({day_of(2005, 6, 1, c.hour, c.minute, c.second)});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.grid.unit, c.unit) << c.hour << ":" << c.minute << ":" << c.second;
    EXPECT_EQ(r.grid.mult, 1);
  }
}

TEST(FreqDetect, RegularCalendarUnits) {
  struct Case {
    const char* name;
    std::vector<double> dates;
    int unit, mult;
  } cases[] = {
      {"annual", {day_of(1990, 1, 1), day_of(1991, 1, 1), day_of(1992, 1, 1), day_of(1993, 1, 1)}, FreqAnnual, 1},
      {"every other year", {day_of(1990, 7, 1), day_of(1992, 7, 1), day_of(1996, 7, 1)}, FreqAnnual, 2},
      {"quarterly", {day_of(2000, 1, 1), day_of(2000, 4, 1), day_of(2000, 7, 1), day_of(2000, 10, 1)}, FreqQuarterly, 1},
      {"monthly", {day_of(2000, 1, 1), day_of(2000, 2, 1), day_of(2000, 3, 1)}, FreqMonthly, 1},
      {"semi-annual", {day_of(2000, 1, 1), day_of(2000, 7, 1), day_of(2001, 1, 1)}, FreqSemiAnnual, 1},
      {"ten-daily", {day_of(2000, 1, 1), day_of(2000, 1, 11), day_of(2000, 1, 21), day_of(2000, 2, 1),
                     day_of(2000, 2, 11), day_of(2000, 2, 21)}, FreqTenDaily, 1},
      {"semi-monthly", {day_of(2000, 1, 1), day_of(2000, 1, 16), day_of(2000, 2, 1), day_of(2000, 2, 16),
                        day_of(2000, 3, 1), day_of(2000, 3, 16)}, FreqSemiMonthly, 1},
  };
  for (const Case& c : cases) {
    Detected r = detect(c.dates);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(r.grid.unit, c.unit) << c.name;
    EXPECT_EQ(r.grid.mult, c.mult) << c.name;
    EXPECT_TRUE(r.counts.regular) << c.name;
  }
}

TEST(FreqDetect, MonthEndsArePeriodEnds) {
  Detected r = detect({day_of(2001, 3, 31), day_of(2001, 6, 30), day_of(2001, 9, 30), day_of(2001, 12, 31)});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.unit, FreqQuarterly);
  // The first date closes its quarter, so the origin is where that quarter begins, not the date
  // itself.
  EXPECT_EQ(r.grid.origin.day, date_of(2001, 1, 1).day);
  EXPECT_EQ(r.counts.gaps, 0);
}

TEST(FreqDetect, WeekdayDataAndWeeklyData) {
  std::vector<double> weekdays;
  for (int d = 1; d <= 26; ++d) {
    const int day = date_of(2001, 1, d).day;  // 2001-01-01 is a Monday
    if (weekday_of(day) <= 5) weekdays.push_back(day);
  }
  Detected r = detect(weekdays);
  ASSERT_TRUE(r.ok);
  // The skipped weekends are not gaps, because a five-day week has no periods there.
  EXPECT_EQ(r.grid.unit, FreqDaily5);
  EXPECT_EQ(r.counts.gaps, 0);

  Detected w = detect({day_of(2001, 1, 3), day_of(2001, 1, 10), day_of(2001, 1, 17), day_of(2001, 1, 24)});
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.grid.unit, FreqWeekly);
  EXPECT_EQ(w.grid.origin.day, date_of(2001, 1, 3).day);  // the first Wednesday
}

TEST(FreqDetect, HourlyTradingHoursGetAWindow) {
  std::vector<double> hours;
  for (int d = 1; d <= 12; ++d) {
    const int day = date_of(2001, 1, d).day;
    if (weekday_of(day) > 5) continue;
    // The last observation of a day is at 16:00, but its hour runs on, so the window is expected
    // to end one millisecond before 17:00. Nights and weekends then fall outside the grid and
    // leave no gaps.
    for (int h = 9; h <= 16; ++h) hours.push_back(day + h / 24.0);
  }
  Detected r = detect(hours);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.unit, FreqHourly);
  int fd = 0, ld = 0, fm = 0, lm = 0;
  ASSERT_TRUE(grid_get_bounds(r.grid, fd, ld, fm, lm, false));
  EXPECT_EQ(fd, 1);
  EXPECT_EQ(ld, 5);
  EXPECT_EQ(fm, 9 * kMsPerHour);
  EXPECT_EQ(lm, 17 * kMsPerHour - 1);
  EXPECT_EQ(r.counts.gaps, 0);
}

TEST(FreqDetect, CountsDuplicatesAndGaps) {
  Detected r = detect({day_of(2000, 1, 1), day_of(2000, 2, 1), day_of(2000, 2, 1), day_of(2000, 5, 1),
                       day_of(2000, 6, 1)});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.unit, FreqMonthly);
  // The repeated February counts once as a duplicate and not as a step, so min_step stays 1 rather
  // than 0. February to May is a step of 3 months, which skips 2.
  EXPECT_EQ(r.counts.duplicates, 1);
  EXPECT_EQ(r.counts.gaps, 2);  // March and April
  EXPECT_EQ(r.counts.min_step, 1);
  EXPECT_EQ(r.counts.max_step, 3);
  // A mark above 1 stops the step from the marked observation to the next.
  std::vector<uint8_t> marks = {0, 0, 2, 0, 0};
  // The mark of 2 sits on March 2000. Without it the step of 10 months to January 2001 would leave
  // 9 gaps.
  Detected m = detect({day_of(2000, 1, 1), day_of(2000, 2, 1), day_of(2000, 3, 1), day_of(2001, 1, 1),
                       day_of(2001, 2, 1)}, &marks);
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.counts.gaps, 0);
}

TEST(FreqDetect, EveryOtherDayWithoutTwoDaySteps) {
  // Steps of 4 and 6 days (a Saturday among them, so not business days).
  Detected r = detect({day_of(2001, 1, 2), day_of(2001, 1, 6), day_of(2001, 1, 12), day_of(2001, 1, 16),
                       day_of(2001, 1, 22)});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.unit, FreqDaily7);
  // Steps of 4 and 6 have the common factor 2, yet the multiple stays 1 since no two dates are
  // just 2 days apart.
  EXPECT_EQ(r.grid.mult, 1);
  EXPECT_EQ(r.counts.min_step, 4);
  EXPECT_EQ(r.counts.max_step, 6);
}

TEST(FreqDetect, StandardFrequencyReplacesAGridFullOfGaps) {
  // One date off the first of the month makes the dates daily, with a month of gaps between
  // neighbours; monthly holds them without a clash.
  Detected r = detect({day_of(2000, 1, 1), day_of(2000, 2, 1), day_of(2000, 3, 5), day_of(2000, 4, 1)});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.unit, FreqMonthly);
  // Monthly still holds one date for each month, so there are no gaps, but 5 March is not a period
  // start and the series is not regular.
  EXPECT_FALSE(r.counts.regular);
  EXPECT_EQ(r.counts.gaps, 0);
  EXPECT_EQ(r.grid.origin.day, date_of(2001, 1, 1).day);  // the default dated origin
}

TEST(FreqDetect, UndatedValues) {
  std::vector<double> values;
  // Undated numbers are milliseconds added to day -1, so observation 1 is -1 + 1 / 86400000.
  for (int i = 0; i < 5; ++i) values.push_back(-1.0 + (i + 1) / 86400000.0);  // undated observations 1..5
  Detected r = detect(values);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.grid.unit, FreqUndated);
  EXPECT_EQ(r.grid.mult, 1);
}

}  // namespace
}  // namespace tabrix::cal
