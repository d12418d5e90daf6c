// Shifts and differences by frequency unit, checked against walking the calendar day by day.
#include "libs/common/calendar/period_arith.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cal = tabrix::cal;

namespace {

// Mode 2 rounds toward minus infinity: -10 days in weeks, about -1.43, becomes -2.
constexpr int kRoundDownMode = 2;

cal::CalDate ymd(int y, int m, int d, int ms = 0) {
  cal::CalDate out{-1, ms};
  cal::date_from_ymd(out, y, m, d, cal::kNoWindow);
  out.ms = ms;
  return out;
}

// n business days from a date by stepping one calendar day at a time (a weekend start counts
// from the Friday before when moving forward, from the Monday after otherwise).
int brute_business_shift(int day, int n) {
  int w = cal::weekday_of(day);
  // Starting from the far side of the weekend makes the first step land on the nearest business
  // day in the direction of travel, so Saturday + 1 is Monday and Saturday - 1 is Friday.
  if (w > 5) day = n > 0 ? day - (w - 5) : day + (8 - w);
  int step = n > 0 ? 1 : -1;
  for (int k = 0; k != n; k += step) {
    // Weekend days are passed without being counted, so each turn of the outer loop is exactly one
    // business day.
    do day += step;
    while (cal::weekday_of(day) > 5);
  }
  return day;
}

TEST(PeriodArith, MonthUnitsKeepOrClipTheDay) {
  struct Case { cal::CalDate from; int unit; int n; cal::CalDate to; bool exact; };
  const Case cases[] = {
      {ymd(2024, 1, 31), cal::FreqMonthly, 1, ymd(2024, 2, 29), false},
      {ymd(2024, 1, 31), cal::FreqQuarterly, 1, ymd(2024, 4, 30), false},
      {ymd(2024, 2, 29), cal::FreqAnnual, -1, ymd(2023, 2, 28), false},
      {ymd(2024, 1, 15), cal::FreqMonthly, -13, ymd(2022, 12, 15), true},
      {ymd(2024, 1, 15), cal::FreqSemiMonthly, 1, ymd(2024, 1, 30), true},
      {ymd(2024, 1, 15), cal::FreqSemiMonthly, 2, ymd(2024, 2, 15), true},
      {ymd(2024, 1, 1), cal::FreqSemiMonthly, 3, ymd(2024, 2, 16), true},
      {ymd(2024, 1, 1), cal::FreqTenDaily, 2, ymd(2024, 1, 21), true},
      {ymd(2024, 1, 1), cal::FreqTenDaily, 3, ymd(2024, 2, 1), true},
      {ymd(2024, 1, 1), cal::FreqSixthMonthly, 7, ymd(2024, 2, 6), true},
      {ymd(2024, 3, 5, 1234), cal::FreqSemiAnnual, 3, ymd(2025, 9, 5, 1234), true},
  };
  // A false result here means the day was clipped to a shorter month, yet the shifted date is
  // still valid. Parts of a month are split into whole months plus fixed day steps of 15, 10 or 5:
  // seven sixths from 1 January are one month and 5 days, giving 6 February.
  for (const Case& c : cases) {
    cal::CalDate d = c.from;
    EXPECT_EQ(cal::date_shift(d, c.unit, c.n, false), c.exact) << c.unit << " " << c.n;
    EXPECT_EQ(d, c.to) << c.unit << " " << c.n;
  }
}

TEST(PeriodArith, DayAndIntradayUnits) {
  cal::CalDate d = ymd(2024, 3, 5, 23 * 3600000);
  EXPECT_TRUE(cal::date_shift(d, cal::FreqHourly, 1, false));
  // Time past midnight must carry into the day, and the negative shifts below must borrow from it,
  // so that ms stays within one day.
  EXPECT_EQ(d, ymd(2024, 3, 6, 0));
  d = ymd(2024, 3, 6, 30 * 60000);
  EXPECT_TRUE(cal::date_shift(d, cal::FreqHourly, -1, false));
  EXPECT_EQ(d, ymd(2024, 3, 5, 23 * 3600000 + 30 * 60000));
  d = ymd(2024, 3, 5);
  EXPECT_TRUE(cal::date_shift(d, cal::FreqMinutely, 1440 * 3 + 5, false));
  EXPECT_EQ(d, ymd(2024, 3, 8, 5 * 60000));
  d = ymd(2024, 3, 5);
  EXPECT_TRUE(cal::date_shift(d, cal::FreqFortnightly, -2, false));
  EXPECT_EQ(d, ymd(2024, 2, 6));
  d = ymd(2024, 3, 5, 10);
  EXPECT_TRUE(cal::date_shift(d, cal::FreqMsOffset, -11, false));
  // 10 ms minus 11 ms is -1, which becomes the last millisecond of the day before.
  EXPECT_EQ(d, ymd(2024, 3, 4, 86399999));
  d = ymd(9999, 12, 31);
  // Leaving the calendar returns false and also destroys the date, unlike a clipped day, which
  // returns false but keeps a usable one.
  EXPECT_FALSE(cal::date_shift(d, cal::FreqDaily7, 1, false));
  EXPECT_EQ(d, cal::kMissingDate);
  d = ymd(2024, 3, 5);
  // This count does not fit in 32 bits. It has to be rejected as a whole, since cutting it to an
  // int would leave 0 and return the date unchanged.
  EXPECT_FALSE(cal::date_shift(d, cal::FreqDaily7, int64_t{1} << 40, false));
  EXPECT_EQ(d, cal::kMissingDate);
  d = ymd(2024, 3, 5);
  // Fractions count for units with a fixed length inside the day, so 1.5 hours is 90 minutes. For
  // days the fraction is dropped: 2.7 moves two days and leaves the time alone.
  EXPECT_TRUE(cal::date_shift_by(d, cal::FreqHourly, 1.5, false));
  EXPECT_EQ(d, ymd(2024, 3, 5, 90 * 60000));
  EXPECT_TRUE(cal::date_shift_by(d, cal::FreqDaily7, 2.7, false));
  EXPECT_EQ(d, ymd(2024, 3, 7, 90 * 60000));
}

TEST(PeriodArith, TimeOnlyValues) {
  // Time-only values use negative days that count downward as time grows: the total is (-1 - day)
  // x 86400000 + ms. Adding one day's milliseconds to {-1, 5} therefore gives {-2, 5}.
  cal::CalDate d{-1, 5};
  EXPECT_TRUE(cal::date_shift(d, cal::FreqUndated, 86400000, false));
  EXPECT_EQ(d, (cal::CalDate{-2, 5}));
  EXPECT_TRUE(cal::date_shift(d, cal::FreqMsOffset, -86400005, false));
  EXPECT_EQ(d, (cal::CalDate{-1, 0}));
  EXPECT_TRUE(cal::date_shift(d, cal::FreqMsOffset, -1, false));
  // Nothing lies below {-1, 0}, so one millisecond less is the missing date, although the call
  // itself returns true.
  EXPECT_EQ(d, cal::kMissingDate);
  cal::CalDate t{-1, 7};
  // A unit that does not suit the kind of value returns false and leaves the value as it was,
  // unlike a shift out of the calendar, which sets the missing date.
  EXPECT_FALSE(cal::date_shift(t, cal::FreqDaily7, 1, false));
  EXPECT_EQ(t, (cal::CalDate{-1, 7}));
  cal::CalDate dated = ymd(2024, 1, 1);
  EXPECT_FALSE(cal::date_shift(dated, cal::FreqUndated, 1, false));
  EXPECT_EQ(dated, ymd(2024, 1, 1));
}

TEST(PeriodArith, BusinessDayShiftsSkipWeekends) {
  // Friday + 1 is Monday; Saturday + 1 is Monday, with the roll flag Tuesday; Tuesday - 3 is
  // the previous Thursday.
  cal::CalDate d = ymd(2024, 1, 5);
  cal::date_shift(d, cal::FreqDaily5, 1, false);
  EXPECT_EQ(d, ymd(2024, 1, 8));
  d = ymd(2024, 1, 6);
  cal::date_shift(d, cal::FreqDaily5, 1, false);
  EXPECT_EQ(d, ymd(2024, 1, 8));
  d = ymd(2024, 1, 6);
  // The roll flag first moves Saturday to Monday and only then counts, so one business day later
  // is Tuesday.
  cal::date_shift(d, cal::FreqDaily5, 1, true);
  EXPECT_EQ(d, ymd(2024, 1, 9));
  d = ymd(2024, 1, 9);
  cal::date_shift(d, cal::FreqDaily5, -3, false);
  EXPECT_EQ(d, ymd(2024, 1, 4));
  d = ymd(2024, 1, 6);
  cal::date_shift(d, cal::FreqDaily5, 5, false);  // a whole week from a Saturday ends on Friday
  EXPECT_EQ(d, ymd(2024, 1, 12));
  d = ymd(2024, 1, 7);
  // Even a shift of zero moves a weekend date to Monday when the roll flag is set. Without the
  // flag the date stays on the weekend.
  EXPECT_TRUE(cal::date_shift(d, cal::FreqDaily5, 0, true));
  EXPECT_EQ(d, ymd(2024, 1, 8));
  d = ymd(2024, 1, 7);
  EXPECT_TRUE(cal::date_shift(d, cal::FreqDaily5, 0, false));
  EXPECT_EQ(d, ymd(2024, 1, 7));
  const int start = ymd(2024, 1, 1).day;
  for (int day = start; day < start + 21; ++day)
    for (int n = -12; n <= 12; ++n) {
      // Zero is left out because the two differ there by design: the walking version moves a
      // weekend start to Monday, while date_shift without the roll flag keeps it.
      if (n == 0) continue;
      cal::CalDate x{day, 0};
      cal::date_shift(x, cal::FreqDaily5, n, false);
      ASSERT_EQ(x.day, brute_business_shift(day, n)) << day << " " << n;
    }
}

TEST(PeriodArith, BusinessDayDifferencesMatchWalking) {
  const int start = ymd(2024, 1, 1).day;
  for (int a = start; a < start + 28; ++a)
    for (int b = start; b < start + 28; ++b) {
      if (cal::weekday_of(a) > 5 || cal::weekday_of(b) > 5) continue;
      int walked = 0;
      // At most one of the two loops runs, depending on which date is later. The later date itself
      // is not counted, so equal dates give 0 and Friday to Monday gives 1.
      for (int k = b; k < a; ++k) walked += cal::weekday_of(k) <= 5;
      for (int k = a; k < b; ++k) walked -= cal::weekday_of(k) <= 5;
      int diff;
      ASSERT_TRUE(cal::date_diff(diff, cal::CalDate{a, 0}, cal::CalDate{b, 0}, cal::FreqDaily5, 0, nullptr, false));
      ASSERT_EQ(diff, walked) << a << " " << b;
      cal::CalDate back{b, 0};
      cal::date_shift(back, cal::FreqDaily5, diff, false);
      // Both dates are weekdays, so a zero difference only occurs when they are equal and there is
      // no shift to check.
      if (diff != 0) {
        ASSERT_EQ(back.day, a);
      }
    }
  int diff;
  bool weekend = false;
  EXPECT_TRUE(cal::date_diff(diff, ymd(2024, 1, 8), ymd(2024, 1, 5), cal::FreqDaily5, 0, &weekend, false));
  EXPECT_EQ(diff, 1);
  EXPECT_FALSE(weekend);
  // Saturday counts like the following Monday, one business day after Friday. The flag is the only
  // sign that a date fell on a weekend.
  EXPECT_TRUE(cal::date_diff(diff, ymd(2024, 1, 6), ymd(2024, 1, 5), cal::FreqDaily5, 0, &weekend, false));
  EXPECT_EQ(diff, 1);
  EXPECT_TRUE(weekend);
}

TEST(PeriodArith, CalendarDifferencesWithRounding) {
  struct Case { cal::CalDate a, b; int unit, mode, expected; };
  // For positive results mode 0 drops the fraction and mode 1 rounds it up; mode 2 is the floor
  // and mode 3 the ceiling for either sign. From 31 January to 29 February is 0 whole months,
  // although shifting 31 January by one month gives 29 February, so differences do not undo shifts
  // that clip the day. The last part of a month runs to its end, so 31 January is only 2 ten-day
  // steps after the 1st.
  const Case cases[] = {
      {ymd(2024, 3, 31), ymd(2024, 1, 31), cal::FreqMonthly, 0, 2},
      {ymd(2024, 3, 30), ymd(2024, 1, 31), cal::FreqMonthly, 0, 1},
      {ymd(2024, 3, 30), ymd(2024, 1, 31), cal::FreqMonthly, 3, 2},
      {ymd(2024, 2, 29), ymd(2024, 1, 31), cal::FreqMonthly, 0, 0},
      {ymd(2024, 2, 29), ymd(2024, 1, 31), cal::FreqMonthly, 3, 1},
      {ymd(2024, 1, 11), ymd(2024, 1, 1), cal::FreqWeekly, 0, 1},
      {ymd(2024, 1, 11), ymd(2024, 1, 1), cal::FreqWeekly, 1, 2},
      {ymd(2024, 1, 11), ymd(2024, 1, 1), cal::FreqWeekly, 2, 1},
      {ymd(2024, 1, 11), ymd(2024, 1, 1), cal::FreqWeekly, 3, 2},
      {ymd(2024, 1, 1), ymd(2024, 1, 11), cal::FreqWeekly, 2, -2},
      {ymd(2024, 1, 1), ymd(2024, 1, 11), cal::FreqWeekly, 3, -1},
      {ymd(2024, 1, 1), ymd(2024, 1, 1), cal::FreqWeekly, 1, 0},
      {ymd(2025, 6, 30), ymd(2024, 1, 1), cal::FreqQuarterly, 0, 5},
      {ymd(2025, 6, 30), ymd(2024, 1, 1), cal::FreqAnnual, 1, 2},
      {ymd(2024, 1, 31), ymd(2024, 1, 1), cal::FreqTenDaily, 0, 2},
      {ymd(2024, 1, 31), ymd(2024, 1, 1), cal::FreqSemiMonthly, 0, 1},
      {ymd(2024, 1, 31), ymd(2024, 1, 1), cal::FreqSixthMonthly, 0, 5},
      {ymd(2024, 3, 5, 3600000), ymd(2024, 3, 5), cal::FreqMinutely, 0, 60},
      {ymd(2024, 3, 5), ymd(2024, 3, 4, 1), cal::FreqDaily7, 0, 0},
      {ymd(2024, 3, 5), ymd(2024, 3, 4, 1), cal::FreqDaily7, 3, 1},
  };
  for (const Case& c : cases) {
    int r;
    EXPECT_TRUE(cal::date_diff(r, c.a, c.b, c.unit, c.mode, nullptr, false));
    EXPECT_EQ(r, c.expected) << "unit " << c.unit << " mode " << c.mode << " a " << c.a.day << " b " << c.b.day;
  }
}

TEST(PeriodArith, DifferencesInvertShifts) {
  // For every sub-annual calendar unit: d + n units, measured back in units, gives n.
  const cal::CalDate base = ymd(2023, 11, 1);
  // The base date is the first of a month, so no shift has to clip the day. From the 31st, the
  // month-based units would not come back to n.
  for (int unit : {cal::FreqMonthly, cal::FreqSemiMonthly, cal::FreqTenDaily, cal::FreqSixthMonthly,
                   cal::FreqQuarterly, cal::FreqAnnual, cal::FreqWeekly, cal::FreqFortnightly, cal::FreqHourly})
    for (int n = -40; n <= 40; ++n) {
      cal::CalDate d = base;
      cal::date_shift(d, unit, n, false);
      int r;
      ASSERT_TRUE(cal::date_diff(r, d, base, unit, 0, nullptr, false));
      ASSERT_EQ(r, n) << "unit " << unit;
    }
}

// Floor and ceiling of a difference, found by shifting the second date until it passes the first.
TEST(PeriodArith, RoundedDifferencesMatchShifting) {
  // The fixed seed makes each run produce the same dates, so a failure can be repeated. The
  // unsigned arithmetic wraps modulo 2 to the power 32, which is well defined.
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
  for (int unit : {cal::FreqAnnual, cal::FreqSemiAnnual, cal::FreqQuarterly, cal::FreqMonthly, cal::FreqSemiMonthly,
                   cal::FreqTenDaily, cal::FreqSixthMonthly, cal::FreqWeekly, cal::FreqDaily7, cal::FreqHourly}) {
    for (int k = 0; k < 300; ++k) {
      const cal::CalDate second = ymd(2020, 1 + static_cast<int>(next() % 12), 1);  // a period start
      // The first date lies up to 700 days on either side of the second and has a random time, so
      // both signs and inexact differences occur.
      cal::CalDate first{second.day + static_cast<int>(next() % 1400) - 700, static_cast<int>(next() % 86400000)};
      auto shifted = [&](int n) {
        cal::CalDate d = second;
        cal::date_shift(d, unit, n, false);
        return d;
      };
      // Comparing day before ms orders dated values correctly. It would not order time-only
      // values, whose days count downward.
      auto at_or_before = [&](const cal::CalDate& a, const cal::CalDate& b) {
        return a.day < b.day || (a.day == b.day && a.ms <= b.ms);
      };
      // Largest n with shift(second, n) <= first, by bisection over a bracket inside the calendar.
      int a = unit == cal::FreqHourly ? -40000 : (unit >= cal::FreqWeekly ? -3000 : -400);
      // The bracket must reach beyond 700 days yet stay inside the calendar. 40000 hours are about
      // 1666 days and 400 sixths of a month over five years, while 400 years either side of 2020
      // are still valid.
      int b = -a;
      // Throughout the loop, shifted(a) is at or before the first date and shifted(b) is after it.
      // When the two are neighbours, a is the floor.
      while (b - a > 1) {
        int m = a + (b - a) / 2;
        (at_or_before(shifted(m), first) ? a : b) = m;
      }
      const int lo = a;
      int floor_n, ceil_n;
      ASSERT_TRUE(cal::date_diff(floor_n, first, second, unit, kRoundDownMode, nullptr, false));
      ASSERT_TRUE(cal::date_diff(ceil_n, first, second, unit, 3, nullptr, false));
      ASSERT_EQ(floor_n, lo) << "unit " << unit << " first " << first.day << "/" << first.ms << " second " << second.day;
      // If the shift lands exactly on the first date, floor and ceiling agree. Otherwise the
      // ceiling is one more, also for negative values.
      const bool exact = shifted(lo) == first;
      ASSERT_EQ(ceil_n, exact ? lo : lo + 1) << "unit " << unit << " first " << first.day;
    }
  }
}

TEST(PeriodArith, IntradayOverflowIsReported) {
  int r;
  EXPECT_FALSE(cal::date_diff(r, ymd(9999, 1, 1), ymd(1, 1, 1), cal::FreqMillisecond, 0, nullptr, false));
  // A difference too large for an int is held at the nearest limit and the call returns false, so
  // the sign stays right and the value does not wrap.
  EXPECT_EQ(r, INT32_MAX);
  EXPECT_FALSE(cal::date_diff(r, ymd(1, 1, 1), ymd(9999, 1, 1), cal::FreqSecondly, 0, nullptr, false));
  EXPECT_EQ(r, INT32_MIN);
  double x;
  EXPECT_TRUE(cal::date_diff_real(x, ymd(2024, 1, 2), ymd(2024, 1, 1), cal::FreqMillisecond, 0, nullptr, false));
  EXPECT_EQ(x, 86400000.0);
  EXPECT_TRUE(cal::date_diff_real(x, ymd(9999, 1, 1), ymd(1, 1, 1), cal::FreqMillisecond, 0, nullptr, false));
  // Only the later day number is multiplied, which holds because 1 January of year 1 is day 0. The
  // real-valued form has room for this result, so it returns true.
  EXPECT_EQ(x, (static_cast<double>(ymd(9999, 1, 1).day)) * 86400000.0);
  EXPECT_FALSE(cal::date_diff(r, ymd(2024, 1, 1), ymd(2023, 1, 1), cal::FreqNone, 0, nullptr, false));
  // A time-only value and a date cannot be subtracted, and a grid without a unit has nothing to
  // count in.
  EXPECT_FALSE(cal::date_diff(r, cal::CalDate{-1, 5}, ymd(2023, 1, 1), cal::FreqDaily7, 0, nullptr, false));
  EXPECT_TRUE(cal::date_diff(r, cal::CalDate{-1, 5}, cal::CalDate{-2, 1}, cal::FreqUndated, 0, nullptr, false));
  // The second value is one full day plus 1 ms, 86400001 in all, so the difference is negative.
  EXPECT_EQ(r, 5 - 86400001);
}

TEST(PeriodArith, CalendarDifferenceParts) {
  int m, d, ms;
  cal::date_calendar_diff(ymd(2024, 3, 1), ymd(2024, 1, 31), m, d, ms);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);  // 31 January + 1 month is 29 February, one day before 1 March
  int r;
  EXPECT_TRUE(cal::date_diff(r, ymd(2024, 3, 1), ymd(2024, 1, 31), cal::FreqMonthly, kRoundDownMode, nullptr, false));
  EXPECT_EQ(r, 1);
  cal::date_calendar_diff(ymd(2024, 1, 31), ymd(2024, 3, 1, 5), m, d, ms);
  // With the dates swapped, all three parts are negative. The parts share one sign and are never a
  // mix such as -2 months and +28 days.
  EXPECT_EQ(m, -1);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(ms, -5);
}

