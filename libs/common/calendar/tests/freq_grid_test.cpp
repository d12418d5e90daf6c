// Frequency grids: period indexes and dates, filters, alignment and conversion ratios.
#include "libs/common/calendar/freq_grid.h"

#include <gtest/gtest.h>

namespace cal = tabrix::cal;

namespace {

// The result of date_from_ymd is not checked, so callers must pass real calendar dates. The time
// is stored again after the call, so the value carries ms whatever the call writes there.
cal::CalDate ymd(int y, int m, int d, int ms = 0) {
  cal::CalDate out{-1, ms};
  cal::date_from_ymd(out, y, m, d, cal::kNoWindow);
  out.ms = ms;
  return out;
}

// A refused set-up marks the test as failed but still returns the grid, because the fatal ASSERT
// macros only work in functions that return void.
cal::FreqGrid make(int unit, int mult = 1, cal::CalDate anchor = cal::kDefaultDatedOrigin, int alignment = 2,
                   const cal::DayTimeRange* range = nullptr) {
  cal::FreqGrid g;
  EXPECT_TRUE(cal::grid_set(g, unit, mult, range, anchor, alignment, false));
  return g;
}

constexpr int kHour = 3600000;

TEST(FreqGrid, EmptyGrid) {
  cal::FreqGrid g;
  EXPECT_EQ(cal::freq_period_of(g, ymd(2024, 1, 1), false, nullptr), cal::kIntNA);
  EXPECT_EQ(cal::freq_date_of(g, 3, false), cal::kMissingDate);
}

// Codes 0 to 39 each stand for one pair of unit and multiplier, so decoding and encoding must give
// the code back. Other pairs need not have a code: unit 1 has one for multiplier 20 but none for
// 15.
TEST(FreqGrid, CodesBothWays) {
  for (int code = 0; code < 40; ++code) {
    int unit, mult;
    cal::freq_base_unit(code, unit, mult);
    EXPECT_EQ(cal::freq_code_from_unit(unit, mult), code) << code;
  }
  int unit, mult;
  EXPECT_EQ(cal::freq_base_unit(40, unit, mult), cal::FreqNone);
  EXPECT_EQ(mult, 1);
  EXPECT_EQ(cal::freq_code_from_unit(12, 5), cal::kFreqCodeNone);
  EXPECT_EQ(cal::freq_code_from_unit(1, 15), cal::kFreqCodeNone);
  EXPECT_EQ(cal::freq_code_from_unit(1, 20), 0);
  EXPECT_EQ(cal::freq_code_from_unit(7, 1), cal::kFreqCodeNone);
  EXPECT_EQ(cal::freq_code_from_unit(17, 1), 39);
}

TEST(FreqGrid, IndexAndDateRoundTripForEveryUnit) {
  // Testing the first and last instant of each period catches gaps and overlaps between
  // neighbours. The negative indexes catch division that rounds toward zero: with multiplier 3,
  // the unit just before the anchor belongs to period -1, not 0.
  for (int unit = cal::FreqAnnual; unit <= cal::FreqSecondly; ++unit)
    for (int mult : {1, 2, 3}) {
      cal::FreqGrid g = make(unit, mult, ymd(2001, 1, 1));
      for (int i = -30; i <= 30; ++i) {
        cal::CalDate start = cal::freq_date_of(g, i, false), end = cal::freq_date_of(g, i, true);
        ASSERT_EQ(cal::freq_period_of(g, start, false, nullptr), i) << unit << "x" << mult;
        ASSERT_EQ(cal::freq_period_of(g, end, false, nullptr), i) << unit << "x" << mult;
        ASSERT_EQ(cal::freq_round_date(g, end, false, false, nullptr), start);
      }
    }
}

TEST(FreqGrid, FiveDayUnit) {
  cal::FreqGrid g = make(cal::FreqDaily5, 1, ymd(2024, 1, 1));
  bool moved = false;
  // Monday 1 January is period 0 and Friday is period 4, so Saturday rolls forward to Monday 8
  // January, period 5. The flag reports that the date itself was not a business day.
  int sat = cal::freq_period_of(g, ymd(2024, 1, 6), false, &moved);
  EXPECT_TRUE(moved);
  EXPECT_EQ(sat, cal::freq_period_of(g, ymd(2024, 1, 8), false, nullptr));
  EXPECT_EQ(cal::freq_date_of(g, 4, false), ymd(2024, 1, 5));
  EXPECT_EQ(cal::freq_date_of(g, 4, true), ymd(2024, 1, 5, 86399999));
  cal::FreqGrid two = make(cal::FreqDaily5, 2, ymd(2024, 1, 1), 1);
  EXPECT_EQ(cal::freq_date_of(two, 0, true), ymd(2024, 1, 1, 86399999));  // end of its first day
  // A weekly period ending on Sunday maps back to the Friday before.
  cal::FreqGrid weeks = make(cal::FreqWeekly, 1, ymd(2024, 1, 1));
  // Rolling forward, as freq_period_of does above, would give Monday 8 January, which already
  // belongs to the next week.
  int last = cal::grid_index_from(g, weeks, 0, true);
  EXPECT_EQ(cal::freq_date_of(g, last, false), ymd(2024, 1, 5));
}

TEST(FreqGrid, HourlyWorkingWeekFilter) {
  // Both ends of the range are inclusive. The last millisecond is 17:59:59.999, so the window
  // holds nine whole hours, the last one starting at 17:00.
  cal::DayTimeRange r{1, 5, 9 * kHour, 17 * kHour + 59 * 60000 + 59999};
  cal::FreqGrid g = make(cal::FreqHourly, 1, ymd(2024, 1, 1), 2, &r);
  // The inner pair filters hours within a day, 9 of 24. The outer pair filters days within a week
  // but is also counted in hours: 5 x 24 = 120 of 7 x 24 = 168.
  EXPECT_EQ(g.inner_keep, 9);
  EXPECT_EQ(g.inner_cycle, 24);
  EXPECT_EQ(g.outer_keep, 120);
  EXPECT_EQ(g.outer_cycle, 168);
  bool moved = false;
  // Saturday 10:00 lies inside the daily window but on a filtered day, so it moves to the first
  // kept hour after it, Monday 9:00.
  int p = cal::freq_period_of(g, ymd(2024, 1, 6, 10 * kHour), false, &moved);
  EXPECT_TRUE(moved);
  EXPECT_EQ(cal::freq_date_of(g, p, false), ymd(2024, 1, 8, 9 * kHour));
  // Only kept hours count: 9 hours on each of 5 days make 45 in a week, not 168.
  EXPECT_DOUBLE_EQ(cal::freq_conversion_ratio(g, cal::FreqWeekly, 1), 45.0);
  int bounds[4];
  EXPECT_EQ(cal::grid_get_code(g, bounds), 26);
  EXPECT_EQ(bounds[0], 1);
  EXPECT_EQ(bounds[1], 5);
  EXPECT_EQ(bounds[2], 32400000);
  EXPECT_EQ(bounds[3], 64799999);
  // Period 0 is the hour that holds the anchor (Monday 09:00).
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2024, 1, 1, 9 * kHour));
  // Consecutive indexes must step over the closed hours in both directions, so index -1 is the
  // last kept hour before the anchor, Friday 17:00.
  for (int i = -100; i <= 100; ++i)
    ASSERT_EQ(cal::freq_period_of(g, cal::freq_date_of(g, i, false), false, nullptr), i);
  // Period 10 is Tuesday 10:00: the second hour of the next day's window.
  int q0, rem0, q, rem;
  // With nine kept hours a day, 10 = 1 x 9 + 1 gives one cycle and remainder 1. The cycles are
  // compared with that of period 0, since the test does not fix the number of the cycle it falls
  // in.
  cal::grid_cycle_position(g, 0, 1, q0, rem0);
  cal::grid_cycle_position(g, 10, 1, q, rem);
  EXPECT_EQ(rem0, 0);
  EXPECT_EQ(q - q0, 1);
  EXPECT_EQ(rem, 1);
}

