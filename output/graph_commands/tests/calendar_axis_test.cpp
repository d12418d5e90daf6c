/*
 * Checks which label steps, texts, ticks and rows a CalendarAxis settles on for dated, hourly and
 * undated samples, with text measured on a recording device of fixed metrics. Each test builds a
 * sample, fills a CalendarAxisSetup, calls Layout and then Collect, and compares the gathered
 * labels and ticks with the levels chosen. Layout has to come first, because Collect and LevelAt
 * report what it decided. Tests of label texts share label_texts, which spreads the observations
 * evenly over a pixel width; tests of tick positions and rows set the slot width themselves.
 */
#include "output/graph_commands/calendar_axis.h"

#include <gtest/gtest.h>

#include "data/workfile/sample/calendar_base.h"
#include "output/graph/render/graph_dc.h"
#include "output/graph_commands/tests/axis_test_support.h"

namespace {

DatePair ymd(int y, int m, int d, int hour = 0) {
  tabrix::cal::CalDate c;
  tabrix::cal::date_from_ymd(c, y, m, d, tabrix::cal::kNoWindow);
  // The time of day is in milliseconds, 3600000 to the hour, so hour 23 is 82800000.
  return DatePair(c.day, hour * 3600000);
}

vsample make_sample(int code, DatePair start, DatePair end) {
  FreqSpec spec;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a sample.
  EXPECT_TRUE(freq_spec_for_code(spec, code, start));
  return vsample(spec, start, end);
}

// One parameterised layout. The name becomes the suffix of the test name, so it must be unique and
// hold only letters, digits or underscores.
struct AxisCase {
  const char* name;
  int code;
  DatePair start, end;
  // Width of the whole axis, not of a slot; label_texts divides it by the number of observations.
  double axisPixels;
  int method;
  int step;
  std::vector<std::string> labels;
  // Expected unit and multiplier of the label level: 1 and 2 mean every second year, 3 and 1 every
  // quarter.
  int labelUnit, labelMult;
};

// Lays out the caller's axis and returns its label texts in the order collected. The axis is
// passed in so that the caller can ask for its levels afterwards. Of the case only axisPixels,
// method and step are read, so the other fields may stay empty.
std::vector<std::string> label_texts(const vsample& sample, const AxisCase& c, CalendarAxis* axis) {
  TextDevice device;
  CalendarAxisSetup setup;
  setup.sample = &sample;
  // Last is inclusive, hence the added one: the quarters of 2020 and 2021 give 8, and 480 pixels
  // make slots of 60.
  const int n = sample.Last() - sample.First() + 1;
  setup.obsStep = c.axisPixels / n;
  // Slots are placed by their centres, so the first lies half a slot in, at 30 for slots of 60,
  // and the axis starts at 0.
  setup.firstSlotPos = setup.obsStep / 2;
  setup.method = c.method;
  setup.step = c.step;
  axis->Layout(setup, device.dc);
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  axis->Collect(device.dc, &ticks, &labels);
  std::vector<std::string> texts;
  for (const CalendarLabel& l : labels) texts.push_back(l.text);
  return texts;
}

class CalendarAxisLabels : public ::testing::TestWithParam<AxisCase> {};

TEST_P(CalendarAxisLabels, ChoosesTheFinestStepThatFits) {
  const AxisCase& c = GetParam();
  const vsample sample = make_sample(c.code, c.start, c.end);
  CalendarAxis axis;
  // This call runs the layout, so it has to precede the LevelAt checks.
  EXPECT_EQ(label_texts(sample, c, &axis), c.labels);
  EXPECT_EQ(axis.LevelAt(CalendarAxis::kLabels).spec.unit, c.labelUnit);
  EXPECT_EQ(axis.LevelAt(CalendarAxis::kLabels).spec.mult, c.labelMult);
}

// The axis is 480 pixels in each case, so the observation count alone sets the slot width: 60 for
// eight quarters, about 10.9 for 44. "Ends" expects a yearly label level although its two texts
// are the first and last quarters.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, CalendarAxisLabels,
    ::testing::Values(
        // 31 years on 480 pixels: two-digit years do not fit every year, so every second year.
        AxisCase{"AnnualShort", 10, ymd(1990, 1, 1), ymd(2020, 1, 1), 480, kDateLabelAuto, 0,
                 {"90", "92", "94", "96", "98", "00", "02", "04", "06", "08", "10", "12", "14", "16", "18", "20"}, 1, 2},
        // Two centuries: four-digit years; minor ticks every 5 years, so labels try 10 and then
        // 25 years.
        AxisCase{"AnnualLong", 10, ymd(1800, 1, 1), ymd(2020, 1, 1), 480, kDateLabelAuto, 0,
                 {"1800", "1825", "1850", "1875", "1900", "1925", "1950", "1975", "2000"}, 1, 25},
        // Quarters do not fit; years do, with room for four digits, centred on their quarters.
        AxisCase{"Quarterly", 12, ymd(1990, 1, 1), ymd(2000, 12, 31), 480, kDateLabelAuto, 0,
                 {"1990", "1991", "1992", "1993", "1994", "1995", "1996", "1997", "1998", "1999", "2000"}, 1, 1},
        AxisCase{"QuarterlyShort", 12, ymd(2020, 1, 1), ymd(2021, 12, 31), 480, kDateLabelAuto, 0,
                 {"2020q1", "2020q2", "2020q3", "2020q4", "2021q1", "2021q2", "2021q3", "2021q4"}, 3, 1},
        AxisCase{"Monthly", 13, ymd(2000, 1, 1), ymd(2009, 12, 31), 480, kDateLabelAuto, 0,
                 {"2000", "2001", "2002", "2003", "2004", "2005", "2006", "2007", "2008", "2009"}, 1, 1},
        AxisCase{"MonthlyOneYear", 13, ymd(2020, 1, 1), ymd(2020, 12, 31), 480, kDateLabelAuto, 0,
                 {"2020q1", "2020q2", "2020q3", "2020q4"}, 3, 1},
        AxisCase{"MonthlyFewLabelsFit", 13, ymd(2020, 1, 1), ymd(2020, 6, 30), 480, kDateLabelAuto, 0,
                 {"2020m1", "2020m2", "2020m3", "2020m4", "2020m5", "2020m6"}, 4, 1},
        AxisCase{"Weekly", 17, ymd(2019, 1, 7), ymd(2020, 12, 28), 480, kDateLabelAuto, 0,
                 {"2019q1", "2019q2", "2019q3", "2019q4", "2020q1", "2020q2", "2020q3", "2020q4"}, 3, 1},
        // Months fit loosely but give fewer than three periods, so the tighter fit takes weeks;
        // the partial first week is not labelled.
        AxisCase{"DailyFiveDay", 18, ymd(2020, 1, 1), ymd(2020, 3, 31), 480, kDateLabelAuto, 0,
                 {"1/6", "1/13", "1/20", "1/27", "2/3", "2/10", "2/17", "2/24", "3/2", "3/9", "3/16", "3/23", "3/30"},
                 9, 1},
        // Fixed interval: every year; wide periods take four-digit years.
        AxisCase{"FixedYears", 13, ymd(2000, 1, 1), ymd(2004, 12, 31), 480, kDateLabelYear, 0,
                 {"2000", "2001", "2002", "2003", "2004"}, 1, 1},
        AxisCase{"Ends", 12, ymd(1990, 1, 1), ymd(2000, 12, 31), 480, kDateLabelEnds, 0, {"1990q1", "2000q4"}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalendarAxis, HourlyLabelsTurnAndStepByTwoHours) {
  const vsample sample = make_sample(26, ymd(2020, 1, 1, 0), ymd(2020, 1, 2, 23));
  // Two days of 24 hours, both ends included, leave 10 pixels an hour; the label count below rests
  // on this.
  ASSERT_EQ(sample.Last() - sample.First() + 1, 48);
  CalendarAxis axis;
  AxisCase c{"Hourly", 26, {}, {}, 480, kDateLabelAuto, 0, {}, 0, 0};
  const std::vector<std::string> labels = label_texts(sample, c, &axis);
  // LabelAngleDegrees gives 45 degrees for angle code 4.
  EXPECT_EQ(axis.WorkingAngle(), 4);
  EXPECT_EQ(axis.LevelAt(CalendarAxis::kLabels).spec.unit, 12);
  EXPECT_EQ(axis.LevelAt(CalendarAxis::kLabels).spec.mult, 2);
  // 48 hours in steps of two make 24 labels, the last at hour 46, which is 22:00 on the second
  // day.
  ASSERT_EQ(labels.size(), 24u);
  // Lower-case date tokens do not pad.
  EXPECT_EQ(labels.front(), "1/1 0:00");
  EXPECT_EQ(labels[1], "1/1 2:00");
  EXPECT_EQ(labels.back(), "1/2 22:00");
}

TEST(CalendarAxis, UndatedAxisCountsObservations) {
  const vsample sample(200);
  CalendarAxis axis;
  // The sample is made directly from a count, so the code and dates here are not used.
  AxisCase c{"Undated", 39, {}, {}, 480, kDateLabelAuto, 0, {}, 0, 0};
  const std::vector<std::string> labels = label_texts(sample, c, &axis);
  EXPECT_FALSE(axis.CalendarLabels());
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "1");
  // Labels at a regular step of observations, wide enough for "200 ".
  const int t = axis.LevelAt(CalendarAxis::kLabels).spec.mult;
  // Four characters of 6 pixels with 5 percent to spare need 25.2 pixels; at 2.4 pixels an
  // observation the step must be at least 11.
  EXPECT_GE(t * 480.0 / 200, 1.05 * 4 * 6);
  // Steps are counted from the first observation, so the second label is 1 + t and not a multiple
  // of t.
  EXPECT_EQ(labels[1], std::to_string(1 + t));
}

TEST(CalendarAxis, TicksBetweenSlotsAtPeriodStarts) {
  const vsample sample = make_sample(12, ymd(1990, 1, 1), ymd(1991, 12, 31));
  TextDevice device;
  CalendarAxisSetup setup;
  setup.sample = &sample;
  setup.obsStep = 60;
  setup.firstSlotPos = 30;
  CalendarAxis axis;
  axis.Layout(setup, device.dc);
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  axis.Collect(device.dc, &ticks, &labels);
  // Quarterly labels fit, so the minor level (also quarterly) is switched off and the label
  // level carries the ticks: at every slot boundary, the closing one included.
  EXPECT_EQ(axis.LevelAt(CalendarAxis::kMinor).mode, 0);
  std::vector<int> positions;
  for (const CalendarTick& t : ticks) positions.push_back(t.position);
  // Eight slots of 60 have nine edges, from 0 to 480.
  EXPECT_EQ(positions, (std::vector<int>{0, 60, 120, 180, 240, 300, 360, 420, 480}));
  ASSERT_EQ(labels.size(), 8u);
  // Labels sit at slot centres, ticks at slot edges: the first quarter spans 0 to 60.
  EXPECT_EQ(labels[0].centre, 30);
  EXPECT_EQ(labels[0].text, "1990q1");
}

TEST(CalendarAxis, TwoRowsPutYearsAboveQuarters) {
  const vsample sample = make_sample(12, ymd(2019, 1, 1), ymd(2020, 12, 31));
  TextDevice device;
  CalendarAxisSetup setup;
  setup.sample = &sample;
  setup.obsStep = 60;
  setup.firstSlotPos = 30;
  setup.dualLevel = true;
  CalendarAxis axis;
  axis.Layout(setup, device.dc);
  // Checked after Layout, since the split into rows below means nothing on a single-row axis.
  ASSERT_TRUE(axis.DualLevel());
  std::vector<CalendarTick> ticks;
  std::vector<CalendarLabel> labels;
  axis.Collect(device.dc, &ticks, &labels);
  std::vector<std::string> lower, upper;
  // Row 1 is the lower row and any other number counts as upper; each list keeps the order of
  // collection.
  for (const CalendarLabel& l : labels) (l.row == 1 ? lower : upper).push_back(l.text);
  // The automatic quarter choice "QR" writes Roman numerals.
  EXPECT_EQ(lower, (std::vector<std::string>{"I", "II", "III", "IV", "I", "II", "III", "IV"}));
  // A year is written once for its four quarters, not once a quarter.
  EXPECT_EQ(upper, (std::vector<std::string>{"2019", "2020"}));
}

}  // namespace