TEST(PeriodArith, BaseUnitsAndNormalisation) {
  struct Case { int unit; int64_t count; int unit_out; int64_t count_out; };
  for (Case c : {Case{cal::FreqMonthly, 12, cal::FreqAnnual, 1}, Case{cal::FreqMonthly, 3, cal::FreqQuarterly, 1},
                 Case{cal::FreqSecondly, 90, cal::FreqSecondly, 90}, Case{cal::FreqWeekly, 2, cal::FreqFortnightly, 1},
                 Case{cal::FreqHourly, 48, cal::FreqDaily7, 2}, Case{cal::FreqMinutely, 120, cal::FreqHourly, 2},
                 Case{cal::FreqDaily7, 7, cal::FreqWeekly, 1}, Case{cal::FreqDaily5, 5, cal::FreqDaily5, 5},
                 Case{cal::FreqQuarterly, 1, cal::FreqQuarterly, 1}}) {
    int u = c.unit;
    int64_t n = c.count;
    // Unit and count are changed in place, and only when the larger unit divides the count
    // exactly: 120 minutes become 2 hours, but 90 seconds stay. Five business days also stay, as
    // they are not turned into a week.
    cal::freq_unit_normalize(u, n);
    EXPECT_EQ(u, c.unit_out) << c.unit << " " << c.count;
    EXPECT_EQ(n, c.count_out) << c.unit << " " << c.count;
  }
  EXPECT_EQ(cal::freq_unit_ms(cal::FreqWeekly), 604800000);
  // Units without a fixed length in milliseconds, such as business days and months, give -1, which
  // callers must test for before dividing.
  EXPECT_EQ(cal::freq_unit_ms(cal::FreqDaily5), -1);
  EXPECT_EQ(cal::freq_unit_per_day(cal::FreqMinutely), 1440);
  EXPECT_EQ(cal::freq_unit_per_day(cal::FreqMonthly), -1);
}