TEST(FreqGrid, DailyWeekdayFilterAndFiveDayConversion) {
  cal::FreqGrid g;
  cal::grid_init(g, cal::FreqDaily7, 1, cal::kDefaultDatedOrigin, 0, false);
  // With the first flag true, a Monday to Friday range over the whole day turns the grid into the
  // five-day unit, which needs no filter, so the inner cycle is 0.
  EXPECT_TRUE(cal::grid_set_bounds(g, 1, 5, 0, 86399999, true, false));
  EXPECT_EQ(g.unit, cal::FreqDaily5);
  EXPECT_EQ(g.inner_cycle, 0);
  cal::grid_init(g, cal::FreqDaily7, 1, cal::kDefaultDatedOrigin, 0, false);
  // With the flag false the same range stays a filter on the seven-day unit, keeping 5 of every 7
  // days. The grid is initialised again first because the previous call changed its unit.
  EXPECT_TRUE(cal::grid_set_bounds(g, 1, 5, 0, 86399999, false, false));
  EXPECT_EQ(g.inner_keep, 5);
  EXPECT_EQ(g.inner_cycle, 7);
  int bounds[4];
  EXPECT_EQ(cal::grid_get_code(g, bounds), 19);
  EXPECT_EQ(bounds[1], 5);
  EXPECT_EQ(bounds[3], 86399999);
  EXPECT_TRUE(cal::grid_matches_bounds(g, 1, 5, 0, 86399999));
  EXPECT_FALSE(cal::grid_matches_bounds(g, 1, 4, 0, 86399999));
  cal::FreqGrid bad;
  cal::grid_init(bad, cal::FreqHourly, 5, cal::kDefaultDatedOrigin, 0, false);  // 5 does not divide 24
  // Five-hour periods would straddle midnight, so a weekday filter cannot keep or drop whole
  // periods, and the bounds are refused even though they cover the full day.
  EXPECT_FALSE(cal::grid_set_bounds(bad, 1, 5, 0, 86399999, false, false));
}

