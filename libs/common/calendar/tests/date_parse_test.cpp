// Free-form date parsing: orders, month names, periods, times, zones and end of period.
#include "libs/common/calendar/date_parse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace cal = tabrix::cal;

namespace {

// Runs short texts through the free-form date reader and compares the date found and the unit it
// was read at, such as annual for a bare year. Most cases go through the local parse helper, which
// fixes the less interesting arguments; the blank-handling cases call parse_free_date directly
// because they also look at how much text was used. The three hint sets here differ in the field
// order they impose. All of them carry the bit 0x4000000, whose effect the numeric test shows by
// clearing it.
constexpr int kMdy = 0x4000012, kDmy = 0x4000024, kYmd = 0x4000018;
constexpr int kHour = 3600000;

// Builds the expected values. The success flag is dropped, so an impossible date in a table would
// not stop here: 31 April would quietly become 30 April. The time is written again after the call
// so that it stands whatever date_from_ymd does to that field.
cal::CalDate ymd(int y, int m, int d, int ms = 0) {
  cal::CalDate out{-1, ms};
  cal::date_from_ymd(out, y, m, d, cal::kNoWindow);
  out.ms = ms;
  return out;
}

// Drops the reader's return value, so a failure is visible to the tests only as kMissingDate in
// the result. Two-digit years use a window of 30, which makes "24" 2024.
cal::FreeDateResult parse(const char* text, int hints = kMdy, const cal::FreqGrid* spec = nullptr,
                          bool end = false) {
  cal::FreeDateResult r;
  cal::parse_date_text(r, text, -1, false, true, end, spec, hints, 30);
  return r;
}

TEST(DateParse, NumericOrders) {
  struct Case { const char* text; int hints; cal::CalDate expected; int unit; };
  // The hint decides only what the text leaves open. "3/5/24" gives three different dates under
  // the three orders, the year-first one being 2003-05-24, but a separate four-digit field is the
  // year wherever it stands, so "3/5/2024" still works with kYmd. A run of eight digits has no
  // such marker and follows the hint.
  const Case cases[] = {
      {"3/5/24", kMdy, ymd(2024, 3, 5), cal::FreqDaily7},
      {"3/5/24", kDmy, ymd(2024, 5, 3), cal::FreqDaily7},
      {"3/5/24", kYmd, ymd(2003, 5, 24), cal::FreqDaily7},
      {"3/5/2024", kYmd, ymd(2024, 3, 5), cal::FreqDaily7},
      {"3/5/2024", kDmy, ymd(2024, 5, 3), cal::FreqDaily7},
      {"2024-03-05", kMdy, ymd(2024, 3, 5), cal::FreqDaily7},
      {"2024\\3\\5", kDmy, ymd(2024, 3, 5), cal::FreqDaily7},
      {"20240305", kYmd, ymd(2024, 3, 5), cal::FreqDaily7},
      {"03052024", kMdy, ymd(2024, 3, 5), cal::FreqDaily7},
      {"05032024", kDmy, ymd(2024, 3, 5), cal::FreqDaily7},
      {"240305", kYmd, ymd(2024, 3, 5), cal::FreqDaily7},
      {"2024", kMdy, ymd(2024, 1, 1), cal::FreqAnnual},
      {"24", kMdy, ymd(2024, 1, 1), cal::FreqAnnual},
      {"  1999  ", kMdy, ymd(1999, 1, 1), cal::FreqAnnual},
  };
  for (const Case& c : cases) {
    cal::FreeDateResult r = parse(c.text, c.hints);
    EXPECT_EQ(r.date, c.expected) << c.text;
    EXPECT_EQ(r.unit, c.unit) << c.text;
  }
  EXPECT_EQ(parse("20240305", kMdy).date, cal::kMissingDate);  // month 20
  EXPECT_EQ(parse("999999", kYmd).date, (cal::CalDate{999999, 0}));  // no date: a day number
  // With the flag bit cleared, the same text no longer falls back to a day number.
  EXPECT_EQ(parse("999999", kYmd & ~0x4000000).date, cal::kMissingDate);
  // The flag is set here, but 123456789 lies far above 3652058, the last day number, so no day
  // matches it.
  EXPECT_EQ(parse("123456789", kYmd).date, cal::kMissingDate);
}

// A written month settles which field is the month, so month-first and day-first hints must agree
// on every text in the list. The year-first hint still insists on the year in front.
TEST(DateParse, MonthNames) {
  for (const char* t : {"5 Mar 2024", "Mar 5, 2024", "March 5th 2024", "2024 Mar 5", "5-Mar-2024", "15Jan2024"}) {
    cal::CalDate want = std::strcmp(t, "15Jan2024") == 0 ? ymd(2024, 1, 15) : ymd(2024, 3, 5);
    EXPECT_EQ(parse(t, kMdy).date, want) << t;
    EXPECT_EQ(parse(t, kDmy).date, want) << t;
  }
  EXPECT_EQ(parse("5 Mar 2024", kYmd).date, cal::kMissingDate);
  EXPECT_EQ(parse("2024 Mar 5", kYmd).date, ymd(2024, 3, 5));
  cal::FreeDateResult r = parse("Mar 2024");
  EXPECT_EQ(r.date, ymd(2024, 3, 1));
  // Without a day the date is the first of the month, and the unit records that only the month was
  // given.
  EXPECT_EQ(r.unit, cal::FreqMonthly);
  EXPECT_EQ(parse("March").date, cal::kMissingDate);
  EXPECT_EQ(parse("Mar Apr 2024").date, cal::kMissingDate);
}

TEST(DateParse, PeriodsOfTheYear) {
  struct Case { const char* text; cal::CalDate expected; int unit; };
  // Each period becomes its first day: the second half of 1999 starts on 1 July, and week 2 of
  // 2024 on Monday 8 January. The letter may be lower case, and a two-digit year goes through the
  // window.
  for (Case c : {Case{"2024Q3", ymd(2024, 7, 1), cal::FreqQuarterly}, Case{"2024M11", ymd(2024, 11, 1), cal::FreqMonthly},
                 Case{"1999S2", ymd(1999, 7, 1), cal::FreqSemiAnnual}, Case{"24Q1", ymd(2024, 1, 1), cal::FreqQuarterly},
                 Case{"2024q2", ymd(2024, 4, 1), cal::FreqQuarterly}, Case{"2024W2", ymd(2024, 1, 8), cal::FreqWeekly}}) {
    cal::FreeDateResult r = parse(c.text);
    EXPECT_EQ(r.date, c.expected) << c.text;
    EXPECT_EQ(r.unit, c.unit) << c.text;
  }
  cal::FreqGrid q;
  cal::grid_set(q, cal::FreqQuarterly, 1, nullptr, cal::kDefaultDatedOrigin, 2, false);
  // The number after the colon has no unit of its own; the quarterly grid supplies it, so period 2
  // is 1 April.
  cal::FreeDateResult r = parse("1990:2", kMdy, &q);
  EXPECT_EQ(r.date, ymd(1990, 4, 1));
  EXPECT_EQ(r.unit, cal::FreqQuarterly);
  EXPECT_EQ(parse("1990:2").date, cal::kMissingDate);  // no specification to read the period by
  EXPECT_EQ(parse("20243", kMdy | cal::kHintYearQuarter).date, ymd(2024, 7, 1));
  EXPECT_EQ(parse("202411", kMdy | cal::kHintYearMonth).date, ymd(2024, 11, 1));
  // Day 65 of leap year 2024 is 31 + 29 + 5, hence 5 March.
  EXPECT_EQ(parse("2024065", kMdy | cal::kHintYearDayOfYear).date, ymd(2024, 3, 5));
  EXPECT_EQ(parse("3 2024", kMdy | cal::kHintYearQuarter | cal::kHintPeriodFirst).date, ymd(2024, 7, 1));
  cal::FreqGrid u;
  cal::grid_set(u, cal::FreqUndated, 1, nullptr, cal::kUndatedOrigin, 2, false);
  r = parse("U12", kMdy, &u);
  // An undated observation keeps its number in the ms field and marks itself with day -1, so ms is
  // not a time of day there.
  EXPECT_EQ(r.date, (cal::CalDate{-1, 12}));
  EXPECT_EQ(r.unit, cal::FreqUndated);
}

// A four-digit year, a dash and a two-digit month is that month whatever the page: a quarterly
// page does not read "2020-04" as its fourth quarter. Other year-period pairs keep the page's
// frequency.
TEST(DateParse, IsoYearAndMonth) {
  cal::FreqGrid q;
  cal::grid_set(q, cal::FreqQuarterly, 1, nullptr, cal::kDefaultDatedOrigin, 2, false);
  struct Case { const char* text; const cal::FreqGrid* spec; cal::CalDate expected; int unit; };
  // "2020-04" appears with and without the quarterly grid to show that the grid has no say.
  // "1990-2" has a one-digit period, so it does go by the grid and means the second quarter.
  const Case cases[] = {
      {"2020-01", nullptr, ymd(2020, 1, 1), cal::FreqMonthly},
      {"2020-04", nullptr, ymd(2020, 4, 1), cal::FreqMonthly},
      {"2020-04", &q, ymd(2020, 4, 1), cal::FreqMonthly},
      {"2019-12", &q, ymd(2019, 12, 1), cal::FreqMonthly},
      {"1990-2", &q, ymd(1990, 4, 1), cal::FreqQuarterly},
      {"1990:4", &q, ymd(1990, 10, 1), cal::FreqQuarterly},
  };
  for (const Case& c : cases) {
    cal::FreeDateResult r = parse(c.text, kMdy, c.spec);
    EXPECT_EQ(r.date, c.expected) << c.text;
    EXPECT_EQ(r.unit, c.unit) << c.text;
  }
  // Once the text has the year-month form, a bad month ends the attempt; it is not tried again as
  // a period of the grid.
  EXPECT_EQ(parse("2020-13", kMdy, &q).date, cal::kMissingDate);
  EXPECT_EQ(parse("2020-00").date, cal::kMissingDate);
  // The end of the period is the end of the month.
  EXPECT_EQ(parse("2020-02", kMdy, &q, true).date, ymd(2020, 2, 29, 24 * kHour - 1));
}

TEST(DateParse, TimesOfDay) {
  cal::FreeDateResult r = parse("2024-03-05T14:30");
  EXPECT_EQ(r.date, ymd(2024, 3, 5, 14 * kHour + 30 * 60000));
  EXPECT_EQ(r.unit, cal::FreqMinutely);
  // A bare number after a date is not taken as an hour; "2pm" in the next case is, because of its
  // suffix.
  EXPECT_EQ(parse("2024-03-05 14").date, cal::kMissingDate);
  r = parse("2024-03-05 2pm");
  EXPECT_EQ(r.date, ymd(2024, 3, 5, 14 * kHour));
  EXPECT_EQ(r.unit, cal::FreqHourly);
  r = parse("2024-03-05 14:07:09.25");
  // The fraction counts in seconds, so 9.25 becomes 9250 ms.
  EXPECT_EQ(r.date, ymd(2024, 3, 5, 14 * kHour + 7 * 60000 + 9250));
  EXPECT_EQ(r.unit, cal::FreqMillisecond);
  // A zone shifts the result to UTC: EST is five hours behind, so 10:00 becomes 15:00, while +0100
  // turns 10:00 into 09:00.
  EXPECT_EQ(parse("2024-03-05 10:00 EST").date, ymd(2024, 3, 5, 15 * kHour));
  EXPECT_EQ(parse("2024-03-05 10:00 +0100").date, ymd(2024, 3, 5, 9 * kHour));
  // A time without a date is placed on day 0.
  EXPECT_EQ(parse("10am").date, (cal::CalDate{0, 10 * kHour}));
  EXPECT_EQ(parse("10:30pm").date, (cal::CalDate{0, 22 * kHour + 30 * 60000}));
  EXPECT_EQ(parse("12am").date, (cal::CalDate{0, 0}));
  EXPECT_EQ(parse("13pm").date, cal::kMissingDate);
  EXPECT_EQ(parse("14:30", kMdy | cal::kHintTimeOfDay).date, (cal::CalDate{0, 14 * kHour + 30 * 60000}));
  EXPECT_EQ(parse("9", kMdy | cal::kHintTimeOfDay).date, (cal::CalDate{0, 9 * kHour}));
  EXPECT_EQ(parse("24", kMdy | cal::kHintTimeOfDay).date, cal::kMissingDate);
  EXPECT_EQ(parse("14:30:15").date, (cal::CalDate{0, 14 * kHour + 30 * 60000 + 15000}));
  // An impossible time discards the valid date before it as well.
  EXPECT_EQ(parse("2024-03-05 25:00").date, cal::kMissingDate);
}

TEST(DateParse, EndOfPeriod) {
  EXPECT_EQ(parse("2024", kMdy, nullptr, true).date, ymd(2024, 12, 31, 86399999));
  EXPECT_EQ(parse("2024Q1", kMdy, nullptr, true).date, ymd(2024, 3, 31, 86399999));
  // The end follows the unit that was read, so "2pm" ends at 14:59:59.999 and not at the end of
  // the day.
  EXPECT_EQ(parse("2024-03-05 2pm", kMdy, nullptr, true).date, ymd(2024, 3, 5, 15 * kHour - 1));
  EXPECT_EQ(parse("Feb 2024", kMdy, nullptr, true).date, ymd(2024, 2, 29, 86399999));
}

TEST(DateParse, FailuresAndBlankHandling) {
  EXPECT_EQ(parse("2024-3/5").date, cal::kMissingDate);
  EXPECT_EQ(parse("2024..3").date, cal::kMissingDate);
  EXPECT_EQ(parse("").date, cal::kMissingDate);
  // The parser refuses a day the month lacks, unlike date_from_ymd, which clips it.
  EXPECT_EQ(parse("2023-02-29").date, cal::kMissingDate);
  EXPECT_EQ(parse("2024-04-31").date, cal::kMissingDate);
  EXPECT_EQ(parse("@tomorrow").date, cal::kMissingDate);
  cal::FreeDateResult r;
  // With a used count the parse stops at the end of the date.
  EXPECT_TRUE(cal::parse_free_date(r, "2024-03-05 rest", -1, true, false, nullptr, kMdy, 30));
  EXPECT_EQ(r.date, ymd(2024, 3, 5));
  EXPECT_EQ(r.used, 10);
  // A text without any field is the missing date, reported as a success.
  EXPECT_TRUE(cal::parse_free_date(r, "  *", -1, true, false, nullptr, kMdy, 30));
  EXPECT_EQ(r.date, cal::kMissingDate);
  // The two blanks count as used and the star does not. The same star fails in the next call,
  // where the text has to be consumed to its end.
  EXPECT_EQ(r.used, 2);
  EXPECT_FALSE(cal::parse_free_date(r, "*", -1, false, false, nullptr, kMdy, 30));
  // Without the blank flag "5 Mar 2024" ends after the 5.
  EXPECT_TRUE(cal::parse_free_date(r, "5 Mar 2024", -1, true, false, nullptr, kMdy, 30));
  EXPECT_EQ(r.used, 1);
}

TEST(DateParse, NowReadsTheClock) {
  for (const char* t : {"@now", "@NOW", " @Now "}) {
    cal::FreeDateResult r = parse(t);
    EXPECT_EQ(r.unit, cal::FreqMillisecond) << t;
    // The clock cannot be matched exactly, so only a lower bound is checked. Day 738000 falls in
    // July 2021, and a machine with an earlier clock fails here.
    EXPECT_GT(r.date.day, 738000) << t;
  }
}

TEST(DateParse, ZoneDesignators) {
  struct Case { const char* text; bool compact; int minutes; int used; };
  // Offsets are minutes east of UTC, so "+05:30" is 330. "-0800" without a colon needs the compact
  // flag. A refused text gives kIntNA with 0 characters used, and "+05:30:00" is refused whole,
  // not read up to its sixth character.
  for (Case c : {Case{"EST", false, -300, 3}, Case{"cest", false, 120, 4}, Case{"+05:30", false, 330, 6},
                 Case{"-0800", true, -480, 5}, Case{"-0800", false, cal::kIntNA, 0}, Case{"XYZ", false, cal::kIntNA, 0},
                 Case{"UT", false, cal::kIntNA, 0}, Case{"+05:30:00", false, cal::kIntNA, 0}}) {
    int used;
    EXPECT_EQ(cal::parse_zone_designator(c.text, -1, used, c.compact), c.minutes) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

}  // namespace
