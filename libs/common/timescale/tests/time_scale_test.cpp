/*
 * Checks how dates turn into positions on a scale and back, and which labels a scale picks for a
 * given number of slots. Most scales here are built from a frequency grid and an observation
 * count; the trading-hours ones pass their window straight to the constructor. Expected positions
 * are fractions of the active time, so nights and weekends that a window leaves out count for
 * nothing, while month-based scales count in months.
 */
#include "libs/common/timescale/time_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabrix::scale {
namespace {

using namespace tabrix::cal;

CalDate at(int y, int m, int d, int hh = 0, int mi = 0) {
  CalDate out;
  EXPECT_TRUE(date_from_ymd(out, y, m, d, kNoWindow));
  out.ms = hh * kMsPerHour + mi * kMsPerMinute;
  return out;
}

FreqGrid axis(int unit, int mult, CalDate start) {
  FreqGrid g;
  grid_init(g, unit, mult, start, 0, false);
  return g;
}

std::vector<std::string> labels(const LabeledTimeScale& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.LabelCount(); ++i) {
    std::string t;
    s.LabelText(t, i);
    out.push_back(t);
  }
  return out;
}

struct LabelCase {
  const char* name;
  int unit, mult;
  CalDate start;
  int count;
  int max_labels;
  // Left empty where the texts are not compared; such a case still checks the centring and the
  // label limit.
  std::vector<std::string> expected;
  bool mid;
};

TEST(LabeledTimeScale, LabelRowsChosenForTheRoom) {
  const LabelCase cases[] = {
      {"monthly 40 years, 12 slots", FreqMonthly, 1, at(1980, 1, 1), 480, 12,
       {"1980", "1985", "1990", "1995", "2000", "2005", "2010", "2015"}, false},
      {"monthly 40 years, 6 slots", FreqMonthly, 1, at(1980, 1, 1), 480, 6, {"1980", "1990", "2000", "2010"}, false},
      {"monthly 2 years, 30 slots", FreqMonthly, 1, at(2023, 1, 1), 24, 30, {}, true},
      {"quarterly 2 years, 6 slots", FreqQuarterly, 1, at(2023, 1, 1), 8, 6, {"2023", "2024"}, true},
      {"semiannual data gets semiannual labels", FreqSemiAnnual, 1, at(2020, 1, 1), 6, 10,
       {"'20 S1", "'20 S2", "'21 S1", "'21 S2", "'22 S1", "'22 S2"}, true},
      {"3-yearly data gets 3-year labels", FreqAnnual, 3, at(2001, 1, 1), 10, 12, {}, false},
  };
  for (const LabelCase& c : cases) {
    // For 480 months and 12 slots, 5-year labels give 8 and 2-year labels would give 20, so the
    // walk stops at 5 years. With 6 slots, 8 is already too many and the 10-year labels stay.
    LabeledTimeScale s = LabeledTimeScale::FromAxis(axis(c.unit, c.mult, c.start), c.count, c.max_labels, kScaleAuto);
    if (!c.expected.empty()) {
      EXPECT_EQ(labels(s), c.expected) << c.name;
    }
    EXPECT_EQ(s.label_mid(), c.mid) << c.name;
    EXPECT_LE(s.LabelCount(), c.max_labels) << c.name;
  }
  LabeledTimeScale monthly = LabeledTimeScale::FromAxis(axis(FreqMonthly, 1, at(2023, 1, 1)), 24, 30, kScaleAuto);
  EXPECT_EQ(monthly.LabelCount(), 24);
  EXPECT_STREQ(monthly.label_pattern(), "Mon 'YY");
  std::string text;
  double p = monthly.LabelText(text, 0);
  EXPECT_EQ(text, "Jan '23");
  EXPECT_NEAR(p, 0.5 / 24, 1e-3);  // centred in January of a 24-month scale
  LabeledTimeScale triennial = LabeledTimeScale::FromAxis(axis(FreqAnnual, 3, at(2001, 1, 1)), 10, 12, kScaleAuto);
  EXPECT_EQ(triennial.label_freq().unit, FreqAnnual);
  EXPECT_EQ(triennial.label_freq().mult, 3);
}

TEST(LabeledTimeScale, UndatedSteps) {
  FreqGrid g;
  grid_init(g, FreqUndated, 1, kUndatedOrigin, 0, false);
  // Any 1000 consecutive positions hold 5 multiples of 200 and 10 multiples of 100. Six slots
  // therefore stop the walk at 200.
  LabeledTimeScale s = LabeledTimeScale::FromAxis(g, 1000, 6, kScaleAuto);
  EXPECT_EQ(s.LabelCount(), 5);
  EXPECT_EQ(s.label_freq().mult, 200);
  EXPECT_STREQ(s.label_pattern(), "P");
}

