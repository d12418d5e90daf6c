// The program's date routines over the calendar kernels: the settings they read (pivot, date
// order, frequency delimiter) and the errors they raise.
#include <gtest/gtest.h>

#include <string>

#include "core/base/date_format.h"
#include "core/base/date_parse.h"
#include "core/base/date_repr.h"
#include "core/base/date_settings.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/freq_spec.h"

namespace {

// Builds expected dates from numbers, so the parsing tests do not rely on the parser for their
// answers. The time is set again after the call, so it holds whatever date_from_ymd does to ms.
DatePair ymd(int y, int m, int d, int ms = 0) {
  DatePair p(-1, ms);
  date_from_ymd(p, y, m, d, false);
  p.ms = ms;
  return p;
}

// The settings and the error state outlive a single test. Each test therefore starts without an
// error and puts back the settings it found, or a changed pivot or date order would reach the
// tests after it.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CurrentDateSettings();
    ClearError();
  }
  void TearDown() override {
    CurrentDateSettings() = saved_;
    ClearError();
  }
  DateSettings saved_;
};

TEST_F(DatesTest, BadPatternsRaise1083WithThePatternQuoted) {
  char buf[32];
  EXPECT_FALSE(date_format(ymd(2024, 3, 5).day, 0, "YYYY-X", buf, sizeof buf, nullptr, nullptr, false));
  EXPECT_EQ(ErrorCode(), kErrBadDateFormat);
  EXPECT_EQ(CurrentErrorState().detail.str(), "'YYYY-X'");
  ClearError();
  int day, ms;
  EXPECT_FALSE(date_scan(&day, &ms, "X-MM", "2024-03", -1, nullptr, nullptr));
  EXPECT_EQ(ErrorCode(), kErrBadDateFormat);
  // day had no value before the call, so the -1 was written by the failing scan itself.
  EXPECT_EQ(day, -1);
  ClearError();
  // A field that does not match is no pattern error.
  EXPECT_FALSE(date_scan(&day, &ms, "YYYY-MM-DD", "2020-13-01", -1, nullptr, nullptr));
  EXPECT_EQ(ErrorCode(), 0);
  // A pending error is kept.
  SetError(5);
  EXPECT_FALSE(date_format(ymd(2024, 3, 5).day, 0, "X", buf, sizeof buf, nullptr, nullptr, false));
  EXPECT_EQ(ErrorCode(), 5);
}

