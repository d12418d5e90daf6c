#include "output/graph/objects/line_geometry.h"

#include <gtest/gtest.h>

#include "output/graph/objects/tests/fake_graph.h"

namespace {

TEST(LineWidths, CodesAndPointsBothWays) {
  const double points[16] = {0.25, 0.375, 0.5, 0.75, 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int c = 0; c < 16; ++c) {
    EXPECT_DOUBLE_EQ(WidthPoints(c), points[c]) << c;
    EXPECT_EQ(WidthCode(points[c]), c) << c;
  }
  // A width on a mid-point belongs to the lower code; just above it to the upper one.
  EXPECT_EQ(WidthCode(0.3125), 0);
  EXPECT_EQ(WidthCode(0.32), 1);
  EXPECT_EQ(WidthCode(0), 0);
  EXPECT_EQ(WidthCode(50), 15);
}

TEST(LineGeometry, ArrowHeadPointsBackAlongTheLine) {
  DevicePoint head[3];
  ArrowHead({10, 0}, {0, 0}, 4, head);
  EXPECT_EQ(head[0], (DevicePoint{0, 0}));
  EXPECT_EQ(head[1], (DevicePoint{4, 2}));
  EXPECT_EQ(head[2], (DevicePoint{4, -2}));
  ArrowHead({0, 0}, {10, 0}, 4, head);  // the other way round
  EXPECT_EQ(head[1], (DevicePoint{6, -1}));  // truncation of -2 + 2.4e-16 at an exact half-turn
}

TEST(LineGeometry, NormalOffsetIsAtRightAngles) {
  EXPECT_EQ(NormalOffset({0, 0}, {10, 0}, 5), (DevicePoint{0, -5}));
  EXPECT_EQ(NormalOffset({0, 0}, {0, 10}, 5), (DevicePoint{5, 0}));  // vertical: angle 0
}

TEST(LineGeometry, FitGapShrinksDownToTheMinimum) {
  int gap = 10;
  EXPECT_TRUE(FitGap(&gap, 20, 15, 2));
  EXPECT_EQ(gap, 5);
  gap = 10;
  EXPECT_FALSE(FitGap(&gap, 20, 19, 2));
  EXPECT_EQ(gap, 2);
}

TEST(LineGeometry, UsesColourFollowsSettingAndDevice) {
  FakeGraph g;
  EXPECT_TRUE(UsesColour(&g));
  g.colour = false;
  EXPECT_FALSE(UsesColour(&g));
  g.colour = true;
  g.dc.SetColorMode(0);
  EXPECT_FALSE(UsesColour(&g));
  EXPECT_TRUE(UsesColour(nullptr));
}

}  // namespace