TEST(PeriodArith, PeriodsOfTheYear) {
  cal::CalDate d;
  EXPECT_TRUE(cal::date_of_period_in_year(d, cal::FreqQuarterly, 2024, 3));
  EXPECT_EQ(d, ymd(2024, 7, 1));
  // Periods of a year are numbered from 1, and a year has only four quarters, so a fifth is
  // refused and does not run into the next year.
  EXPECT_FALSE(cal::date_of_period_in_year(d, cal::FreqQuarterly, 2024, 5));
  EXPECT_TRUE(cal::date_of_period_in_year(d, cal::FreqUndated, 0, 12));
  EXPECT_EQ(d, (cal::CalDate{-1, 12}));
  // Weeks on the grid of a Wednesday: period 1 of 2024 is the first such week starting in 2024.
  EXPECT_TRUE(cal::date_of_anchored_period(d, cal::FreqWeekly, 2024, 1, ymd(2023, 6, 7)));
  // 7 June 2023 is a Wednesday, and 30 weeks later is 3 January 2024. The anchor sets the weekday,
  // not the year.
  EXPECT_EQ(d, ymd(2024, 1, 3));
  int year, index;
  cal::period_index_in_year(ymd(2024, 3, 5).day, 0, cal::FreqMonthly, year, index);
  EXPECT_EQ(year, 2024);
  // This index counts from 0, so March is 2, while the period numbers above start at 1.
  EXPECT_EQ(index, 2);
  // Whole months are counted from January of year 1 as 0, so February 2024 is 2023 x 12 + 1 =
  // 24277. Time within the month adds a share of its own length: noon on the 15th is 14.5 of 29
  // days, exactly half.
  EXPECT_DOUBLE_EQ(cal::fractional_month(ymd(2024, 2, 1)), 2024.0 * 12 + 2 - 13);
  EXPECT_DOUBLE_EQ(cal::fractional_month(ymd(2024, 2, 15, 43200000)), 2024.0 * 12 + 2 - 13 + 14.5 / 29);
}