TEST_F(DatesTest, ComponentsWithTrailingTextRaise1083AndStillAnswer) {
  // The time is 12:30, so the half hour after noon already counts as the second half of the day.
  EXPECT_EQ(date_component(ymd(2024, 3, 5, 12 * 3600000 + 30 * 60000), "AM", nullptr), 1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(date_component(ymd(2024, 3, 5), "MM x", nullptr), 3);
  EXPECT_EQ(ErrorCode(), kErrBadDateFormat);
}

TEST_F(DatesTest, RepresentationNames) {
  struct Case { const char* name; int args; int kind; int default_arg; };
  // Each row holds a name, its argument count, the expected kind and the expected default. Lower
  // case, outer blanks and blanks between parts are accepted: " YYYYMMDD " still gives 13.
  const Case cases[] = {
      {"yyyy.mm", 1, 27, 1}, {"YYYY MM DD", 3, 11, 1}, {"HHMISS", 1, 38, 0}, {"hh mi", 2, 36, 0},
      {" YYYYMMDD ", 1, 13, 1}, {"YYYYMM DD", 1, 12, 1}, {"YYYY", 1, 11, 1}, {"YY", 2, 43, 1},
      {"YYYY.DDD", 1, 26, 1}, {"YYYYQ", 1, 25, 1}, {"YYYY.S", 1, 29, 1}, {"YYYY S", 2, 22, 1},
      {"MMDDYYYY", 1, 15, 1}, {"ddmmyy", 1, 14, 1}, {"SECS", 2, 34, 1}, {"DAYS", 2, 7, 1},
      {"HH", 1, 36, 0}, {"HHMI", 1, 37, 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so a default left unset would show.
    int def = -1;
    EXPECT_EQ(date_repr_from_name(c.name, c.args, def), c.kind) << c.name;
    EXPECT_EQ(def, c.default_arg) << c.name;
    EXPECT_EQ(ErrorCode(), 0) << c.name;
  }
  int def;
  EXPECT_EQ(date_repr_from_name("yyyymmx", 1, def), kReprInvalid);
  EXPECT_EQ(ErrorCode(), kErrBadDateFormat);
  EXPECT_EQ(CurrentErrorState().detail.str(), "'yyyymmx'");
}

TEST_F(DatesTest, TwoDigitYearPivotComesFromTheSettings) {
  DatePair d;
  EXPECT_TRUE(d.SetComponent(kReprYmd, 29, 1, 1, true));
  EXPECT_EQ(d, ymd(2029, 1, 1));
  // With the pivot at 50, the years 45 and 49 become 2045 and 2049, while 50 itself becomes 1950:
  // the pivot is the first year placed in the 1900s.
  CurrentDateSettings().twoDigitYearPivot = 50;
  EXPECT_TRUE(d.SetComponent(kReprYmd, 45, 1, 1, true));
  EXPECT_EQ(d, ymd(2045, 1, 1));
  int day, ms;
  EXPECT_TRUE(date_scan(&day, &ms, "mm/dd/YY", "07/15/49", -1, nullptr, nullptr));
  EXPECT_EQ(day, ymd(2049, 7, 15).day);
  EXPECT_EQ(window_two_digit_year(50), 1950);
  FreqSpec q;
  q.Init(FreqQuarterly, 1, kDefaultDatedOrigin, 0, false);
  DatePair out;
  // The fifth argument decides whether 24 is read as a two-digit year. Quarter 2 starts on 1 April
  // in both calls, in 2024 here and in the year 24 below.
  EXPECT_TRUE(q.DateFromYearPeriod(out, 24, 2, false, true, false));
  EXPECT_EQ(out, ymd(2024, 4, 1));
  EXPECT_TRUE(q.DateFromYearPeriod(out, 24, 2, false, false, false));  // the year 24 itself
  EXPECT_EQ(out, ymd(24, 4, 1));
}

TEST_F(DatesTest, DateToStringFollowsTheDateOrder) {
  const DatePair d = ymd(2024, 3, 5, 14 * 3600000 + 7 * 60000);
  // Order 0 writes the month first and order 1 the day. The time is left out at midnight, and
  // seconds appear when they are not zero: 14:07, but 0:00:01.
  EXPECT_EQ(date_to_string(d).str(), "3/5/2024 14:07");
  CurrentDateSettings().dateOrder = 1;
  EXPECT_EQ(date_to_string(d).str(), "5/3/2024 14:07");
  EXPECT_EQ(date_to_string(ymd(2024, 3, 5, 1000)).str(), "5/3/2024 0:00:01");
  EXPECT_EQ(date_to_string(ymd(2024, 3, 5)).str(), "5/3/2024");
  EXPECT_EQ(date_to_string(kMissingDatePair).str(), "?");
  EXPECT_EQ(date_to_string(d, "YYYY").str(), "2024");
  EXPECT_EQ(date_to_string(d, "X").str(), "");
}

TEST_F(DatesTest, FrequencyDelimiterOfFormats) {
  FreqSpec m;
  ASSERT_TRUE(m.Parse("M", -1, nullptr, nullptr, 2, false, DateHintFromOrder(0)));
  char buf[16];
  int used;
  ASSERT_TRUE(date_format(ymd(2024, 3, 5).day, 0, m.DefaultFormat(0, 0, 0), buf, sizeof buf, &used, &m, true));
  // The text is built from used rather than from a closing NUL, which this call does not promise.
  EXPECT_EQ(std::string(buf, used), "2024M03");
  ASSERT_TRUE(date_format(ymd(2024, 3, 5).day, 0, freq_default_format(m, 0, 0), buf, sizeof buf, &used, &m, false));
  EXPECT_EQ(std::string(buf, used), "2024:03");
  EXPECT_EQ(m.DisplayName().str(), "Monthly");
}

TEST_F(DatesTest, ParsingThroughTheProgramEntryPoints) {
  int day, ms;
  EXPECT_TRUE(date_parse(&day, &ms, "5/3/24", -1, nullptr, true, false, nullptr, DateHintFromOrder(1)));
  EXPECT_EQ(DatePair(day, ms), ymd(2024, 3, 5));
  // The seventh argument asks for the end of the period: the last millisecond of 31 March, 24 *
  // 3600000 - 1 = 86399999.
  EXPECT_TRUE(date_parse(&day, &ms, "2024Q1", -1, nullptr, true, true, nullptr, DateHintFromOrder(0)));
  EXPECT_EQ(DatePair(day, ms), ymd(2024, 3, 31, 86399999));
  DatePair p;
  int unit, count, used;
  // Parsing stops where the date ends: "Mar 2024" is 8 characters, so used is 8 and the remaining
  // text is no error.
  EXPECT_TRUE(p.Parse(unit, count, "Mar 2024 and more", -1, &used, true, nullptr, DateHintFromOrder(0)));
  EXPECT_EQ(p, ymd(2024, 3, 1));
  EXPECT_EQ(unit, FreqMonthly);
  EXPECT_EQ(used, 8);
  EXPECT_FALSE(p.Parse(unit, count, "2024-02-30", -1, nullptr, true, nullptr, DateHintFromOrder(0)));
  // p held 1 March 2024 before the failed call, so a failure overwrites the old date instead of
  // keeping it.
  EXPECT_TRUE(p.IsMissing());
}

TEST_F(DatesTest, FreqSpecTextAndRanges) {
  FreqSpec f;
  ASSERT_TRUE(f.Parse("H(Mon-Fri,09:00-17:59:59)", -1, nullptr, "2024-01-08 10:00", 2, false, DateHintFromOrder(2)));
  char buf[300];
  int n;
  ASSERT_TRUE(f.ToText(buf, sizeof buf, &n, true, true));
  EXPECT_EQ(std::string(buf, n), "H(Mon-Fri,9:00-17:59:59)");
  DayTimeRange r;
  ASSERT_TRUE(f.GetTimeBounds(r, false));
  EXPECT_EQ(r.first_ms, 9 * 3600000);
  // 13 January 2024 is a Saturday, outside Mon-Fri. Clamping forward goes to Monday the 15th at
  // the opening time of 9:00 and drops the 11:00.
  int sat = ymd(2024, 1, 13).day, at = 11 * 3600000;
  EXPECT_TRUE(DayTimeRange::Clamp(r, sat, at, true));
  EXPECT_EQ(DatePair(sat, at), ymd(2024, 1, 15, 9 * 3600000));
  DatePair start, end;
  // Period 0 is the hour holding the start date given to Parse. Its end is inclusive, one
  // millisecond before 11:00.
  f.PeriodBounds(start, end, 0, true);
  EXPECT_EQ(start, ymd(2024, 1, 8, 10 * 3600000));
  EXPECT_EQ(end, ymd(2024, 1, 8, 11 * 3600000 - 1));
  DatePair rounded;
  freq_round_date(f, rounded, ymd(2024, 1, 8, 10 * 3600000 + 5), false, false, nullptr);
  EXPECT_EQ(rounded, start);
  // The clock runs 24 hours from Monday 9:00 to Tuesday 9:00, but only time inside the daily range
  // counts. The range's last second counts in full, so 9:00 to 17:59:59 measures 9 hours.
  EXPECT_DOUBLE_EQ(day_time_measure(&r, ymd(2024, 1, 8, 9 * 3600000), ymd(2024, 1, 9, 9 * 3600000), false, nullptr),
                   9.0 * 3600000);
  DayTimeRange parsed;
  EXPECT_TRUE(DayTimeRange::Parse(parsed, "Mon-Fri", -1, nullptr));
  EXPECT_TRUE(parsed.ToText(buf, sizeof buf, &n, false));
  EXPECT_EQ(std::string(buf, n), "1-5");
  EXPECT_TRUE(day_time_range_from_texts(parsed, 2, 4, "8:00", "12:00"));
  EXPECT_EQ(parsed.last_ms, 12 * 3600000);
}

TEST_F(DatesTest, PairMembers) {
  DatePair d = ymd(2024, 1, 31, 86399000);
  // February has no 31st, so the day is clipped while the time stays, and false reports the
  // clipping.
  EXPECT_FALSE(d.Shift(FreqMonthly, 1));  // clipped to 29 February
  EXPECT_EQ(d, ymd(2024, 2, 29, 86399000));
  // 86399000 ms plus one second is exactly a full day, so the pair moves on to 1 March with its
  // time at 0.
  d.AddSeconds(1);
  EXPECT_EQ(d, ymd(2024, 3, 1));
  // 1 March 2024 is a Friday, so one step in the five-day week skips the weekend to Monday the
  // 4th.
  EXPECT_TRUE(d.Shift(FreqDaily5, 1));
  EXPECT_EQ(d, ymd(2024, 3, 4));
}

TEST_F(DatesTest, CountsInThirtyTwoBits) {
  int unit = FreqMonthly, count = 12;
  // Unit and count are rewritten in place to the largest unit that divides evenly: 12 months
  // become 1 year, and 48 hours become 2 days.
  EXPECT_TRUE(freq_unit_normalize(unit, count));
  EXPECT_EQ(unit, FreqAnnual);
  EXPECT_EQ(count, 1);
  unit = FreqHourly;
  count = 48;
  EXPECT_TRUE(freq_unit_normalize(unit, count));
  EXPECT_EQ(unit, FreqDaily7);
  EXPECT_EQ(count, 2);
}

}  // namespace