TEST(FreqGrid, AlignmentOfAnnualAndWeeklyGrids) {
  // An anchor on the last day of a month is taken as the end of a period under alignment 2, so the
  // year runs from 1 July 2022 to the anchor. The mid-month anchor below starts its year in its
  // own month instead.
  cal::FreqGrid g = make(cal::FreqAnnual, 1, ymd(2023, 6, 30));
  EXPECT_EQ(g.origin, ymd(2022, 7, 1));
  EXPECT_EQ(cal::freq_date_of(g, 0, false), ymd(2022, 7, 1));
  EXPECT_EQ(cal::freq_date_of(g, 0, true), ymd(2023, 6, 30, 86399999));
  EXPECT_EQ(make(cal::FreqAnnual, 1, ymd(2023, 3, 15)).origin, ymd(2023, 3, 1));
  // Alignment 106 fixes a July start, so the year that holds 15 March 2023 began on 1 July 2022.
  // Alignment 3 gives the calendar year.
  EXPECT_EQ(make(cal::FreqAnnual, 1, ymd(2023, 3, 15), 106).origin, ymd(2022, 7, 1));
  EXPECT_EQ(make(cal::FreqAnnual, 1, ymd(2023, 3, 15), 3).origin, ymd(2023, 1, 1));
  EXPECT_EQ(cal::weekday_of(make(cal::FreqWeekly, 1, ymd(2024, 3, 8)).origin.day), 5);  // the anchor's Friday
  // Friday 8 March goes back to the Wednesday of its week under alignment 202, and to the Monday
  // under alignment 4.
  EXPECT_EQ(make(cal::FreqWeekly, 1, ymd(2024, 3, 8), 202).origin, ymd(2024, 3, 6));
  EXPECT_EQ(make(cal::FreqWeekly, 1, ymd(2024, 3, 8), 4).origin, ymd(2024, 3, 4));
  // The origin is set back to January although the anchor is in March, so origin must not be read
  // as the start of the anchor's month.
  EXPECT_EQ(make(cal::FreqMonthly, 2, ymd(2024, 3, 8)).origin, ymd(2024, 1, 1));
  cal::FreqGrid q = make(cal::FreqQuarterly, 1, ymd(2001, 3, 31));
  EXPECT_EQ(q.origin, ymd(2001, 1, 1));
  EXPECT_EQ(q.offset, 0);
  cal::FreqGrid f = make(cal::FreqFortnightly, 1, ymd(2024, 3, 8), 4);
  EXPECT_EQ(cal::fortnight_day(f.origin.day), 1);
}

