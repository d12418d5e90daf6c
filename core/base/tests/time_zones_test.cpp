/*
 * Checks conversion between UTC and local time for zones given as text and for named zones of the
 * system database. Zone texts carry a base offset, a summer addition and the switch rules, and may
 * be chained by starting year. The flag set by ToLocal tells summer from standard time; ToUTC
 * takes such a flag to resolve a local hour that occurs twice.
 */
#include "core/base/time_zones.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

DatePair at(int y, int m, int d, int hh, int mi) {
  tabrix::cal::CalDate out;
  EXPECT_TRUE(tabrix::cal::date_from_ymd(out, y, m, d, tabrix::cal::kNoWindow));
  // The time part is in milliseconds since midnight: 12:30 gives 45,000,000.
  return DatePair(out.day, hh * 3600000 + mi * 60000);
}

TEST(TimeZones, TextZonesConvertBothWays) {
  TimeZoneList list(false);
  int flag = 0;
  EXPECT_EQ(list.ToLocal(at(2024, 1, 15, 12, 0), &flag, "+01:00"), at(2024, 1, 15, 13, 0));
  EXPECT_EQ(list.ToUTC(at(2024, 1, 15, 13, 0), 0, " +01:00"), at(2024, 1, 15, 12, 0));
  const char* eastern = "-05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00";
  EXPECT_EQ(list.ToLocal(at(2024, 7, 1, 12, 0), &flag, eastern), at(2024, 7, 1, 8, 0));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(list.ToLocal(at(2024, 1, 15, 12, 0), &flag, eastern), at(2024, 1, 15, 7, 0));
  EXPECT_EQ(flag, -1);
  // Clocks jump from 2:00 to 3:00 on this day, so 2:30 does not exist.
  EXPECT_TRUE(list.ToUTC(at(2024, 3, 10, 2, 30), -1, eastern).IsMissing());
  // 1:30 occurs twice on this day. Flag 1 picks summer time (5:30 UTC), -1 standard time (6:30
  // UTC), and 0 leaves it undecided, which gives a missing value.
  EXPECT_EQ(list.ToUTC(at(2024, 11, 3, 1, 30), 1, eastern), at(2024, 11, 3, 5, 30));
  EXPECT_EQ(list.ToUTC(at(2024, 11, 3, 1, 30), -1, eastern), at(2024, 11, 3, 6, 30));
  EXPECT_TRUE(list.ToUTC(at(2024, 11, 3, 1, 30), 0, eastern).IsMissing());
  const char* dated = "@2007 -05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00 @ -05:00";
  // Before 2007 the part after the last @ applies, which has no summer time: 12:00 becomes 7:00.
  EXPECT_EQ(list.ToLocal(at(2006, 7, 1, 12, 0), &flag, dated), at(2006, 7, 1, 7, 0));
  EXPECT_EQ(list.ToLocal(at(2008, 7, 1, 12, 0), &flag, dated), at(2008, 7, 1, 8, 0));
  EXPECT_EQ(list.ToLocal(at(2024, 1, 15, 12, 0), &flag, "Oct1Sun"), kMissingDatePair);
  EXPECT_EQ(list.IndexOf("UTC", true), TimeZoneList::kUtc);
  EXPECT_EQ(list.IndexOf("", true), TimeZoneList::kLocal);
}

TEST(TimeZones, ZoneTextAndOffsets) {
  TimeZone z;
  ASSERT_TRUE(z.parse_spec("@2007 -05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00 @ -05:00", -1, nullptr));
  char buf[128];
  ASSERT_TRUE(format_time_zone(z, buf, sizeof buf, nullptr, true, " "));
  EXPECT_STREQ(buf, "@2007 -05:00 +01:00 Mar2Sun 2:00 to Nov1Sun 2:00 @ -05:00");
  // Ten bytes cannot hold the text, so formatting has to fail.
  EXPECT_FALSE(format_time_zone(z, buf, 10, nullptr, true, " "));
  ASSERT_TRUE(format_zone_offset(-330, buf, sizeof buf, nullptr));
  EXPECT_STREQ(buf, "-05:30");
  EXPECT_FALSE(format_zone_offset(1440, buf, sizeof buf, nullptr));
  int minutes = 0;
  ASSERT_TRUE(parse_zone_offset("+0530", -1, nullptr, minutes));
  EXPECT_EQ(minutes, 330);
  EXPECT_FALSE(parse_zone_offset("+05:30x", -1, nullptr, minutes));
}

TEST(TimeZones, ProgramListHoldsTheSystemZones) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/London")) GTEST_SKIP() << "tzdata is not installed";
  TimeZoneList& list = program_time_zones();
  ASSERT_GT(list.Count(), 300);
  const TimeZone* london = list.Find("europe/london", true);
  ASSERT_NE(london, nullptr);
  int flag = 0;
  // 2024-03-31 01:00 UTC starts British Summer Time (checked with Python's zoneinfo).
  EXPECT_EQ(list.ToLocal(at(2024, 3, 31, 0, 59), &flag, "london"), at(2024, 3, 31, 0, 59));
  EXPECT_EQ(list.ToLocal(at(2024, 3, 31, 1, 0), &flag, "london"), at(2024, 3, 31, 2, 0));
  EXPECT_EQ(flag, 1);
  // 8:00 in New York in July is 12:00 UTC, and London is then an hour ahead of UTC.
  EXPECT_EQ(list.Convert(at(2024, 7, 1, 8, 0), 0, &flag, "america/new_york", "europe/london"),
            at(2024, 7, 1, 13, 0));
}

}  // namespace
