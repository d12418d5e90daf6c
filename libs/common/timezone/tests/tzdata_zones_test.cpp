/*
 * Checks zones read from the installed tz database against fixed expectations. The SystemZones
 * tests read real files through tzif_zone_from_file or load_system_zones and are skipped when the
 * database is absent, while PosixRules parses footer strings and needs no files. The offset test
 * sends a UTC time through to_local, compares the offset and flag, and then takes the result back
 * through to_utc.
 */
#include "libs/common/timezone/tzdata_zones.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tabrix::cal {
namespace {

CalDate at(int y, int m, int d, int hh, int mi) {
  CalDate out;
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  out.ms = hh * kMsPerHour + mi * kMsPerMinute;
  return out;
}

// Days and milliseconds are combined before the division, so a conversion that crosses midnight
// still gives the plain offset: 00:00 to 19:00 on the day before is -1440 + 1140 = -300.
int offset_minutes(CalDate utc, CalDate local) {
  return static_cast<int>((int64_t{local.day - utc.day} * kMsPerDay + local.ms - utc.ms) / kMsPerMinute);
}

// UTC offsets and daylight flags taken once from Python's zoneinfo over the same database.
struct Case { const char* zone; int y, m, d, hh, mi; int offset; int flag; };
// Many rows come in pairs on either side of a transition, such as 06:59 and 07:00 UTC on 10 March
// 2024 in New York. A flag of 0 leaves the daylight flag unchecked.
constexpr Case kCases[] = {
    {"America/New_York", 2024, 7, 1, 12, 0, -240, 1},   {"America/New_York", 2024, 1, 15, 12, 0, -300, -1},
    {"America/New_York", 2024, 3, 10, 6, 59, -300, -1}, {"America/New_York", 2024, 3, 10, 7, 0, -240, 1},
    {"America/New_York", 2024, 11, 3, 5, 59, -240, 1},  {"America/New_York", 2024, 11, 3, 6, 0, -300, -1},
    {"America/New_York", 2006, 4, 2, 6, 59, -300, -1},  {"America/New_York", 2006, 4, 2, 7, 0, -240, 1},
    {"America/New_York", 2006, 10, 29, 5, 59, -240, 1}, {"America/New_York", 2006, 10, 29, 6, 0, -300, -1},
    {"America/New_York", 2007, 3, 11, 7, 0, -240, 1},   {"America/New_York", 2007, 11, 4, 5, 59, -240, 1},
    {"America/New_York", 1950, 7, 1, 12, 0, -240, 1},   {"America/New_York", 2040, 7, 1, 12, 0, -240, 1},
    {"Australia/Sydney", 2024, 1, 15, 0, 0, 660, 1},    {"Australia/Sydney", 2024, 4, 6, 15, 59, 660, 1},
    {"Australia/Sydney", 2024, 4, 6, 16, 0, 600, -1},   {"Australia/Sydney", 2024, 10, 5, 15, 59, 600, -1},
    {"Australia/Sydney", 2024, 10, 5, 16, 0, 660, 1},   {"Australia/Sydney", 2024, 7, 1, 0, 0, 600, -1},
    {"Australia/Sydney", 2045, 1, 1, 0, 0, 660, 1},     {"Europe/London", 2024, 3, 31, 0, 59, 0, -1},
    {"Europe/London", 2024, 3, 31, 1, 0, 60, 1},        {"Europe/London", 2024, 10, 27, 0, 59, 60, 1},
    {"Europe/London", 2024, 10, 27, 1, 0, 0, -1},       {"Europe/London", 1970, 6, 1, 0, 0, 60, 0},
    {"Asia/Kolkata", 2024, 6, 1, 0, 0, 330, 0},         {"America/Sao_Paulo", 2018, 1, 1, 0, 0, -120, 1},
    {"America/Sao_Paulo", 2024, 1, 1, 0, 0, -180, 0},
};

class SystemZones : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(kSystemZoneFolder) + "/America/New_York"))
      GTEST_SKIP() << "the tzdata package is not installed";
  }
};

TEST_F(SystemZones, OffsetsAgreeWithTheDatabase) {
  for (const Case& c : kCases) {
    auto zone = tzif_zone_from_file(std::string(kSystemZoneFolder) + "/" + c.zone, c.zone);
    ASSERT_TRUE(zone) << c.zone;
    CalDate utc = at(c.y, c.m, c.d, c.hh, c.mi);
    int flag = 0;
    CalDate local = zone->to_local(utc, &flag);
    EXPECT_EQ(offset_minutes(utc, local), c.offset) << c.zone << " " << c.y << "-" << c.m << "-" << c.d;
    if (c.flag != 0) {
      EXPECT_EQ(flag, c.flag) << c.zone << " " << c.y << "-" << c.m << "-" << c.d;
    }
    // The flag picks the reading of a repeated hour: 05:59 UTC on 3 November 2024 is 01:59 in New
    // York, which occurs twice, and with the standard preference it would come back as 06:59.
    EXPECT_EQ(zone->to_utc(local, flag > 0 ? kPreferDaylight : kPreferStandard), utc) << c.zone;
  }
}

TEST_F(SystemZones, TableFindsZonesByName) {
  TzTable table;
  ASSERT_GT(load_system_zones(table), 300);
  // The fragment matches inside the lower-case key america/new_york; the bracketed offset of the
  // display name is not part of that key.
  const TimeZone* ny = table.lookup("new_york", true);
  ASSERT_NE(ny, nullptr);
  EXPECT_EQ(ny->name(), "(UTC-05:00) America/New_York");
  int flag = 0;
  EXPECT_EQ(table.utc_to_zone(at(2024, 7, 1, 12, 0), &flag, "america/new_york"), at(2024, 7, 1, 8, 0));
  EXPECT_EQ(flag, 1);
}

TEST(PosixRules, ClosingRulesOfTheDatabase) {
  TzRule r;
  ASSERT_TRUE(posix_tz_rule("EST5EDT,M3.2.0,M11.1.0", 2008, r));
  // POSIX offsets count west of Greenwich, so EST5 gives -300 and AEST-10 gives 600.
  EXPECT_EQ(r.std_offset, -300);
  EXPECT_EQ(r.dst_shift, 60);
  EXPECT_EQ(r.period.start.date.month, 3);
  // POSIX day 0 is Sunday, which the date rules number 7.
  EXPECT_EQ(r.period.start.date.weekday, 7);
  EXPECT_EQ(r.period.start.date.n, 2);
  EXPECT_EQ(r.period.start.time_ms, 2 * kMsPerHour);
  ASSERT_TRUE(posix_tz_rule("AEST-10AEDT,M10.1.0,M4.1.0/3", 2008, r));
  EXPECT_EQ(r.std_offset, 600);
  EXPECT_TRUE(r.period.wraps);
  EXPECT_EQ(r.period.end.time_ms, 3 * kMsPerHour);
  ASSERT_TRUE(posix_tz_rule("<+0530>-5:30", 2, r));
  EXPECT_EQ(r.std_offset, 330);
  EXPECT_EQ(r.dst_shift, 0);
  EXPECT_FALSE(posix_tz_rule("IST-2IDT,M3.4.4/26,M10.5.0", 2, r));  // past midnight
  EXPECT_FALSE(posix_tz_rule("garbage", 2, r));
}

}  // namespace
}  // namespace tabrix::cal