// An undated unit needs an undated anchor, whose day is negative, and a dated unit needs a dated
// one. A mismatch returns false and leaves the grid with no unit.
TEST(FreqGrid, AnchorKindMustSuitTheUnit) {
  cal::FreqGrid g;
  EXPECT_FALSE(cal::grid_set(g, cal::FreqUndated, 1, nullptr, ymd(2024, 1, 1), 2, false));
  EXPECT_EQ(g.unit, cal::FreqNone);
  EXPECT_FALSE(cal::grid_set(g, cal::FreqMonthly, 1, nullptr, cal::kUndatedOrigin, 2, false));
  EXPECT_EQ(g.unit, cal::FreqNone);
  EXPECT_TRUE(cal::grid_set(g, cal::FreqUndated, 1, nullptr, cal::kUndatedOrigin, 2, false));
  EXPECT_FALSE(cal::grid_is_shifted_undated(g));
  EXPECT_EQ(cal::freq_round_date(g, cal::CalDate{-1, 7}, false, false, nullptr), (cal::CalDate{-1, 7}));
  // An undated anchor other than kUndatedOrigin is accepted, but the grid then counts as shifted.
  EXPECT_TRUE(cal::grid_set(g, cal::FreqUndated, 1, nullptr, cal::CalDate{-1, 5}, 2, false));
  EXPECT_TRUE(cal::grid_is_shifted_undated(g));
}

TEST(FreqGrid, ConversionRatios) {
  EXPECT_DOUBLE_EQ(cal::freq_conversion_ratio(make(cal::FreqQuarterly), cal::FreqAnnual, 1), 4.0);
  EXPECT_DOUBLE_EQ(cal::freq_conversion_ratio(make(cal::FreqDaily5), cal::FreqWeekly, 1), 5.0);
  // The ratio is one week over an average month, about 0.23. Six times 438300000 ms is 30.4375
  // days, a twelfth of 365.25.
  EXPECT_DOUBLE_EQ(cal::freq_conversion_ratio(make(cal::FreqMonthly), cal::FreqWeekly, 1),
                   604800000.0 / 6.0 / 438300000.0);
  cal::FreqGrid u = make(cal::FreqUndated, 1, cal::kUndatedOrigin);
  // An undated grid has no place in the calendar, so no ratio to a year exists.
  EXPECT_TRUE(cal::is_na(cal::freq_conversion_ratio(u, cal::FreqAnnual, 1)));
}

TEST(FreqGrid, NaturalOriginsAndSimpleGrids) {
  cal::FreqGrid g;
  cal::grid_init(g, cal::FreqQuarterly, 1, ymd(2024, 4, 1), 0, false);
  EXPECT_TRUE(cal::grid_has_natural_origin(g));
  // The check reads the origin as it stands: 1 April starts a calendar quarter and 1 May does not.
  g.origin = ymd(2024, 5, 1);
  EXPECT_FALSE(cal::grid_has_natural_origin(g));
  cal::grid_init(g, cal::FreqSixthMonthly, 1, ymd(2024, 1, 31), 0, false);
  EXPECT_TRUE(cal::grid_has_natural_origin(g));
  cal::grid_init(g, cal::FreqMonthly, 1, ymd(2024, 1, 1), 0, false);
  EXPECT_TRUE(cal::grid_is_simple(g));
  cal::grid_init(g, cal::FreqHourly, 1, ymd(2024, 1, 1), 0, false);
  EXPECT_FALSE(cal::grid_is_simple(g));
}

TEST(FreqGrid, YearAndPeriod) {
  cal::FreqGrid q = make(cal::FreqQuarterly);
  int y, p;
  cal::freq_year_period(q, ymd(2024, 8, 15), false, y, p);
  EXPECT_EQ(y, 2024);
  EXPECT_EQ(p, 3);
  cal::CalDate d;
  EXPECT_TRUE(cal::grid_date_from_year_period(q, d, 2024, 3, false, cal::kNoWindow, false));
  EXPECT_EQ(d, ymd(2024, 7, 1));
  // The two-digit year 24 becomes 2024 through the window argument 30, and the true flag asks for
  // the last instant of the quarter instead of its first.
  EXPECT_TRUE(cal::grid_date_from_year_period(q, d, 24, 3, true, 30, false));
  EXPECT_EQ(d, ymd(2024, 9, 30, 86399999));
  EXPECT_FALSE(cal::grid_date_from_year_period(q, d, 2024, 5, false, cal::kNoWindow, false));
  cal::FreqGrid w = make(cal::FreqWeekly, 1, ymd(2024, 1, 3));  // Wednesday weeks
  cal::freq_year_period(w, ymd(2024, 1, 2), false, y, p);
  EXPECT_EQ(y, 2023);  // the week starting 27 December 2023
  // A week belongs to the year it starts in. These 121 weeks cross several year ends, where the
  // period number restarts and a wrong week count would show.
  for (int i = -60; i <= 60; ++i) {
    cal::CalDate start = cal::freq_date_of(w, i, false);
    cal::freq_year_period(w, start, false, y, p);
    ASSERT_TRUE(cal::grid_date_from_year_period(w, d, y, p, false, cal::kNoWindow, false)) << i;
    ASSERT_EQ(d, start) << i;
  }
}

