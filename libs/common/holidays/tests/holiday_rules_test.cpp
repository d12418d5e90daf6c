/*
 * Checks rule parsing, feast dates and rule writing against fixed calendar dates. Expected days
 * are built by ymd through the calendar kernel, not through the rules under test, and the Easter
 * calculations are also checked against each other and against a second algorithm over long spans
 * of years.
 */
#include "libs/common/holidays/holiday_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libs/common/calendar/calendar_core.h"

namespace tabrix::cal {
namespace {

// A wrong date in a test case is reported here as well, so it is not mistaken for a parser error.
int ymd(int y, int m, int d) {
  CalDate out;
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  return out.day;
}

// The year handed to the parser stands apart from the expected y, because y = 0 marks failure.
struct RuleCase {
  const char* text;
  int year;
  int y, m, d;  // expected date; y = 0 when the rule must fail
};

// Covers both weekend moves (December 25, 2021 is a Saturday), any letter case, occurrences that
// spill into the next month ("May5Mon" is June 3), the calendar's last day, and texts that must
// fail, among them a missing parenthesis, a day the month lacks and years outside 1 to 9999.
TEST(HolidayDateParse, KnownDates) {
  const RuleCase cases[] = {
      {"Dec25", 2021, 2021, 12, 25},        {"Dec25~", 2021, 2021, 12, 24},
      {"christmas~", 2021, 2021, 12, 24},   {"CHRISTMAS", 2022, 2022, 12, 25},
      {"Jan1~", 2023, 2023, 1, 2},          // a Sunday moves to Monday
      {"Nov4Thu", 2024, 2024, 11, 28},      {"thanksgiving", 2024, 2024, 11, 28},
      {"ThanksGiving", 2024, 2024, 11, 28}, {"thanks", 2024, 2024, 11, 28},
      {"May-1Mon", 2024, 2024, 5, 27},      {"Sep1Mon", 2024, 2024, 9, 2},
      {"sept1mon", 2024, 2024, 9, 2},       {"jan3mon", 2024, 2024, 1, 15},
      {"May5Mon", 2024, 2024, 6, 3},        {"feb5mon", 2024, 2024, 3, 4},
      {"Feb-1Thu", 2024, 2024, 2, 29},      {"Dec-1Fri", 9999, 9999, 12, 31},
      {"easter", 2024, 2024, 3, 31},        {"easter(-2)", 2024, 2024, 3, 29},
      {"easter( 1 )", 2024, 2024, 4, 1},    {"easterlegacy", 2024, 2024, 3, 31},
      {"ortheaster", 2024, 2024, 5, 5},     {"ortheaster", 2025, 2025, 4, 20},
      {"cny", 2024, 2024, 2, 10},           {"cny", 2000, 2000, 2, 5},
      {"  Dec26  ", 2024, 2024, 12, 26},
      {"cny", 1600, 0, 0, 0},               {"easter(x)", 2024, 0, 0, 0},
      {"easter(2", 2024, 0, 0, 0},          {"Feb30", 2024, 0, 0, 0},
      {"Feb0Mon", 2024, 0, 0, 0},           {"Dec25 x", 2024, 0, 0, 0},
      {"De25", 2024, 0, 0, 0},              {"Dec", 2024, 0, 0, 0},
      {"Dec25", 0, 0, 0, 0},                {"Dec25", 10000, 0, 0, 0},
  };
  for (const RuleCase& c : cases) {
    // Starting at 0, a valid day number, shows that a failing call really writes -1.
    int day = 0;
    bool ok = holiday_date_parse(day, c.year, c.text, -1, nullptr);
    if (c.y == 0) {
      EXPECT_FALSE(ok) << c.text << " " << c.year;
      EXPECT_EQ(day, -1) << c.text;
    } else {
      ASSERT_TRUE(ok) << c.text << " " << c.year;
      EXPECT_EQ(day, ymd(c.y, c.m, c.d)) << c.text << " " << c.year;
    }
  }
}

// One DateRule is reused throughout, so the checks of its fields rely on the parse just before
// them.
TEST(HolidayNameParse, CodesFlagsOffsetsAndUsed) {
  DateRule r;
  int flags = 0, offset = 99, used = 0;
  EXPECT_EQ(holiday_name_parse(r, flags, &offset, "easter~(-2) rest", -1, &used), kFeastEaster);
  EXPECT_EQ(flags, kRuleObserved);
  EXPECT_EQ(offset, -2);
  // 6 letters, the "~" and the 4 characters of "(-2)"; the blank and "rest" stay unread.
  EXPECT_EQ(used, 11);
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "easterlegacy", -1, nullptr), kFeastEasterLegacy);
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "cny", -1, nullptr), kFeastChineseNewYear);
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "ortheaster", -1, nullptr), kFeastOrthodoxEaster);
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "may-1mon", -1, nullptr), kFeastDateRule);
  EXPECT_EQ(r.month, 5);
  EXPECT_EQ(r.weekday, 1);
  EXPECT_EQ(r.n, -1);
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "Dec-25", -1, nullptr), kFeastDateRule);
  EXPECT_EQ(r.n, 25);  // without a weekday the sign is dropped
  // An unknown word and a known rule with letters stuck to it both give kFeastNone.
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "boxing", -1, nullptr), kFeastNone);
  EXPECT_EQ(holiday_name_parse(r, flags, nullptr, "Dec25xyz", -1, nullptr), kFeastNone);
}

