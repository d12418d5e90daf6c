/*
 * Checks where scales place their ticks and what the labels say. The helpers build a date pair at
 * midnight and a frequency that starts there; scales made from these are then asked for positions,
 * as fractions of the axis, and for label text.
 */
#include "core/base/time_scale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DatePair at(int y, int m, int d) {
  tabrix::cal::CalDate out;
  EXPECT_TRUE(tabrix::cal::date_from_ymd(out, y, m, d, tabrix::cal::kNoWindow));
  return DatePair(out.day, 0);
}

FreqSpec spec_of(int unit, int mult, DatePair start) {
  FreqSpec s;
  s.Init(unit, mult, start, 0, false);
  return s;
}

std::string label(const ILabeledScale& s, int i) {
  char buf[64];
  s.LabelTextBuf(buf, sizeof buf, i);
  return buf;
}

TEST(ProgramTimeScale, MonthlyFortyYearsSixLabels) {
  LabeledTimeScale s(spec_of(tabrix::cal::FreqMonthly, 1, at(1980, 1, 1)), 480, 6, 0);
  // Forty years get one label per decade, 1980 to 2010, which makes four.
  ASSERT_EQ(s.LabelCount(), 4);
  EXPECT_EQ(label(s, 0), "1980");
  EXPECT_EQ(label(s, 3), "2010");
  EXPECT_DOUBLE_EQ(s.TickPosition(0), 0.0);
  EXPECT_NEAR(s.TickPosition(1), 0.25, 1e-12);  // 10 of 40 equal-width years
}

TEST(ProgramTimeScale, QuarterlyTwoYearsGetsCentredYears) {
  LabeledTimeScale s(spec_of(tabrix::cal::FreqQuarterly, 1, at(2023, 1, 1)), 8, 6, 0);
  ASSERT_EQ(s.LabelCount(), 2);
  char buf[16];
  // The year label sits in the middle of its four quarters: 2 of 8 quarters is 0.25.
  EXPECT_NEAR(s.LabelTextBuf(buf, sizeof buf, 0), 0.25, 1e-9);
  EXPECT_STREQ(buf, "2023");
}

TEST(ProgramTimeScale, BusinessDailyKeepsWeekends) {
  FreqSpec business = spec_of(tabrix::cal::FreqDaily5, 1, at(2024, 1, 1));
  TimeScale s(business, 10, 10);  // five-day data take the counted mode with the full week
  // 6 January 2024 is a Saturday and the 8th a Monday, so the weekend must take up room.
  EXPECT_LT(s.Position(at(2024, 1, 6)), s.Position(at(2024, 1, 8)));
}

TEST(ProgramValueScale, EqualValuesAndLabels) {
  LabeledDoubleScale s(5, 5, false, false, 6, 0, 0.1, true);
  // Equal ends are widened by 1 each way, and steps of 0.5 give five labels from 4 to 6.
  EXPECT_DOUBLE_EQ(s.Min(), 4);
  EXPECT_DOUBLE_EQ(s.Max(), 6);
  ASSERT_EQ(s.LabelCount(), 5);
  EXPECT_EQ(label(s, 1), "4.5");
  LabeledDoubleScale big(0, 37000, false, false, 10, 0, 0.1, true);
  EXPECT_EQ(label(big, big.LabelCount() - 1), "40,000");
}

}  // namespace
