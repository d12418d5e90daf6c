// Label angles, label room and the placement of axis labels beside a frame, on a recording
// device with fixed metrics (font size 10: characters 6 wide, lines 10 high, no leading).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "output/graph/attributes/gr_attributes.h"
#include "output/graph_commands/axis_label_geometry.h"
#include "output/graph_commands/tests/axis_test_support.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Frame 100..500 across, 50..350 down; 2 device units per point.
struct LabelDevice : TextDevice {
  explicit LabelDevice(int kind = GraphDC::kPng) : TextDevice(kind) {}
  AxisLabelGeometry Geometry() { return AxisLabelGeometry(dc, frame, 2, 2); }
  DeviceRect frame{100, 50, 500, 350};
};

TEST(LabelAngles, CodesDegreesAndTheAngleToTheAxis) {
  const struct {
    int code, degrees;
  } codes[] = {{0, 0}, {1, 90}, {4, 45}, {7, 0}, {10, -45}, {13, -90}};
  for (const auto& c : codes) EXPECT_EQ(LabelAngleDegrees(c.code), c.degrees) << c.code;
  const struct {
    int degrees, rounded;
  } rounding[] = {{44, 45}, {37, 30}, {38, 45}, {-37, -30}, {-38, -45}, {7, 0}, {8, 15}, {90, 90}};
  for (const auto& r : rounding) EXPECT_EQ(RoundedLabelAngle(r.degrees), r.rounded) << r.degrees;
  // Level text stands across a vertical axis and along a horizontal one.
  EXPECT_DOUBLE_EQ(LabelAngleRadians(0, kAxisLeft), 90 * kDegree);
  EXPECT_DOUBLE_EQ(LabelAngleRadians(0, kAxisBottom), 0);
  EXPECT_DOUBLE_EQ(LabelAngleRadians(30, kAxisRight), 60 * kDegree);
  EXPECT_DOUBLE_EQ(LabelAngleRadians(-45, kAxisTop), 45 * kDegree);
  EXPECT_DOUBLE_EQ(LabelAngleRadians(-90, kAxisLeft), 0);
  EXPECT_DOUBLE_EQ(LabelLineFactor(0, kAxisLeft), 0.6);
  EXPECT_DOUBLE_EQ(LabelLineFactor(0, kAxisBottom), 0.5);
  EXPECT_DOUBLE_EQ(LabelLineFactor(45, kAxisLeft), 0.5);
  EXPECT_EQ(DrawnLabelAngle(45, kAxisBottom), 45);
  EXPECT_EQ(DrawnLabelAngle(45, kAxisLeft), -45);
  EXPECT_EQ(DrawnLabelAngle(45, kAxisTop), -45);
  EXPECT_EQ(DrawnLabelAngle(45, kAxisRight), 45);
}

