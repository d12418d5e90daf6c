/*
 * Checks the tick chooser by giving it a start, an end and a slot limit, then comparing the unit,
 * multiplier and tick count it settles on. The data grid is null where the room alone decides, and
 * a real grid where the data's own frequency sets the limit. Mixed, missing and undated dates go
 * through the same call.
 */
#include "libs/common/timescale/tick_freq.h"

#include <gtest/gtest.h>

namespace tabrix::scale {
namespace {

using namespace tabrix::cal;

CalDate at(int y, int m, int d, int hh = 0) {
  CalDate out;
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  out.ms = hh * kMsPerHour;
  return out;
}

TEST(TickFreq, ChoosesTheFinestThatFits) {
  // Six slots refuse ten yearly ticks, so the multiplier goes to 2 and leaves 5. Ten slots refuse
  // 48, 24, 16 and 12 hourly ticks before 6-hour steps give 8.
  struct Case { const char* name; CalDate start, end; int max; int kind, mult, count; } cases[] = {
      {"ten years, 12 slots", at(2000, 1, 1), at(2009, 12, 31), 12, FreqAnnual, 1, 10},
      {"ten years, 6 slots", at(2000, 1, 1), at(2009, 12, 31), 6, FreqAnnual, 2, 5},
      {"one year, 12 slots", at(2023, 1, 1), at(2023, 12, 31), 12, FreqMonthly, 1, 12},
      {"one year, 5 slots", at(2023, 1, 1), at(2023, 12, 31), 5, FreqQuarterly, 1, 4},
      {"two days, 48 slots", at(2024, 1, 1), at(2024, 1, 2, 23), 48, FreqHourly, 1, 48},
      {"two days, 10 slots", at(2024, 1, 1), at(2024, 1, 2, 23), 10, FreqHourly, 6, 8},
  };
  for (const auto& c : cases) {
    FreqGrid spec;
    int n = tick_freq_choose(spec, c.start, c.end, c.max, nullptr);
    EXPECT_EQ(spec.unit, c.kind) << c.name;
    EXPECT_EQ(spec.mult, c.mult) << c.name;
    EXPECT_EQ(n, c.count) << c.name;
    EXPECT_LE(n, c.max) << c.name;
    // Tick 0 is the first at or after the start.
    CalDate first = freq_date_of(spec, 0, false);
    EXPECT_GE(first.day, c.start.day) << c.name;
  }
}

TEST(TickFreq, NeverFinerThanTheData) {
  FreqGrid biennial;
  grid_init(biennial, FreqAnnual, 2, at(2000, 1, 1), 0, false);
  FreqGrid spec;
  // A hundred slots would hold all 20 years, but two-yearly data keeps the multiplier at 2 or
  // more, hence 10 ticks.
  int n = tick_freq_choose(spec, at(2000, 1, 1), at(2019, 12, 31), 100, &biennial);
  EXPECT_EQ(spec.unit, FreqAnnual);
  EXPECT_GE(spec.mult, 2);
  EXPECT_EQ(n, 10);
  FreqGrid monthly;
  grid_init(monthly, FreqMonthly, 1, at(2023, 1, 1), 0, false);
  n = tick_freq_choose(spec, at(2023, 1, 1), at(2023, 3, 31), 1000, &monthly);
  EXPECT_EQ(spec.unit, FreqMonthly);
  EXPECT_EQ(n, 3);
}

TEST(TickFreq, UnusableDates) {
  FreqGrid spec;
  // A dated start and an undated end share no time line, so the result is -1 and the unit is
  // FreqNone.
  EXPECT_EQ(tick_freq_choose(spec, at(2024, 1, 1), undated_pair(5), 10, nullptr), -1);
  EXPECT_EQ(spec.unit, FreqNone);
  EXPECT_EQ(tick_freq_choose(spec, kMissingDate, at(2024, 1, 1), 10, nullptr), -1);
  int n = tick_freq_choose(spec, undated_pair(1), undated_pair(1000), 6, nullptr);
  EXPECT_EQ(spec.unit, FreqUndated);
  EXPECT_EQ(spec.mult, 200);
  EXPECT_EQ(n, 6);  // 0, 200, ..., 1000 counted from position 0
}

}  // namespace
}  // namespace tabrix::scale