TEST(HolidayRangeParse, OneOrTwoRules) {
  int first = 0, last = 0;
  ASSERT_TRUE(holiday_range_parse(first, last, 2024, "Dec24 Dec26", -1, nullptr));
  EXPECT_EQ(first, ymd(2024, 12, 24));
  EXPECT_EQ(last, ymd(2024, 12, 26));
  ASSERT_TRUE(holiday_range_parse(first, last, 2024, "easter(-2)", -1, nullptr));
  EXPECT_EQ(first, ymd(2024, 3, 29));
  EXPECT_EQ(last, first);
  int used = 0;
  ASSERT_TRUE(holiday_range_parse(first, last, 2024, "Dec24 Dec26; more", -1, &used));
  // 5 + 1 + 5 characters: reading stops before the semicolon, which is no error because used is
  // given.
  EXPECT_EQ(used, 11);
  EXPECT_FALSE(holiday_range_parse(first, last, 2024, "Dec24 junk", -1, nullptr));
  EXPECT_FALSE(holiday_range_parse(first, last, 2024, "junk", -1, nullptr));
}

// Gregorian Easter against the anonymous (Meeus/Jones/Butcher) computus, a second method.
int easter_by_anonymous_computus(int y) {
  // Traced for 2024: a = 10, b = 20, c = 24, h = 4, l = 5, m = 0, and 123 / 31 = 3 with 123 % 31 +
  // 1 = 31 gives March 31.
  int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25;
  int g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
  int l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
  return ymd(y, month, day);
}

TEST(MovableFeasts, EasterAgreesWithSecondMethodAndLegacyTable) {
  // 1583 is the first full year of the Gregorian calendar. ASSERT stops at the first year that
  // differs, so one error does not print thousands of lines.
  for (int y = 1583; y <= 9998; ++y) ASSERT_EQ(easter_day(y), easter_by_anonymous_computus(y)) << y;
  for (int y = 1900; y <= 2199; ++y) ASSERT_EQ(easter_legacy_day(y), easter_day(y)) << y;
  EXPECT_EQ(easter_day(2025), ymd(2025, 4, 20));
  // April 25 is the latest date Easter can take, which exercises the upper edge of the formula.
  EXPECT_EQ(easter_day(2038), ymd(2038, 4, 25));
  EXPECT_EQ(easter_day(0), -1);
}

// In 2025 this date equals the Gregorian one; in the other years it falls one to five weeks later.
TEST(MovableFeasts, OrthodoxEasterKnownYears) {
  const int cases[][3] = {{2021, 5, 2}, {2022, 4, 24}, {2023, 4, 16}, {2024, 5, 5}, {2025, 4, 20}};
  for (const auto& c : cases) EXPECT_EQ(orthodox_easter_day(c[0]), ymd(c[0], c[1], c[2])) << c[0];
}

// The cases include the first and last table years, and the years just outside must give -1
// without reading the table.
TEST(MovableFeasts, ChineseNewYearTable) {
  // Published dates (checked once against a lunisolar calendar library).
  const int cases[][3] = {{1900, 1, 31}, {1985, 2, 20}, {2000, 2, 5}, {2020, 1, 25},
                          {2023, 1, 22}, {2024, 2, 10}, {2025, 1, 29}, {2033, 1, 31},
                          {2099, 1, 21}};
  for (const auto& c : cases) EXPECT_EQ(chinese_new_year_day(c[0]), ymd(c[0], c[1], c[2])) << c[0];
  EXPECT_EQ(chinese_new_year_day(1899), -1);
  EXPECT_EQ(chinese_new_year_day(2100), -1);
}

TEST(MonthDayRuleToText, WritesRulesAndRespectsBufferSize) {
  char buf[32];
  ASSERT_TRUE(month_day_rule_to_text(buf, sizeof buf, nullptr, DateRule{3, 7, 2}, 0, false));
  EXPECT_STREQ(buf, "Mar2Sun");
  ASSERT_TRUE(month_day_rule_to_text(buf, sizeof buf, nullptr, DateRule{10, 7, -1}, 0, false));
  EXPECT_STREQ(buf, "Oct-1Sun");
  ASSERT_TRUE(month_day_rule_to_text(buf, sizeof buf, nullptr, DateRule{12, 0, 25}, kRuleObserved, false));
  EXPECT_STREQ(buf, "Dec25~");
  int written = 0;
  // The fill makes a stray write visible: five bytes are allowed, so the sixth must stay 'x'.
  std::memset(buf, 'x', sizeof buf);
  ASSERT_TRUE(month_day_rule_to_text(buf, 5, &written, DateRule{12, 0, 25}, 0, false));
  EXPECT_EQ(written, 5);
  EXPECT_EQ(buf[5], 'x');  // nothing beyond the size
  // The same five characters no longer fit without written, as the NUL needs a sixth byte;
  // "Mar2Sun" likewise needs 8, not 7.
  EXPECT_FALSE(month_day_rule_to_text(buf, 5, nullptr, DateRule{12, 0, 25}, 0, false));
  EXPECT_FALSE(month_day_rule_to_text(buf, 7, nullptr, DateRule{3, 7, 2}, 0, false));
}

}  // namespace
}  // namespace tabrix::cal