TEST(LabelRoom, OffsetsAndExtents) {
  LabelDevice d;
  ASSERT_EQ(d.dc.lineHeight(), 10);
  ASSERT_EQ(d.dc.TextWidth("12.5"), 24);
  const AxisLabelGeometry g = d.Geometry();
  // 3 units a point for level or turned text, 1.5 slanted, half on the top axis.
  EXPECT_DOUBLE_EQ(g.LabelOffset(0, kAxisBottom), 6);
  EXPECT_DOUBLE_EQ(g.LabelOffset(90, kAxisLeft), 6);
  EXPECT_DOUBLE_EQ(g.LabelOffset(45, kAxisBottom), 3);
  EXPECT_DOUBLE_EQ(g.LabelOffset(0, kAxisTop), 3);
  EXPECT_DOUBLE_EQ(g.LabelOffset(-45, kAxisTop), 1.5);
  const struct {
    int degrees, side;
    bool along, compact, partial;
    double expected;
  } cases[] = {
      // Text along the axis: its width, plus 0.4 ascent (8) when compact.
      {0, kAxisBottom, false, true, false, 24 + 3.2},
      {0, kAxisBottom, false, false, false, 24},
      {0, kAxisBottom, false, false, true, 12},
      // Level text beside a vertical axis: its line.
      {0, kAxisLeft, false, true, false, 10},
      // Slanted: the line over (or, along, times) the sine of 45 degrees.
      {45, kAxisBottom, false, false, false, 10 / std::sin(45 * kDegree)},
      {45, kAxisBottom, true, false, false, 10 * std::sin(45 * kDegree)},
      // Turned text across a horizontal axis: the share of the line beyond the average character.
      {90, kAxisBottom, false, false, true, (10 - 6) * 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(g.LabelExtent("12.5", c.degrees, c.side, c.along, c.compact, c.partial), c.expected, 1e-9)
        << c.degrees << " side " << c.side;
  }
  EXPECT_DOUBLE_EQ(g.LabelExtent("12.5", 0, kAxisBottom, false, false, false, 1, 50), 50);
}

// A label at a tick lies outside the frame, its nearest point at the base offset plus the label
// offset from the frame edge, centred on the tick (level and turned text) or with the middle of
// its inner end at the tick (slanted text).
TEST(LabelPlacement, OutsideTheFrameBesideTheTick) {
  LabelDevice d;
  const AxisLabelGeometry g = d.Geometry();
  const int tick = 200, base = 4;
  const struct {
    int degrees, side;
    DevicePoint origin;
    DeviceRect rect;
  } cases[] = {
      {0, kAxisBottom, {188, 360}, {188, 360, 212, 370}},
      {0, kAxisTop, {188, 33}, {188, 33, 212, 43}},
      {0, kAxisLeft, {66, 195}, {66, 195, 90, 205}},
      {0, kAxisRight, {510, 195}, {510, 195, 534, 205}},
      // Turned text reads upwards under the frame, downwards beside it on the left.
      {90, kAxisBottom, {195, 384}, {195, 360, 205, 384}},
      {90, kAxisLeft, {90, 188}, {80, 188, 90, 212}},
      // Slanted under the frame: 45 degrees up to the right, ending at the tick.
      {45, kAxisBottom, {179, 374}, {179, 357, 204, 381}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " side " << c.side);
    EXPECT_EQ(g.LabelAnchor("12.5", c.degrees, c.side, tick, base, true), c.origin);
    EXPECT_EQ(g.LabelRect("12.5", c.degrees, c.side, true, tick, base), c.rect);
  }
  // Slanted on every side: clear of the frame by the offset, the inner end's middle at the tick.
  for (int side : {kAxisLeft, kAxisRight, kAxisBottom, kAxisTop}) {
    for (int degrees : {45, -45, 30, 60}) {
      SCOPED_TRACE(testing::Message() << degrees << " side " << side);
      const DeviceRect r = g.LabelRect("12.5", degrees, side, true, tick, base);
      const double gap = base + g.LabelOffset(degrees, side);
      switch (side) {
        case kAxisLeft: EXPECT_NEAR(r.right, d.frame.left - gap, 1); break;
        case kAxisRight: EXPECT_NEAR(r.left, d.frame.right + gap, 1); break;
        case kAxisBottom: EXPECT_NEAR(r.top, d.frame.bottom + gap, 1); break;
        default: EXPECT_NEAR(r.bottom, d.frame.top - gap, 1); break;
      }
      const DevicePoint o = g.LabelAnchor("12.5", degrees, side, tick, base, true);
      const double t = DrawnLabelAngle(degrees, side) * kDegree;
      const double startAlong = side <= kAxisRight ? o.y + 5 * std::cos(t) : o.x + 5 * std::sin(t);
      const double endAlong = side <= kAxisRight ? startAlong - 24 * std::sin(t) : startAlong + 24 * std::cos(t);
      // One of the two ends has its middle at the tick.
      EXPECT_NEAR(std::min(std::abs(startAlong - tick), std::abs(endAlong - tick)), 0, 1);
    }
  }
}

TEST(LabelDrawing, LinesRotationAndTheMetafileBlank) {
  {
    LabelDevice d;
    d.Geometry().DrawAxisLabel("a\nbc", 0, kAxisBottom, 200, d.font, 0, 4, true);
    // The widest line (12) is centred on the tick; the second line starts one line lower.
    EXPECT_EQ(d.rec.Text(), "textcolor #000000\ntext 194 360 \"a\"\ntext 194 370 \"bc\"\n");
  }
  {
    LabelDevice d;
    d.Geometry().DrawAxisLabel("12.5", 90, kAxisBottom, 200, d.font, 0, 4, true);
    EXPECT_NE(d.rec.Text().find("text 195 384 angle 90 \"12.5\""), std::string::npos) << d.rec.Text();
    // The label font is in force again afterwards.
    d.rec.Clear();
    d.dc.TextOut(0, 0, "x");
    EXPECT_EQ(d.rec.Text(), "text 0 0 \"x\"\n");
  }
  {
    LabelDevice d(GraphDC::kEnhancedMetafile);
    d.Geometry().DrawAxisLabel("7", 0, kAxisRight, 200, d.font, 0, 0, false);
    EXPECT_NE(d.rec.Text().find("\"7 \""), std::string::npos) << d.rec.Text();
  }
}

}  // namespace
