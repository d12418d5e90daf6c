/*
 * Checks holiday rules from their text to the day they fall on. A rule holds a month, a weekday, a
 * count and possibly a time; annual_rule_date applies it to a year, and format_annual_rule writes
 * it back as text. Feasts that move with the moon have no such rule, so their names give only a
 * kind, and separate functions calculate their dates.
 */
#include "core/base/holidays.h"

#include <gtest/gtest.h>

namespace {

int ymd(int y, int m, int d) {
  tabrix::cal::CalDate out;
  EXPECT_TRUE(tabrix::cal::date_from_ymd(out, y, m, d, tabrix::cal::kNoWindow));
  return out.day;
}

TEST(AnnualRules, DatesOfRulesIn2024) {
  // A negative count runs back from the end of the month: "may-1mon" is the last Monday. A count
  // past the end runs on into the next month: February 2024 has four Mondays, so "feb5mon" is
  // March 4.
  struct Case { const char* text; int m, d; } cases[] = {
      {"may-1mon", 5, 27}, {"nov4thu", 11, 28}, {"jan3mon", 1, 15}, {"feb5mon", 3, 4}, {"sept1mon", 9, 2},
  };
  for (const auto& c : cases) {
    AnnualRule r;
    ASSERT_TRUE(parse_month_rule(r, c.text, -1, nullptr)) << c.text;
    DatePair d;
    ASSERT_TRUE(annual_rule_date(d, 2024, r.month, r.weekday, r.n)) << c.text;
    EXPECT_EQ(d.day, ymd(2024, c.m, c.d)) << c.text;
  }
  DatePair d;
  // Weekday 0 makes the count a plain day of the month. February 30 does not exist, so the call
  // fails and leaves the date missing.
  EXPECT_FALSE(annual_rule_date(d, 2024, 2, 0, 30));
  EXPECT_TRUE(d.IsMissing());
}

TEST(AnnualRules, KeywordsKindsAndOffsets) {
  AnnualRule r, christmas;
  int flags = 0, offset = 0;
  EXPECT_EQ(parse_holiday_rule(r, "dec25", -1, flags, nullptr, nullptr), kHolidayAnnualRule);
  EXPECT_EQ(parse_holiday_rule(christmas, "christmas", -1, flags, nullptr, nullptr), kHolidayAnnualRule);
  // The keyword must give the same rule as the written date.
  EXPECT_EQ(r.month, christmas.month);
  EXPECT_EQ(r.n, christmas.n);
  EXPECT_EQ(parse_holiday_rule(r, "ThanksGiving", -1, flags, nullptr, nullptr), kHolidayAnnualRule);
  EXPECT_EQ(r.month, 11);
  EXPECT_EQ(r.weekday, 4);
  EXPECT_EQ(parse_holiday_rule(r, "easter", -1, flags, nullptr, nullptr), kHolidayEaster);
  EXPECT_EQ(parse_holiday_rule(r, "easterlegacy", -1, flags, nullptr, nullptr), kHolidayEasterLegacy);
  EXPECT_EQ(parse_holiday_rule(r, "ortheaster", -1, flags, nullptr, nullptr), kHolidayOrthodoxEaster);
  EXPECT_EQ(parse_holiday_rule(r, "cny", -1, flags, nullptr, nullptr), kHolidayLunarNewYear);
  EXPECT_EQ(parse_holiday_rule(r, "easter~", -1, flags, nullptr, nullptr), kHolidayEaster);
  // A trailing "~" sets the lowest flag and leaves the kind unchanged.
  EXPECT_EQ(flags & 1, 1);
  EXPECT_EQ(parse_holiday_rule(r, "easter(-2)", -1, flags, &offset, nullptr), kHolidayEaster);
  EXPECT_EQ(offset, -2);
  // Brackets without a number spoil the whole text; the offset is not simply ignored.
  EXPECT_EQ(parse_holiday_rule(r, "easter(x)", -1, flags, &offset, nullptr), kHolidayNone);
  EXPECT_EQ(parse_holiday_rule(r, "nothing", -1, flags, nullptr, nullptr), kHolidayNone);
  // After a failed parse the month is -1, so no earlier rule remains in r.
  EXPECT_EQ(r.month, -1);
}

TEST(AnnualRules, ParseAndFormatWithTime) {
  AnnualRule r;
  ASSERT_TRUE(parse_annual_rule(r, "Mar2Sun 2:00", -1, nullptr));
  EXPECT_EQ(r.month, 3);
  // Weekdays run from Monday as 1 to Sunday as 7.
  EXPECT_EQ(r.weekday, 7);
  EXPECT_EQ(r.n, 2);
  // The time is in milliseconds: 2 × 3600000.
  EXPECT_EQ(r.time, 7200000);
  char buf[32];
  ASSERT_TRUE(format_annual_rule(r, buf, sizeof buf, nullptr));
  EXPECT_STREQ(buf, "Mar2Sun 2:00");
  ASSERT_TRUE(parse_annual_rule(r, "Oct-1Sun 1:30:15", -1, nullptr));
  ASSERT_TRUE(format_annual_rule(r, buf, sizeof buf, nullptr));
  EXPECT_STREQ(buf, "Oct-1Sun 1:30:15");
  ASSERT_TRUE(parse_annual_rule(r, "Dec25", -1, nullptr));
  ASSERT_TRUE(format_annual_rule(r, buf, sizeof buf, nullptr));
  EXPECT_STREQ(buf, "Dec25");
  // "Dec25" needs six bytes with its terminator, so a buffer of five is refused rather than cut
  // short.
  EXPECT_FALSE(format_annual_rule(r, buf, 5, nullptr));
  // Easter is a valid holiday but has no month and weekday rule, so this narrower parser rejects
  // it.
  EXPECT_FALSE(parse_annual_rule(r, "easter", -1, nullptr));
  EXPECT_EQ(r.month, -1);
  EXPECT_FALSE(parse_annual_rule(r, "Mar2Sun 2:00 junk", -1, nullptr));
}

TEST(AnnualRules, MovableFeasts) {
  EXPECT_EQ(easter_date(2024), ymd(2024, 3, 31));
  EXPECT_EQ(easter_date(2025), ymd(2025, 4, 20));
  EXPECT_EQ(easter_date(2038), ymd(2038, 4, 25));
  EXPECT_EQ(orthodox_easter_date(2024), ymd(2024, 5, 5));
  EXPECT_EQ(orthodox_easter_date(2021), ymd(2021, 5, 2));
  // The legacy calculation must agree with the current one throughout these 300 years.
  for (int y = 1900; y <= 2199; ++y) ASSERT_EQ(easter_legacy_date(y), easter_date(y)) << y;
  EXPECT_EQ(lunar_new_year(2024), ymd(2024, 2, 10));
  // Years outside the supported range give -1 instead of a date.
  EXPECT_EQ(lunar_new_year(1644), -1);
  EXPECT_EQ(lunar_new_year(2645), -1);
}

}  // namespace
