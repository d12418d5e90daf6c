// Day numbers, weeks and names against values computed independently (Python's datetime:
// toordinal() - 1, isoweekday(), isocalendar()).
#include "libs/common/calendar/calendar_core.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cal = tabrix::cal;

namespace {

// Checks day numbers, week dates, business days, times, names and small text helpers, with 1
// January of year 1 as day 0 and weekdays running from 1 for Monday to 7 for Sunday. Literal
// tables pin the values down, round trips show that paired conversions agree, and a slow count of
// weekdays stands beside the business-day arithmetic. The tests share no mutable state, so they
// can run in any order. Many of them also fix what a refused input leaves in the output, because
// callers can see that value.
struct KnownDate { int year, month, day, day_number, weekday, day_of_year; };
// The rows sit where the calendar rules change. 1 March is day 60 in the years 100 and 1900, which
// have no 29 February, while year 400 runs to day 366. 1582-10-15 is day 288, so the Gregorian
// rules reach back without the historical ten-day gap. 9999-12-31 is the last supported day,
// 3652058.
constexpr KnownDate kKnownDates[] = {
    {1, 1, 1, 0, 1, 1},           {1, 12, 31, 364, 1, 365},      {4, 2, 29, 1154, 7, 60},
    {100, 3, 1, 36218, 1, 60},    {400, 12, 31, 146096, 7, 366}, {1582, 10, 15, 577735, 5, 288},
    {1899, 12, 30, 693593, 6, 364}, {1899, 12, 31, 693594, 7, 365}, {1900, 1, 1, 693595, 1, 1},
    {1900, 2, 28, 693653, 3, 59}, {1900, 3, 1, 693654, 4, 60},   {1960, 1, 1, 715509, 5, 1},
    {1970, 1, 1, 719162, 4, 1},   {2000, 1, 1, 730119, 6, 1},    {2000, 2, 29, 730178, 2, 60},
    {2001, 1, 1, 730485, 1, 1},   {2024, 3, 5, 738949, 2, 65},   {2100, 3, 1, 766703, 1, 60},
    {9999, 12, 31, 3652058, 5, 365},
};

TEST(CalendarCore, KnownDatesBothWays) {
  for (const KnownDate& k : kKnownDates) {
    SCOPED_TRACE(k.day_number);
    cal::CalDate d{-1, 0};
    EXPECT_TRUE(cal::date_from_ymd(d, k.year, k.month, k.day, cal::kNoWindow));
    EXPECT_EQ(d.day, k.day_number);
    EXPECT_EQ(cal::weekday_of(k.day_number), k.weekday);
    int y, m, dd, doy;
    cal::date_ymd(k.day_number, y, m, dd);
    EXPECT_EQ(y, k.year);
    EXPECT_EQ(m, k.month);
    EXPECT_EQ(dd, k.day);
    cal::year_and_day_of_year(k.day_number, y, doy);
    EXPECT_EQ(doy, k.day_of_year);
    // Closes the loop through the second constructor: year and day of year must lead back to the
    // same number.
    EXPECT_EQ(cal::date_from_ydoy(k.year, k.day_of_year), k.day_number);
  }
}

// Visits each day number once and needs no table: every step must either add one to the day of
// year or start a new year. ASSERT stops at the first bad day, where EXPECT could print millions
// of failures.
TEST(CalendarCore, EveryDayRoundTripsAndAdvancesByOne) {
  // Stands for a day just before the calendar, so that day 0 has to come out as year 1, day 1.
  int prev_year = 1, prev_doy = 0;
  for (int day = 0; day <= cal::kMaxDay; ++day) {
    int y, doy;
    cal::year_and_day_of_year(day, y, doy);
    if (y == prev_year) {
      ASSERT_EQ(doy, prev_doy + 1) << day;
    } else {
      ASSERT_EQ(y, prev_year + 1) << day;
      // A new year may begin only after the previous one has run its full length, 365 or 366 days.
      ASSERT_EQ(prev_doy, cal::days_in_year(prev_year)) << day;
      ASSERT_EQ(doy, 1) << day;
    }
    prev_year = y;
    prev_doy = doy;
  }
  EXPECT_EQ(prev_year, 9999);
}

TEST(CalendarCore, LeapYearsAndMonthLengths) {
  struct Case { int year; bool leap; };
  for (Case c : {Case{1900, false}, Case{2000, true}, Case{2023, false}, Case{2024, true}, Case{2100, false},
                 Case{2400, true}, Case{4, true}, Case{1, false}})
    EXPECT_EQ(cal::is_leap_year(c.year), c.leap) << c.year;
  EXPECT_EQ(cal::days_in_month(2024, 2), 29);
  EXPECT_EQ(cal::days_in_month(2023, 2), 28);
  EXPECT_EQ(cal::days_in_month(1900, 2), 28);
  EXPECT_EQ(cal::days_in_month(2024, 4), 30);
  EXPECT_EQ(cal::days_in_month(2024, 12), 31);
  // A month outside the year has length 0, so callers can tell it from a real month.
  EXPECT_EQ(cal::days_in_month(2024, 13), 0);
}

// There are two kinds of refusal. A day too large for its month is clipped and still reported as
// false, whereas a month outside the year leaves no date at all.
TEST(CalendarCore, YmdValidationAndClipping) {
  cal::CalDate d{-1, 0};
  EXPECT_FALSE(cal::date_from_ymd(d, 2024, 4, 31, cal::kNoWindow));  // clipped to 30 April
  int y, m, dd;
  cal::date_ymd(d.day, y, m, dd);
  EXPECT_EQ(dd, 30);
  EXPECT_FALSE(cal::date_from_ymd(d, 2024, 13, 1, cal::kNoWindow));
  EXPECT_EQ(d, cal::kMissingDate);
  EXPECT_FALSE(cal::date_from_ymd(d, 10000, 1, 1, cal::kNoWindow));
  // 2023 has 365 days, so day 366 gives -1 and does not run on into 2024.
  EXPECT_EQ(cal::date_from_ydoy(2023, 366), -1);
  EXPECT_EQ(cal::date_from_ydoy(2024, 366), cal::date_from_ydoy(2024, 365) + 1);
  EXPECT_EQ(cal::date_from_ydoy(0, 1), -1);
}

// With a window of 30, years 0 to 29 land in 2000 to 2029 and 30 to 99 in 1930 to 1999. Years from
// 100 up are taken as written, and kNoWindow leaves even 29 alone.
TEST(CalendarCore, TwoDigitYearWindow) {
  EXPECT_EQ(cal::window_year(29, 30), 2029);
  EXPECT_EQ(cal::window_year(30, 30), 1930);
  EXPECT_EQ(cal::window_year(0, 30), 2000);
  EXPECT_EQ(cal::window_year(99, 30), 1999);
  EXPECT_EQ(cal::window_year(100, 30), 100);
  EXPECT_EQ(cal::window_year(29, cal::kNoWindow), 29);
}

struct IsoCase { int year, month, day, iso_year, week, weekday; };
// The ISO year differs from the calendar year in both directions: 2021-01-03 still belongs to week
// 53 of 2020, while 2024-12-30 already opens week 1 of 2025.
constexpr IsoCase kIsoCases[] = {
    {2021, 1, 3, 2020, 53, 7},  {2024, 12, 30, 2025, 1, 1}, {2020, 12, 31, 2020, 53, 4},
    {2015, 12, 31, 2015, 53, 4}, {2016, 1, 1, 2015, 53, 5}, {2026, 12, 19, 2026, 51, 6},
    {2004, 12, 31, 2004, 53, 5}, {2005, 1, 2, 2004, 53, 7}, {2008, 12, 29, 2009, 1, 1},
    {1, 1, 1, 1, 1, 1},
};

TEST(CalendarCore, IsoWeeksAgainstIsocalendar) {
  for (const IsoCase& c : kIsoCases) {
    cal::CalDate d{-1, 0};
    cal::date_from_ymd(d, c.year, c.month, c.day, cal::kNoWindow);
    int iy, w, wd;
    cal::iso_week_date_of(d.day, iy, w, wd);
    EXPECT_EQ(iy, c.iso_year) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(w, c.week);
    EXPECT_EQ(wd, c.weekday);
    cal::CalDate back{-1, 0};
    ASSERT_TRUE(cal::date_from_iso_week_date(back, c.iso_year, c.week, c.weekday));
    EXPECT_EQ(back.day, d.day);
  }
  cal::CalDate d{-1, 0};
  EXPECT_FALSE(cal::date_from_iso_week(d, 2021, 53));  // 2021 has 52 weeks
  EXPECT_TRUE(cal::date_from_iso_week(d, 2020, 53));
}

// Covers 1995 through 2034, the end being exclusive. A round trip cannot reveal an error that both
// conversions share, so it complements the fixed table above and does not replace it.
TEST(CalendarCore, IsoWeekRoundTripOverDecades) {
  for (int day = cal::date_from_ydoy(1995, 1); day < cal::date_from_ydoy(2035, 1); ++day) {
    int iy, w, wd;
    cal::iso_week_date_of(day, iy, w, wd);
    cal::CalDate back{-1, 0};
    ASSERT_TRUE(cal::date_from_iso_week_date(back, iy, w, wd)) << day;
    ASSERT_EQ(back.day, day);
  }
}

// Here week n means the n-th occurrence of a weekday in the year, not the ISO week. 2024 starts on
// a Monday and has 53 of them, the last on 30 December, so a 54th is refused.
TEST(CalendarCore, NthWeekdayOfYear) {
  cal::CalDate d{-1, 0};
  ASSERT_TRUE(cal::date_from_week(d, 2024, 1, 1));  // 1 January 2024 is a Monday
  EXPECT_EQ(d.day, 738885);
  ASSERT_TRUE(cal::date_from_week(d, 2024, 2, 3));  // second Wednesday: 10 January
  EXPECT_EQ(d.day, 738885 + 9);
  EXPECT_FALSE(cal::date_from_week(d, 2024, 54, 1));
}

// Business days counted by walking the calendar.
int brute_business_day(int year, int doy) {
  int j = cal::date_from_ydoy(year, 1), count = 0;
  for (int k = 0; k < doy; ++k)
    if (cal::weekday_of(j + k) <= 5) ++count;
  // A weekend day takes the number of the Monday after it. For Saturday 6 January 2024 the loop
  // counts 5 weekdays and the result is 6.
  return cal::weekday_of(j + doy - 1) > 5 ? count + 1 : count;
}

TEST(CalendarCore, BusinessDaysAgainstWalkingTheCalendar) {
  // 2023 starts on a Sunday and 2028 on a Saturday, which exercises a year that opens on a
  // weekend; 2024 and 2028 are leap years.
  for (int year : {2023, 2024, 2025, 2026, 2027, 2028, 2029}) {
    int j = cal::date_from_ydoy(year, 1);
    for (int doy = 1; doy <= cal::days_in_year(year); ++doy) {
      int wd = cal::weekday_of(j + doy - 1);
      int n = cal::business_day_of(doy, wd);
      ASSERT_EQ(n, brute_business_day(year, doy)) << year << " " << doy;
      // The way back is checked for weekdays only, since a weekend day shares its number with the
      // next Monday and cannot be recovered from it.
      if (wd <= 5) {
        cal::CalDate d{-1, 0};
        ASSERT_TRUE(cal::date_from_business_day(d, year, n));
        ASSERT_EQ(d.day, j + doy - 1);
      }
    }
  }
  // 2024-01-06 is a Saturday: the number of Monday 8 January.
  EXPECT_EQ(cal::business_day_of(6, 6), 6);
  cal::CalDate d{-1, 0};
  // 2024 has 52 full weeks, which give 260 business days, plus a Monday and a Tuesday, 262 in all.
  // Numbering starts at 1, so 0 is refused too.
  EXPECT_FALSE(cal::date_from_business_day(d, 2024, 263));  // 2024 has 262 business days
  EXPECT_TRUE(cal::date_from_business_day(d, 2024, 262));
  EXPECT_FALSE(cal::date_from_business_day(d, 2024, 0));
}

TEST(CalendarCore, TimeOfDay) {
  int ms;
  EXPECT_TRUE(cal::hms_to_ms(ms, 23, 59, 59, 999));
  EXPECT_EQ(ms, 86399999);
  EXPECT_FALSE(cal::hms_to_ms(ms, 24, 0, 0, 0));
  // A refused time writes 0 and does not keep the 86399999 from the call before.
  EXPECT_EQ(ms, 0);
  EXPECT_FALSE(cal::hms_to_ms(ms, -1, 0, 0, 0));
  int h, m, s;
  // 45296789 ms is 12:34:56.789; the milliseconds are dropped.
  EXPECT_TRUE(cal::ms_to_hms(45296789, h, m, s));
  EXPECT_EQ(h * 10000 + m * 100 + s, 123456);
  EXPECT_FALSE(cal::ms_to_hms(86400000, h, m, s));
  // 23:59:59 plus one second carries into day 11, and taking two seconds off borrows back into day
  // 10.
  cal::CalDate d{10, 86399000};
  cal::add_seconds(d, 1);
  EXPECT_EQ(d, (cal::CalDate{11, 0}));
  cal::add_seconds(d, -2);
  EXPECT_EQ(d, (cal::CalDate{10, 86398000}));
  EXPECT_EQ(cal::ms_between(cal::CalDate{1, 0}, cal::CalDate{2, 5}), 86400005.0);
  EXPECT_TRUE(cal::is_na(cal::ms_between(cal::CalDate{-1, 0}, cal::CalDate{2, 5})));
}

TEST(CalendarCore, MonthAndWeekdayNames) {
  struct Case { const char* text; int month; int used; };
  // A name is matched as a whole run of letters that must be a prefix of a month name with at
  // least three letters. "JANU" passes, "Jany" and "Mayday" fail, and "Jun-24" ends at the dash
  // with 3 characters used.
  for (Case c : {Case{"Jan", 1, 3}, Case{"JANU", 1, 4}, Case{"january", 1, 7}, Case{"Jany", -1, 0},
                 Case{"May", 5, 3}, Case{"Mayday", -1, 0}, Case{"Sept 5", 9, 4}, Case{"Ju", -1, 0},
                 Case{"Jul", 7, 3}, Case{"Jun-24", 6, 3}, Case{"Xyz", -1, 0}}) {
    int used;
    EXPECT_EQ(cal::parse_month_name(c.text, static_cast<int>(std::strlen(c.text)), used), c.month) << c.text;
    if (c.month > 0) EXPECT_EQ(used, c.used) << c.text;
  }
  int used;
  EXPECT_EQ(cal::parse_weekday_name("WEDNESDAY", 9, used), 3);
  EXPECT_EQ(cal::parse_weekday_name("thu", 3, used), 4);
  EXPECT_STREQ(cal::month_name(9), "September");
  EXPECT_STREQ(cal::month_name(0), "");
  EXPECT_STREQ(cal::weekday_name(7), "Sunday");
  EXPECT_STREQ(cal::weekday_name(8), "");
  EXPECT_STREQ(cal::ordinal_suffix(1), "st");
  // 11 and 13 take "th" in spite of their last digit, while 22 follows the ordinary rule.
  EXPECT_STREQ(cal::ordinal_suffix(11), "th");
  EXPECT_STREQ(cal::ordinal_suffix(22), "nd");
  EXPECT_STREQ(cal::ordinal_suffix(13), "th");
}

TEST(CalendarCore, WeekdayRanges) {
  struct Case { const char* text; bool ok; int first, last; };
  // A range may wrap past Sunday, so "Sat-Mon" gives first 6 and last 1, and callers must not
  // assume first <= last. A single day fills both ends, and a failure sets both to -1.
  for (Case c : {Case{"Mon-Fri", true, 1, 5}, Case{" 1 - 5 ", true, 1, 5}, Case{"Sat-Mon", true, 6, 1},
                 Case{"Tue", true, 2, 2}, Case{"0-5", false, -1, -1}, Case{"8", false, -1, -1},
                 Case{"Mon-", false, -1, -1}, Case{"12", false, -1, -1}, Case{"Mon Fri", true, 1, 5}}) {
    int f, l, used;
    EXPECT_EQ(cal::parse_weekday_range(c.text, static_cast<int>(std::strlen(c.text)), f, l, used), c.ok) << c.text;
    EXPECT_EQ(f, c.first) << c.text;
    EXPECT_EQ(l, c.last) << c.text;
  }
}

TEST(CalendarCore, DigitsAndFormatting) {
  int v;
  EXPECT_EQ(cal::parse_digits("20240305", 8, 4, v), 4);
  EXPECT_EQ(v, 2024);
  EXPECT_EQ(cal::parse_digits("x1", 2, 4, v), 0);
  int used;
  // This reader refuses 53, although the ISO functions above accept week 53 in long years.
  EXPECT_EQ(cal::parse_week_number("53", 2, used), -1);
  EXPECT_EQ(cal::parse_week_number("07", 2, used), 7);
  char buf[8];
  EXPECT_EQ(cal::format_uint(buf, 8, 7, 3, cal::kPadZero), 3);
  // The string is built from an explicit length, so the check does not rely on a terminator after
  // the digits.
  EXPECT_EQ(std::string(buf, 3), "007");
  EXPECT_EQ(cal::format_uint(buf, 8, 42, 4, 0), 4);
  EXPECT_EQ(std::string(buf, 4), "  42");
  // Three digits do not fit a capacity of 2, and the result is 0 characters, not a shortened
  // number.
  EXPECT_EQ(cal::format_uint(buf, 2, 123, 0, 0), 0);
  // Zero-filled so that the five copied letters are followed by a terminator for the string
  // comparison.
  char out[8] = {};
  cal::copy_with_case(out, "march", 5, 4);
  EXPECT_STREQ(out, "March");
  cal::copy_with_case(out, "March", 5, 1);
  EXPECT_STREQ(out, "MARCH");
}

}  // namespace