TEST(PeriodArith, CustomWorkingWeeks) {
  // Monday to Friday between Monday 2024-01-01 and Monday 2024-01-15: ten working days.
  EXPECT_DOUBLE_EQ(cal::custom_week_periods(ymd(2024, 1, 1), ymd(2024, 1, 15), 1, 5, 86400000.0), 10.0);
  // Swapping the dates only changes the sign.
  EXPECT_DOUBLE_EQ(cal::custom_week_periods(ymd(2024, 1, 15), ymd(2024, 1, 1), 1, 5, 86400000.0), -10.0);
  // With all seven days kept, part of a day counts as a fraction: two full days and a half.
  EXPECT_DOUBLE_EQ(cal::custom_week_periods(ymd(2024, 1, 1), ymd(2024, 1, 3, 43200000), 1, 7, 86400000.0), 2.5);
}

TEST(PeriodArith, UnitNamesAndWords) {
  struct Case { const char* word; int unit; };
  // Plain numbers are used so that a change in the unit values themselves is noticed. Case is
  // ignored, but the whole word must match: Qtr is known, while QTRS and dailyx give 0.
  for (Case c : {Case{"quarterly", 3}, Case{"Qtr", 3}, Case{"QTRS", 0}, Case{"d5", 10}, Case{"D7", 11},
                 Case{"dailyx", 0}, Case{"MIN", 13}, Case{"MS", 0}, Case{"biweekly", 8}, Case{"Ten-Day", 6},
                 Case{"7", 11}, Case{"5", 10}, Case{"U", 17}, Case{"", 0}, Case{"Y", 1}})
    EXPECT_EQ(cal::freq_from_name(c.word, static_cast<int>(std::strlen(c.word))), c.unit) << c.word;
  // A word of 33 letters matches no unit and must give 0, like any other unknown word.
  EXPECT_EQ(cal::freq_from_name("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 33), 0);
  EXPECT_EQ(cal::freq_letter(cal::FreqQuarterly), 'Q');
  EXPECT_EQ(cal::freq_letter(cal::FreqSemiMonthly), ':');
  // The flag chooses between two names for the five-day unit: B sets it apart from the seven-day
  // unit, D does not.
  EXPECT_STREQ(cal::freq_unit_name(cal::FreqDaily5, false), "B");
  EXPECT_STREQ(cal::freq_unit_name(cal::FreqDaily5, true), "D");
  EXPECT_STREQ(cal::freq_unit_name(cal::FreqMinutely, false), "Min");
  // A unit number outside the table still gives printable text, never a null pointer.
  EXPECT_STREQ(cal::freq_unit_name(40, false), "?");
}

}  // namespace