TEST(TimeScale, MonthBasedGivesMonthsEqualWidth) {
  TimeScale s = TimeScale::FromAxis(axis(FreqMonthly, 1, at(2023, 1, 1)), 12, kScaleAuto);
  ASSERT_TRUE(s.month_based());
  // February has 28 days in 2023 and March 31, yet both must come out as one twelfth of the scale.
  double feb = s.Position(at(2023, 3, 1)) - s.Position(at(2023, 2, 1));
  double mar = s.Position(at(2023, 4, 1)) - s.Position(at(2023, 3, 1));
  EXPECT_NEAR(feb, 1.0 / 12, 1e-12);
  EXPECT_NEAR(mar, 1.0 / 12, 1e-12);
  EXPECT_NEAR(s.Position(at(2023, 2, 15)) - s.Position(at(2023, 2, 1)), 0.5 / 12, 1e-12);  // 14 of 28 days
  EXPECT_DOUBLE_EQ(s.Position(at(2023, 1, 1)), 0.0);
}

TEST(TimeScale, IntradayWindowLeavesOutNightsAndWeekends) {
  // The window's last millisecond is inclusive, hence the -1: the day ends at 16:59:59.999 and is
  // exactly 8 hours long.
  DayTimeRange trading{1, 5, 9 * kMsPerHour, 17 * kMsPerHour - 1};
  // 2024-01-01 is a Monday; two weeks of trading hours.
  CalDate last = at(2024, 1, 12, 16, 59);
  last.ms += 59999;  // the last millisecond of the window
  TimeScale s(at(2024, 1, 1, 9, 0), last, kScaleCounted, &trading, FreqMinutely, 1);
  EXPECT_DOUBLE_EQ(s.Position(at(2024, 1, 6, 12, 0)), s.Position(at(2024, 1, 8, 9, 0)));  // Saturday
  CalDate friday_last = at(2024, 1, 5, 16, 59);
  friday_last.ms += 59999;  // 16:59:59.999
  // From Friday's last active millisecond to Monday 9:00 some 64 hours pass on the clock, but on
  // the scale the two are neighbours, one millisecond apart.
  double one_ms = s.Position(at(2024, 1, 8, 9, 0)) - s.Position(friday_last);
  double span = 10.0 * 8 * kMsPerHour;  // ten trading days
  EXPECT_NEAR(one_ms * span, 1.0, 1e-6);
  EXPECT_NEAR(s.Position(at(2024, 1, 1, 13, 0)), 4.0 * kMsPerHour / span, 1e-9);
}

TEST(TimeScale, BusinessDailyDataTakesOnlyWeekdaysByChoice) {
  FreqGrid business = axis(FreqDaily5, 1, at(2024, 1, 1));
  TimeScale with_window = TimeScale::FromAxis(business, 10, kScaleCounted);
  // Switching window_from_axis off gives the weekend its room, so the same ten business days
  // spread over 12 calendar days instead of 10.
  TimeScale full_week = TimeScale::FromAxis(business, 10, kScaleCounted, TimeScaleOptions{false});
  // Saturday 6 January: no room with the weekday window, two days of room without it.
  EXPECT_DOUBLE_EQ(with_window.Position(at(2024, 1, 6)), with_window.Position(at(2024, 1, 8)));
  EXPECT_LT(full_week.Position(at(2024, 1, 6)), full_week.Position(at(2024, 1, 8)));
}

}  // namespace
}  // namespace tabrix::scale

namespace tabrix::scale {
namespace {

TEST(TimeScale, DateAtInvertsPosition) {
  using namespace tabrix::cal;
  CalDate start, end;
  date_from_ymd(start, 2024, 1, 1, kNoWindow);
  start.ms = 9 * kMsPerHour;
  date_from_ymd(end, 2024, 1, 12, kNoWindow);
  end.ms = 17 * kMsPerHour - 1;
  DayTimeRange trading{1, 5, 9 * kMsPerHour, 17 * kMsPerHour - 1};
  TimeScale s(start, end, kScaleCounted, &trading, FreqMinutely, 1);
  CalDate wed;
  date_from_ymd(wed, 2024, 1, 10, kNoWindow);
  wed.ms = 11 * kMsPerHour + 30 * kMsPerMinute;
  // Seven full trading days and 2.5 hours come before this time: 58.5 of 80 hours, position
  // 0.73125. Exact equality holds because DateAt rounds to the nearest millisecond.
  EXPECT_EQ(s.DateAt(s.Position(wed)), wed);
  FreqGrid monthly;
  // The axis starts at midnight, not at the 9:00 kept in start, so that two twelfths of the year
  // land exactly on 1 March.
  grid_init(monthly, FreqMonthly, 1, CalDate{start.day, 0}, 0, false);
  TimeScale m = TimeScale::FromAxis(monthly, 12, kScaleAuto);
  CalDate mar1;
  date_from_ymd(mar1, 2024, 3, 1, kNoWindow);
  mar1.ms = 0;
  EXPECT_EQ(m.DateAt(2.0 / 12), mar1);
}

}  // namespace
}  // namespace tabrix::scale
