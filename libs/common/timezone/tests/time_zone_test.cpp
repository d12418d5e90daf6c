/*
 * Checks the conversion between UTC and local time for zones given as rule texts or as names in a
 * table. The specification tests cover both directions, including local times that a clock change
 * skips or repeats, and rules that apply from a given year. Others parse rules and offsets and
 * write them back, where parsing the written text must give the same rules again. The table tests
 * look zones up by part of their name and convert straight from one zone to another.
 */
#include "libs/common/timezone/time_zone.h"

#include <gtest/gtest.h>

#include <string>

namespace tabrix::cal {
namespace {

CalDate at(int y, int m, int d, int hh, int mi) {
  CalDate out;
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  out.ms = hh * kMsPerHour + mi * kMsPerMinute;
  return out;
}

// Standard offset, then the daylight shift in minutes, then the start and end of daylight time:
// the second Sunday in March and the first Sunday in November, each at 2:00 local time.
constexpr const char* kEastern = "-05:00 +60 Mar2Sun 2:00 to Nov1Sun 2:00";

TEST(TimeZoneSpec, UtcToLocalAndDaylightFlag) {
  TzTable table;
  int flag = 0;
  // In July the offset is -5 hours plus 60 minutes, so 12:00 UTC becomes 8:00. The flag is 1 in
  // daylight time, -1 in standard time of a zone with a daylight rule, and 0 for a zone without
  // one.
  EXPECT_EQ(table.utc_to_zone(at(2024, 7, 1, 12, 0), &flag, kEastern), at(2024, 7, 1, 8, 0));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(table.utc_to_zone(at(2024, 1, 15, 12, 0), &flag, kEastern), at(2024, 1, 15, 7, 0));
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(table.utc_to_zone(at(2024, 1, 15, 12, 0), &flag, "+01:00"), at(2024, 1, 15, 13, 0));
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(table.zone_to_utc(at(2024, 1, 15, 13, 0), kPreferReject, "  +01:00"), at(2024, 1, 15, 12, 0));
  // Day boundaries carry.
  EXPECT_EQ(table.utc_to_zone(at(2024, 12, 31, 23, 30), &flag, "+01:00"), at(2025, 1, 1, 0, 30));
  EXPECT_EQ(table.utc_to_zone(kMissingDate, &flag, kEastern), kMissingDate);
  // A text that cannot be read to its end gives a missing date, not a conversion with the part
  // that was understood.
  EXPECT_EQ(table.utc_to_zone(at(2024, 1, 1, 0, 0), &flag, "-05:00 +60 junk"), kMissingDate);
}

TEST(TimeZoneSpec, SkippedAndRepeatedLocalTimes) {
  TzTable table;
  // On 10 March 1:59 is followed by 3:00, and their UTC values are one minute apart. On 3 November
  // 1:30 occurs at 5:30 and at 6:30 UTC, so the preference decides; for a skipped time no
  // preference helps.
  struct Case { CalDate local; int preference; CalDate utc; } cases[] = {
      {at(2024, 3, 10, 1, 59), kPreferReject, at(2024, 3, 10, 6, 59)},
      {at(2024, 3, 10, 2, 30), kPreferStandard, kMissingDate},   // does not exist
      {at(2024, 3, 10, 3, 0), kPreferReject, at(2024, 3, 10, 7, 0)},
      {at(2024, 11, 3, 1, 30), kPreferStandard, at(2024, 11, 3, 6, 30)},
      {at(2024, 11, 3, 1, 30), kPreferDaylight, at(2024, 11, 3, 5, 30)},
      {at(2024, 11, 3, 1, 30), kPreferReject, kMissingDate},     // occurs twice
      {at(2024, 11, 3, 2, 0), kPreferReject, at(2024, 11, 3, 7, 0)},
      {at(2024, 11, 3, 0, 59), kPreferReject, at(2024, 11, 3, 4, 59)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(table.zone_to_utc(c.local, c.preference, kEastern), c.utc) << c.local.ms;
}

TEST(TimeZoneSpec, SouthernRuleWrapsTheYear) {
  TimeZone z;
  ASSERT_TRUE(z.parse_spec("+10:00 +60 Oct1Sun 2:00 to Apr1Sun 3:00", -1, nullptr));
  ASSERT_EQ(z.rules().size(), 1u);
  // Daylight time runs from October to April, so its period crosses the new year: January gets 11
  // hours and July 10.
  EXPECT_TRUE(z.rules()[0].period.wraps);
  int flag = 0;
  EXPECT_EQ(z.to_local(at(2024, 1, 15, 0, 0), &flag), at(2024, 1, 15, 11, 0));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(z.to_local(at(2024, 7, 1, 0, 0), &flag), at(2024, 7, 1, 10, 0));
  EXPECT_EQ(flag, -1);
}

TEST(TimeZoneSpec, DatedRulesChooseByYear) {
  TimeZone z;
  // Each @year block applies from that year until the next later one, and the bare @ gives the
  // offset for earlier years. The two blocks write the shift differently, +01:00 and +60, and the
  // second leaves out "to".
  ASSERT_TRUE(z.parse_spec("@2007 -05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00 "
                           "@1987 -05:00 +60 Apr1Sun 2:00 Oct-1Sun 2:00 @ -05:00",
                           -1, nullptr));
  int flag = 0;
  EXPECT_EQ(z.to_local(at(2006, 4, 2, 7, 0), &flag), at(2006, 4, 2, 3, 0));   // 1987 rule
  EXPECT_EQ(flag, 1);
  // 20 March is standard time under the 1987 rule, which starts in April, but daylight time a year
  // later under the 2007 rule.
  EXPECT_EQ(z.to_local(at(2006, 3, 20, 12, 0), &flag), at(2006, 3, 20, 7, 0));
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(z.to_local(at(2007, 3, 20, 12, 0), &flag), at(2007, 3, 20, 8, 0));  // 2007 rule
  EXPECT_EQ(z.to_local(at(1980, 7, 1, 12, 0), &flag), at(1980, 7, 1, 7, 0));   // base offset
  EXPECT_EQ(flag, 0);
  std::string text;
  // With true as the last argument the word "to" is written between the two changes. The shift
  // comes out as hours and minutes even where it was given as +60.
  ASSERT_TRUE(z.spec_to_text(text, " ", true));
  EXPECT_EQ(text, "@2007 -05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00 "
                  "@1987 -05:00 +01:00 Apr1Sun 2:00 to Oct-1Sun 2:00 @ -05:00");
  TimeZone again;
  ASSERT_TRUE(again.parse_spec(text.c_str(), -1, nullptr));
  std::string text2;
  ASSERT_TRUE(again.spec_to_text(text2, " ", true));
  EXPECT_EQ(text2, text);
}

TEST(TimeZoneSpec, SingleDatedRuleKeepsItsYearInText) {
  TimeZone z;
  ASSERT_TRUE(z.parse_spec("@2007 -05:00 +60 Mar2Sun 2:00 to Nov1Sun 2:00", -1, nullptr));
  std::string text;
  ASSERT_TRUE(z.spec_to_text(text, " ", false));
  // The text gains a base offset of +00:00 that the input did not have; reading it back must still
  // give one rule with the same starting year.
  EXPECT_EQ(text, "@2007 -05:00 +01:00 Mar2Sun 2:00 Nov1Sun 2:00 @ +00:00");
  TimeZone again;
  ASSERT_TRUE(again.parse_spec(text.c_str(), -1, nullptr));
  ASSERT_EQ(again.rules().size(), 1u);
  EXPECT_EQ(again.rules()[0].effective, z.rules()[0].effective);
}

TEST(TimeZoneOffsets, ParseAndWrite) {
  // The last field is the number of characters read, with 0 for a refused text. A bare number can
  // be hours or minutes: +10 is ten hours, +60 is sixty minutes. Minutes of 75 refuse the whole
  // text.
  struct Case { const char* text; int minutes; int used; } cases[] = {
      {"+0530", 330, 5}, {"5:30", 330, 4}, {"-3", -180, 2}, {"- 02:00", -120, 7},
      {"+10", 600, 3},   {"+60", 60, 3},   {"-0000", 0, 5},  {"x", 0, 0},     {"+5:75", 0, 0},
  };
  for (const Case& c : cases) {
    int m = 0;
    EXPECT_EQ(tz_offset_parse(c.text, -1, m), c.used) << c.text;
    if (c.used) {
      EXPECT_EQ(m, c.minutes) << c.text;
    }
  }
  char buf[16];
  ASSERT_TRUE(tz_offset_to_text(-330, buf, sizeof buf, nullptr));
  EXPECT_STREQ(buf, "-05:30");
  // 1440 minutes is a full day and is refused. Five bytes are too few for the six characters of
  // "+01:00" and the terminator.
  EXPECT_FALSE(tz_offset_to_text(1440, buf, sizeof buf, nullptr));
  EXPECT_FALSE(tz_offset_to_text(60, buf, 5, nullptr));
}

TEST(TimeZoneTable, FindByPartOfName) {
  TzTable table;
  ASSERT_TRUE(table.parse_list("\"(UTC-05:00) Eastern Time (US & Canada)\" -05:00 +60 Mar2Sun 2:00 to Nov1Sun 2:00\n"
                               "\"(UTC+01:00) Central European\" +01:00 +60 Mar-1Sun 2:00 Oct-1Sun 3:00",
                               -1, nullptr));
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.find("UTC", true), TzTable::kUtc);
  EXPECT_EQ(table.find("utc", true), TzTable::kUtc);
  EXPECT_EQ(table.find("", true), TzTable::kLocal);
  // The result is the zone's position in the parsed list, and letter case does not matter.
  EXPECT_EQ(table.find("eastern", true), 0);
  EXPECT_EQ(table.find("EUROPEAN", false), 1);
  EXPECT_EQ(table.find("utc-05", false), TzTable::kNotFound);  // the parenthesised group is no key
  EXPECT_EQ(table.find("pacific", true), TzTable::kNotFound);
  int flag = 0;
  EXPECT_EQ(table.utc_to_zone(at(2024, 7, 1, 12, 0), &flag, "eastern"), at(2024, 7, 1, 8, 0));
  EXPECT_EQ(table.utc_to_zone(at(2024, 7, 1, 12, 0), &flag, "nowhere"), kMissingDate);
  // Goes through UTC: 8:00 at -4 hours is 12:00 UTC, and +2 hours in the second zone's summer
  // makes 14:00.
  EXPECT_EQ(table.convert(at(2024, 7, 1, 8, 0), kPreferReject, &flag, "eastern", "central"),
            at(2024, 7, 1, 14, 0));
  EXPECT_EQ(flag, 1);
  std::string list;
  ASSERT_TRUE(table.list_to_text(list, "\n"));
  TzTable again;
  ASSERT_TRUE(again.parse_list(list.c_str(), -1, nullptr));
  EXPECT_EQ(again.count(), 2);
}

}  // namespace
}  // namespace tabrix::cal
