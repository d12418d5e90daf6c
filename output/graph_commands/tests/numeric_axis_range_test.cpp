/*
 * Checks the numeric axis arithmetic without drawing anything: the range and step chosen for given
 * data, the text of tick labels, the alignment of two scales and the mapping between values and
 * device positions. Range tests fill in settings and context, run the scaler and read the results
 * from the scale, and some also from the settings or context, which the scaler changes as well.
 * Label tests give the ticks by hand and ask the scaler only for the label format. The remaining
 * tests call the helper functions or the scale's own methods directly.
 */
#include "output/graph_commands/numeric_axis_range.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/tabrixcommon/na.h"

namespace {

// One axis with its settings, scale and graph context; data given as a range.
struct Axis {
  // Position 0 is the left axis and 2 the bottom one. The length of 4 inches matters to the
  // results, because the number of ticks depends on the room for their labels.
  explicit Axis(int position = 0, double lo = 0, double hi = 1, bool integers = false) {
    settings.position = position;
    context.hasData = true;
    context.dataMin = lo;
    context.dataMax = hi;
    context.allIntegers = integers;
    context.axisLengthInches = 4;
  }
  // Runs the scaler over this object's own three parts and returns a reference to its scale, so
  // the result is valid only while the Axis lives. A run can also write to settings and context,
  // which is why each test builds a new Axis.
  NumericAxisScale& Compute() {
    NumericAxisScaler(settings, scale, context).Compute();
    return scale;
  }
  NumericAxisSettings settings;
  NumericAxisScale scale;
  NumericAxisContext context;
};

// Expected ranges worked out by hand from the margin and step rules (left axis, 4 inches).
struct RangeCase {
  const char* name;
  double lo, hi;
  bool integers;
  // 0 is linear, 1 linear taking in zero, 2 logarithmic.
  int method;
  double axisMin, axisMax, step, firstTick;
};

class NumericAxisRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(NumericAxisRange, ComputesRangeAndStep) {
  const RangeCase& c = GetParam();
  Axis axis(0, c.lo, c.hi, c.integers);
  axis.settings.method = c.method;
  const NumericAxisScale& s = axis.Compute();
  // The tolerance for both ends and the first tick is scaled by axisMax, because axisMin and
  // firstTick are 0 in several cases and would then allow no error at all. A relative tolerance is
  // needed since the cases run from 0.05 up to 5e25.
  EXPECT_NEAR(s.axisMin, c.axisMin, 1e-9 * std::fabs(c.axisMax));
  EXPECT_NEAR(s.axisMax, c.axisMax, 1e-9 * std::fabs(c.axisMax));
  EXPECT_NEAR(s.step, c.step, 1e-9 * std::fabs(c.step));
  EXPECT_NEAR(s.firstTick, c.firstTick, 1e-9 * std::fabs(c.axisMax));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumericAxisRange,
    ::testing::Values(
        // The 0.8% margin would carry the top across 100, so the top stays at 100.
        RangeCase{"ZeroToHundred", 0, 100, false, 0, 0, 100, 10, 0},
        // Integer data: the margin rounds up to one whole unit.
        RangeCase{"IntegersZeroToSeven", 0, 7, true, 0, 0, 8, 1, 0},
        // All zero: -1 to 1; the step 0.2 is rounded up to a whole number for integer data.
        RangeCase{"AllZero", 0, 0, true, 0, -1, 1, 1, -1},
        // A constant 5 becomes 4.75..5.25.
        RangeCase{"ConstantFive", 5, 5, false, 0, 4.75, 5.25, 0.05, 4.75},
        // 0.2..0.98: the margin does not carry the top above 1.
        RangeCase{"BelowOne", 0.2, 0.98, false, 0, 0.1, 1.0, 0.1, 0.1},
        // LINEARZERO takes in zero.
        RangeCase{"LinearZero", 3, 7, false, 1, 0, 8, 1, 0},
        // LOG 1..4 uses the linear step procedure with e = 1.25.
        RangeCase{"LogNarrow", 1, 4, false, 2, 1, 4.5, 0.5, 1},
        // Very large values are stepped on values scaled by 1e10.
        RangeCase{"Huge", 1e25, 5e25, false, 0, 8e24, 5.2e25, 4e24, 8e24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumericAxisRange, LogAxisOverDecadesTicksEveryPowerOfTen) {
  Axis axis(0, 1, 10000);
  axis.settings.method = NumericAxisSettings::kLog;
  const NumericAxisScale& s = axis.Compute();
  EXPECT_EQ(s.logarithmic, 1u);
  EXPECT_EQ(s.logMultiplier, 10);
  EXPECT_EQ(s.logFineTicks, 0u);
  EXPECT_DOUBLE_EQ(s.firstTick, 1);
  EXPECT_DOUBLE_EQ(s.axisMin, 1);
  // The axis ends at 20000, beyond the data, but the next tick after 10000 would be 100000, so
  // there are five ticks.
  EXPECT_DOUBLE_EQ(s.axisMax, 20000);
  EXPECT_EQ(tick_values(s), (std::vector<double>{1, 10, 100, 1000, 10000}));
}

TEST(NumericAxisRange, LogRefusedFallsBackToLinear) {
  Axis axis(0, 0, 100);
  axis.settings.method = NumericAxisSettings::kLog;
  // With the logarithm refused, the range 0..100 gets the same step of 10 as the linear case
  // ZeroToHundred.
  axis.context.logAllowed = false;
  const NumericAxisScale& s = axis.Compute();
  EXPECT_EQ(s.logarithmic, 0u);
  EXPECT_DOUBLE_EQ(s.step, 10);
}

TEST(NumericAxisRange, UserRangeCutsDataAndFlagsIt) {
  Axis axis(0, 0, 97, true);
  axis.settings.endPoint = NumericAxisSettings::kUserRange;
  axis.settings.userMin = 0;
  axis.settings.userMax = 50;
  const NumericAxisScale& s = axis.Compute();
  EXPECT_DOUBLE_EQ(s.axisMin, 0);
  EXPECT_DOUBLE_EQ(s.axisMax, 50);
  EXPECT_DOUBLE_EQ(s.step, 5);
  // The data reach 97 and the axis stops at 50, so the scaler reports the cut through the context
  // rather than through its scale.
  EXPECT_TRUE(axis.context.dataOutsideRange);
}

TEST(NumericAxisRange, InvalidUserRangeIsIgnored) {
  Axis axis(0, 0, 100);
  axis.settings.endPoint = NumericAxisSettings::kUserRange;
  axis.settings.userMin = 10;
  // One missing end makes the whole pair invalid. Data from 0 would lie outside an axis starting
  // at 10, so the flag staying false shows that the lower end is not applied by itself.
  axis.settings.userMax = dNA;
  const NumericAxisScale& s = axis.Compute();
  EXPECT_DOUBLE_EQ(s.axisMax, 100);
  EXPECT_FALSE(axis.context.dataOutsideRange);
}

TEST(NumericAxisRange, TakeNextRangeBecomesTheUserRange) {
  Axis axis(0, 0, 97, true);
  axis.settings.endPoint = NumericAxisSettings::kTakeNextRange;
  axis.scale.initialMin = 1e200;
  axis.Compute();
  // The request is used up by one run: the range just computed, 0..100 for data up to 97, is
  // stored as the user range and the mode changes, so a later run with these settings starts from
  // that fixed range.
  EXPECT_EQ(axis.settings.endPoint, NumericAxisSettings::kUserRange);
  EXPECT_DOUBLE_EQ(axis.settings.userMin, 0);
  EXPECT_DOUBLE_EQ(axis.settings.userMax, 100);
  EXPECT_EQ(axis.scale.initialMax, -1e200);
}

TEST(NumericAxisRange, ValueObjectsWidenTheRange) {
  Axis axis(0, 0, 10);
  // Each pair may have one end missing, and the other end still counts: 30 raises the top and -5
  // lowers the bottom of data that run from 0 to 10.
  axis.context.valueObjects = {{dNA, 30.0}, {-5.0, dNA}};
  const NumericAxisScale& s = axis.Compute();
  EXPECT_LE(s.axisMin, -5);
  EXPECT_GE(s.axisMax, 30);
}

TEST(NumericAxisRange, NoDataStartsFromAroundOne) {
  Axis axis(0);
  // The context still holds the range 0..1, but it must not be used: the axis has to reach at
  // least from 0.9 to 1.1.
  axis.context.hasData = false;
  const NumericAxisScale& s = axis.Compute();
  EXPECT_LE(s.axisMin, 0.9);
  EXPECT_GE(s.axisMax, 1.1);
  EXPECT_GT(s.step, 0);
}

TEST(NumericAxisRange, CrowdedBottomAxisTriesSlantedLabelsAndRestoresTheSpec) {
  Axis axis(2, 0, 123456789);
  axis.context.axisLengthInches = 0.8;
  axis.Compute();
  // The angle that was chosen is found in workingAngle. angleSpec must come back as 0, otherwise
  // the next run would take the trial angle for a setting.
  EXPECT_EQ(axis.settings.angleSpec, 0);
  EXPECT_TRUE(axis.settings.workingAngle == 4 || axis.settings.workingAngle == 7) << axis.settings.workingAngle;
}

TEST(NumericAxisRange, WideLabelsAlongAnAxisGetFewerTicks) {
  Axis narrow(2, 0, 1e6);
  narrow.settings.angleSpec = 7;  // horizontal text: labels along the bottom axis
  Axis vertical(0, 0, 1e6);
  const double alongTicks = (narrow.Compute().axisMax - narrow.scale.axisMin) / narrow.scale.step;
  const double acrossTicks = (vertical.Compute().axisMax - vertical.scale.axisMin) / vertical.scale.step;
  EXPECT_LE(alongTicks, acrossTicks);
}

TEST(AxisHelpers, RoundingWasteAndDigits) {
  // With a first tick at 1 and steps of 0.5, the next tick at or above 4.024 is 4.5, which leaves
  // 0.476 unused.
  EXPECT_DOUBLE_EQ(tick_rounding_waste(4.024, 1, 0.5), 4.5 - 4.024);
  LabelDigits d;
  count_digits(0.05, d);
  EXPECT_EQ(d.decimals, 2);
  count_digits(12345, d);
  // The expected count for the five digits of 12345 is 6, one more than the digits themselves.
  EXPECT_EQ(d.integerDigits, 6);
  LabelDigits s;
  step_decimals(0.25, 1, 1, s);
  EXPECT_EQ(s.decimals, 2);
  int e = 0;
  // 0.0123 is 1.23 times ten to the power -2.
  EXPECT_DOUBLE_EQ(normalize_mantissa(0.0123, &e), 1.23);
  EXPECT_EQ(e, -2);
  // A value of exactly 10 stays 10 with exponent 0 and does not become 1 with exponent 1, so code
  // using the mantissa must accept 10 as well.
  EXPECT_DOUBLE_EQ(normalize_mantissa(10, &e), 10);
  EXPECT_EQ(e, 0);
}

TEST(AxisHelpers, AxisLengthShortensForTwoScales) {
  EXPECT_DOUBLE_EQ(axis_length_inches(4, false, false, 0), 4);
  EXPECT_DOUBLE_EQ(axis_length_inches(4, true, false, 0), 3);
  EXPECT_DOUBLE_EQ(axis_length_inches(4, true, true, 720), 3.8);
}

// Tick labels of a scale whose ticks are given; the label format comes from the scaler.
struct LabelCase {
  const char* name;
  double first, step, top;
  // For example 0.25 is 2.5e-1 and gives 1, while 10000 is 1e4 and gives -4.
  int n;  // decimal exponent of the step, negated
  int attr, attr2;
  char prefix, suffix;
  std::vector<std::string> labels;
};

class TickLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(TickLabels, FormatsEveryTick) {
  const LabelCase& c = GetParam();
  Axis axis(0);
  axis.settings.attr = c.attr;
  axis.settings.attr2 = c.attr2;
  axis.settings.prefix = c.prefix;
  axis.settings.suffix = c.suffix;
  axis.scale.firstTick = c.first;
  axis.scale.step = c.step;
  axis.scale.axisMin = c.first;
  axis.scale.axisMax = c.top;
  // This has to come before the labels are made, since it stores the format that format_tick_label
  // reads. Compute is not called, as it would replace the ticks given above.
  NumericAxisScaler(axis.settings, axis.scale, axis.context).SetTickLabelFormat(c.top, c.first, c.step, c.n);
  std::vector<std::string> labels;
  for (double v : tick_values(axis.scale)) labels.push_back(format_tick_label(v, axis.settings, axis.scale).str());
  EXPECT_EQ(labels, c.labels);
}

// The low bits of attr2 choose a factor: 1 shows 0.01 as 1, and 3 shows 1e6 as 1. The value 3 << 4
// asks for two decimals. Zero is normally written as a bare "0" even beside "0.25", but with the
// decimals asked for it becomes "0.00".
INSTANTIATE_TEST_SUITE_P(
    Cases, TickLabels,
    ::testing::Values(
        LabelCase{"DropLeadingZero", 0, 0.25, 0.75, 1, 0, 0, 0, 0, {"0", ".25", ".50", ".75"}},
        LabelCase{"KeepLeadingZero", 0, 0.25, 0.75, 1, NumericAxisSettings::kLeadingZero, 0, 0, 0,
                  {"0", "0.25", "0.50", "0.75"}},
        LabelCase{"NegativeLeadingZero", -0.5, 0.25, 0.5, 1, 0, 0, 0, 0, {"-.50", "-.25", "0", ".25", ".50"}},
        LabelCase{"Thousands", 0, 10000, 40000, -4, 0, 0, 0, 0, {"0", "10,000", "20,000", "30,000", "40,000"}},
        LabelCase{"NoThousands", 0, 10000, 40000, -4, NumericAxisSettings::kNoThousands, 0, 0, 0,
                  {"0", "10000", "20000", "30000", "40000"}},
        LabelCase{"Millions", 0, 1e6, 4e6, -6, 0, 3, 0, 0, {"0", "1", "2", "3", "4"}},
        LabelCase{"PercentSuffix", 0, 0.01, 0.04, 2, 0, 1, 0, '%', {"0%", "1%", "2%", "3%", "4%"}},
        LabelCase{"PrefixAndTwoDecimals", 0, 1, 3, 0, 0, 3 << 4, '$', 0, {"$0.00", "$1.00", "$2.00", "$3.00"}},
        LabelCase{"CommaDecimal", 0, 0.25, 0.75, 1, NumericAxisSettings::kCommaDecimal | NumericAxisSettings::kLeadingZero,
                  0, 0, 0, {"0", "0,25", "0,50", "0,75"}},
        LabelCase{"ExponentForm", 0, 1e15, 3e15, -15, 0, 0, 0, 0, {"0", "1E+15", "2E+15", "3E+15"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The labels measured for the ends of the axis: the first and the last tick's, swapped when
// the axis is inverted.
TEST(TickLabels, EndLabels) {
  for (bool inverted : {false, true}) {
    Axis axis(0);
    // Only the setting is inverted. The ticks still run upwards from 0 to 0.75, so the swap has to
    // happen when the end labels are picked.
    axis.settings.attr = inverted ? NumericAxisSettings::kInverted : 0;
    axis.scale.firstTick = axis.scale.axisMin = 0;
    axis.scale.step = 0.25;
    axis.scale.axisMax = 0.75;
    NumericAxisScaler(axis.settings, axis.scale, axis.context).SetTickLabelFormat(0.75, 0, 0.25, 1);
    const auto [first, last] = end_tick_labels(axis.settings, axis.scale);
    EXPECT_EQ(first, inverted ? ".75" : "0");
    EXPECT_EQ(last, inverted ? "0" : ".75");
  }
  // A default scale has no labels to offer, and the result is a pair of empty strings.
  EXPECT_EQ(end_tick_labels(NumericAxisSettings{}, NumericAxisScale{}), (std::pair<std::string, std::string>{}));
}

TEST(TickLabels, RoundingErrorAtZeroReadsZero) {
  Axis axis(0, -1, 1);
  axis.settings.endPoint = NumericAxisSettings::kDataRange;
  const NumericAxisScale& s = axis.Compute();
  // Adding steps up from -1 can miss zero by a tiny amount, which must not appear in the label as
  // an exponent or a signed zero.
  EXPECT_EQ(format_tick_label(1e-17, axis.settings, s).str(), "0");
}

TEST(TickLabels, AtMostSixtyFourTicks) {
  NumericAxisScale s;
  s.firstTick = 0;
  s.step = 1;
  s.axisMax = 100;
  // Steps of 1 from 0 to 100 would make 101 ticks.
  EXPECT_EQ(tick_values(s).size(), 64u);
}

TEST(TickLabels, FineLogTicksWithinDecades) {
  NumericAxisScale s;
  s.logarithmic = 1;
  s.logMultiplier = 10;
  s.logFineTicks = 1;
  s.step = 1;
  s.firstTick = 1;
  s.axisMax = 30;
  // The step is multiplied by 10 at each power of ten: ones up to 10, then tens up to the axis end
  // at 30.
  EXPECT_EQ(tick_values(s), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}));
}

// The axis begins exactly on its first tick, so the number of steps is simply (max - first) /
// step.
NumericAxisScale ticks_from(double first, double max, double step) {
  NumericAxisScale s;
  s.firstTick = s.axisMin = first;
  s.axisMax = max;
  s.step = step;
  return s;
}

TEST(DualScales, FewerStepsGrowWithoutCrossingZero) {
  NumericAxisScale left = ticks_from(0, 10, 2), right = ticks_from(0, 100, 50);
  // The left scale has five steps and the right one only two, so the right one gains three of its
  // own steps of 50 and the left one is unchanged.
  align_dual_scales(left, right);
  EXPECT_DOUBLE_EQ(right.axisMin, 0);
  EXPECT_DOUBLE_EQ(right.axisMax, 250);  // 150, 200, 250 all at the top: the bottom is at zero
  EXPECT_DOUBLE_EQ(left.axisMax, 10);

  NumericAxisScale r2 = ticks_from(50, 100, 50);
  left = ticks_from(0, 10, 2);
  // Here the right scale has one step against five and gains four, taking the ends in turn for as
  // long as zero allows.
  align_dual_scales(left, r2);
  // Top 150, bottom 0, top 200, then the bottom is at zero so the top again: 250.
  EXPECT_DOUBLE_EQ(r2.firstTick, 0);
  EXPECT_DOUBLE_EQ(r2.axisMax, 250);

  NumericAxisScale neg = ticks_from(-100, 0, 50), other = ticks_from(0, 10, 2);
  // The scale with fewer steps comes first this time. It needs three more, and all go to the
  // bottom: -150, -200, -250.
  align_dual_scales(neg, other);
  EXPECT_DOUBLE_EQ(neg.axisMax, 0);  // the top stays at zero
  EXPECT_DOUBLE_EQ(neg.firstTick, -250);
}

TEST(AxisMapping, ValuesMapIntoTheFrame) {
  NumericAxisScale s;
  s.axisMin = 0;
  s.axisMax = 10;
  const AxisFrameSpan span = vertical_axis_span(100, 300, 1, 0);
  s.MapToFrame(span.origin, span.extent, false);
  // Device coordinates grow downwards, so the lowest value gets the largest one, 300, and position
  // 200 halfway up reads as 5.
  EXPECT_NEAR(s.ValueToPosition(0), 300, 1e-6);
  EXPECT_NEAR(s.ValueToPosition(10), 100, 1e-6);
  EXPECT_NEAR(s.PositionToValue(200), 5, 1e-6);
  EXPECT_EQ(s.ValueToPosition(dNA), kNoDevicePosition);

  s.MapToFrame(span.origin, span.extent, true);  // inverted: 10 at the bottom
  EXPECT_NEAR(s.ValueToPosition(10), 300, 1e-6);
  EXPECT_NEAR(s.ValueToPosition(0), 100, 1e-6);
}

TEST(AxisMapping, LogScaleHasNoPositionForNonPositiveValues) {
  NumericAxisScale s;
  s.logarithmic = 1;
  s.axisMin = 1;
  s.axisMax = 100;
  const AxisFrameSpan span = horizontal_axis_span(0, 200, 1, 0);
  s.MapToFrame(span.origin, span.extent, false);
  // Positions follow the logarithm: 10 is halfway between 1 and 100, hence 100 on a span from 0 to
  // 200.
  EXPECT_NEAR(s.ValueToPosition(10), 100, 1e-6);
  EXPECT_EQ(s.ValueToPosition(-1), kNoDevicePosition);
  // Zero and negative numbers have no logarithm, so they get the same marker as a missing value
  // and callers must test for it before drawing.
  EXPECT_EQ(s.ValueToPosition(0), kNoDevicePosition);
  EXPECT_NEAR(s.PositionToValue(100), 10, 1e-6);
}

}  // namespace
