/*
 * Checks the covered share on a monthly grid, for a month that holds the range, a month that does
 * not, and a text that does not read.
 */
#include "libs/common/holidays/holiday_shares.h"

#include <gtest/gtest.h>

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/calendar/freq_text.h"

namespace tabrix::cal {
namespace {

TEST(HolidayShares, DayRangeTextShareOfAMonth) {
  FreqGrid m;
  ASSERT_TRUE(parse_freq_grid(m, "M", -1, nullptr, nullptr, 2, false, AnchorReading{}));
  CalDate december{0, 0}, november{0, 0};
  ASSERT_TRUE(date_from_ymd(december, 2024, 12, 1, kNoWindow));
  ASSERT_TRUE(date_from_ymd(november, 2024, 11, 1, kNoWindow));
  const int dec = freq_period_of(m, december, false, nullptr);
  const int nov = freq_period_of(m, november, false, nullptr);
  // December 24 to 26 is 3 days with both ends included, out of 31.
  EXPECT_NEAR(grid_fraction_in_day_range(m, dec, "Dec24 Dec26"), 3.0 / 31, 1e-12);
  // A readable range outside the month is exactly 0, while NA is kept for unreadable text.
  EXPECT_EQ(grid_fraction_in_day_range(m, nov, "Dec24 Dec26"), 0.0);
  EXPECT_TRUE(is_na(grid_fraction_in_day_range(m, 0, "junk")));
}

}  // namespace
}  // namespace tabrix::cal