TEST(FreqGrid, DayTimeRangeClampAndMeasure) {
  cal::DayTimeRange r{1, 5, 9 * kHour, 17 * kHour - 1};
  int day = ymd(2024, 1, 6).day, ms = 12 * kHour;  // Saturday noon
  EXPECT_TRUE(cal::day_time_clamp(r, day, ms, true));
  EXPECT_EQ((cal::CalDate{day, ms}), ymd(2024, 1, 8, 9 * kHour));
  // The clamp edits day and ms in place, so both are set back before trying the other direction.
  day = ymd(2024, 1, 6).day;
  ms = 12 * kHour;
  EXPECT_TRUE(cal::day_time_clamp(r, day, ms, false));
  // Moving back lands on the exclusive end of the window, one millisecond past last_ms, while
  // moving forward lands on its first millisecond.
  EXPECT_EQ((cal::CalDate{day, ms}), ymd(2024, 1, 5, 17 * kHour));
  day = ymd(2024, 1, 5).day;
  ms = 10 * kHour;
  EXPECT_FALSE(cal::day_time_clamp(r, day, ms, true));
  cal::DayTimeRange weekdays{1, 5, 0, 86399999};
  day = ymd(2024, 1, 7).day;  // Sunday
  ms = 0;
  EXPECT_TRUE(cal::day_time_clamp(weekdays, day, ms, false));
  EXPECT_EQ(day, ymd(2024, 1, 5).day);
  EXPECT_EQ(ms, 86400000);  // one past Friday's last millisecond
  day = -1;
  EXPECT_FALSE(cal::day_time_clamp(r, day, ms, true));
  // Friday 16:00 to Monday 10:00 keeps one hour on Friday and one on Monday.
  bool moved = true;
  EXPECT_DOUBLE_EQ(cal::day_time_measure(&r, ymd(2024, 1, 5, 16 * kHour), ymd(2024, 1, 8, 10 * kHour), false, &moved),
                   2.0 * kHour);
  // The flag was true before the call, so this proves that the call clears it when neither end had
  // to move.
  EXPECT_FALSE(moved);
  EXPECT_DOUBLE_EQ(cal::day_time_measure(&r, ymd(2024, 1, 1, 9 * kHour), ymd(2024, 1, 8, 9 * kHour), false, nullptr),
                   40.0 * kHour);
  EXPECT_DOUBLE_EQ(cal::day_time_measure(nullptr, ymd(2024, 1, 1), ymd(2024, 1, 2), false, nullptr), 86400000.0);
  // Two time-only values are simply subtracted and the window is ignored. One dated and one
  // time-only value have no common scale, so the result is missing.
  EXPECT_DOUBLE_EQ(cal::day_time_measure(&r, cal::CalDate{-1, 3}, cal::CalDate{-1, 10}, false, nullptr), 7.0);
  EXPECT_TRUE(cal::is_na(cal::day_time_measure(&r, cal::CalDate{-1, 3}, ymd(2024, 1, 1), false, nullptr)));
  // A window past midnight (22:00 to 02:00).
  cal::DayTimeRange night{1, 7, 22 * kHour, 2 * kHour - 1};
  day = ymd(2024, 1, 2).day;
  ms = kHour;
  // With first_ms greater than last_ms the window wraps, so 1:00 is inside it. 3:00 is outside and
  // moves forward to 22:00 on the same day.
  EXPECT_FALSE(cal::day_time_clamp(night, day, ms, true));
  ms = 3 * kHour;
  EXPECT_TRUE(cal::day_time_clamp(night, day, ms, true));
  EXPECT_EQ(ms, 22 * kHour);
}

}  // namespace
