// Colours of values through the kinds' standard segments and custom specifications; expected
// colours worked out by hand from the segment limits and the interpolation rule.
#include <gtest/gtest.h>

#include <memory>

#include "data/workfile/series/color_map.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kGrey = 0x808080;

uint32_t colour_of(const ColorMap& map, double x) {
  uint32_t c = 0xDEADBEEF;
  EXPECT_TRUE(map.GetColor(x, c)) << x;
  return c;
}

TEST(ColorMapColors, NaTakesTheNaColourEvenWithoutSegments) {
  SingleColorMap blank;
  blank.naColor = kGrey;
  uint32_t c = 0;
  EXPECT_TRUE(blank.GetColor(dNA, c));
  EXPECT_EQ(c, kGrey);
  EXPECT_FALSE(blank.GetColor(1.0, c));  // no segments until the map is built
}

TEST(ColorMapColors, RangeInterpolatesAndHonoursEndPoints) {
  RangeColorMap map;
  map.v.lower = 0;
  map.v.upper = 10;
  map.v.lowerColor = 0x000000;
  map.v.upperColor = kRed;
  map.v.outsideColor = kWhite;
  map.Rebuild();
  ASSERT_EQ(map.SegmentCount(), 5);
  EXPECT_EQ(colour_of(map, 5), 0x00007Fu);  // 127.5 truncated
  EXPECT_EQ(colour_of(map, 0), 0x000000u);  // both limits inside (end points 0)
  EXPECT_EQ(colour_of(map, 10), kRed);
  EXPECT_EQ(colour_of(map, -0.5), kWhite);
  EXPECT_EQ(colour_of(map, 10.5), kWhite);
  map.v.endPoints = 1;  // both limits outside
  map.Rebuild();
  EXPECT_EQ(colour_of(map, 0), kWhite);
  EXPECT_EQ(colour_of(map, 10), kWhite);
  EXPECT_EQ(colour_of(map, 2.5), 0x00003Fu);
}

TEST(ColorMapColors, ThresholdKindsSplitAtTheAnchor) {
  PosNegColorMap map;
  map.v.min = -5;
  map.v.max = 5;
  map.v.aboveColor = kBlue;
  map.v.belowColor = kRed;
  map.Rebuild();
  const struct {
    double x;
    uint32_t expected;
  } cases[] = {{-100, kRed}, {-1, kRed}, {0, kBlue}, {1e-9, kBlue}, {5, kBlue}, {100, kBlue}};
  for (const auto& c : cases) EXPECT_EQ(colour_of(map, c.x), c.expected) << c.x;
  EXPECT_TRUE(map.IsAnchor(0));
  EXPECT_EQ(map.NextAnchor(0), 0);  // "Pre-anchor" ends at the threshold
  EXPECT_TRUE(IsNA(map.NextAnchor(1)));
}

TEST(ColorMapColors, HighLowMedianMarksItsPoints) {
  HiLoMedianColorMap map;
  map.v = {9, 1, 4, 6, kWhite, kRed, kBlue, kGreen};
  map.Rebuild();
  EXPECT_EQ(map.SegmentCount(), 11);
  const struct {
    double x;
    uint32_t expected;
  } cases[] = {{1, kBlue}, {4, kGreen}, {6, kGreen}, {9, kRed}, {0.999, kWhite}, {5, kWhite}, {8.5, kWhite}, {50, kWhite}};
  for (const auto& c : cases) EXPECT_EQ(colour_of(map, c.x), c.expected) << c.x;
  map.v.secondMedian = 4;  // one median: two segments fewer
  map.Rebuild();
  EXPECT_EQ(map.SegmentCount(), 9);
  EXPECT_EQ(map.SegmentAt(5)->name, "First median to high");
}

// A one-colour map over [0, 1] with a range [2, 4]: inside red, below green, above blue.
std::unique_ptr<CustomColorMap> banded(int endPoints) {
  auto map = std::make_unique<CustomColorMap>();
  map->v = {kWhite, 0, 1};
  auto range = std::make_unique<RangeSpec>();
  range->v.lower = 2;
  range->v.upper = 4;
  range->v.insideLowerColor = range->v.insideUpperColor = kRed;
  range->v.belowColor = kGreen;
  range->v.aboveColor = kBlue;
  range->v.endPoints = endPoints;
  map->AddSpec(std::move(range));
  map->Rebuild();
  return map;
}

TEST(ColorMapColors, RangeSpecificationPaintsItsBand) {
  auto inside = banded(0);
  const struct {
    double x;
    uint32_t expected;
  } cases[] = {{2, kRed}, {3, kRed}, {4, kRed}, {1.9, kGreen}, {-50, kGreen}, {4.1, kBlue}, {80, kBlue}};
  for (const auto& c : cases) EXPECT_EQ(colour_of(*inside, c.x), c.expected) << c.x;
  auto outside = banded(1);
  EXPECT_EQ(colour_of(*outside, 2), kGreen);
  EXPECT_EQ(colour_of(*outside, 4), kBlue);
  EXPECT_EQ(colour_of(*outside, 3), kRed);
  // The inner extent grew to hold both limits.
  EXPECT_LT(inside->Min(), 2);
  EXPECT_GT(inside->Max(), 4);
}

TEST(ColorMapColors, ThresholdSpecificationSideDecidesTheThreshold) {
  for (int side : {0, 1}) {
    CustomColorMap map;
    map.v = {kWhite, 0, 1};
    auto cut = std::make_unique<ThresholdSpec>();
    cut->v.belowColor = kGreen;
    cut->v.aboveColor = kBlue;
    cut->v.thresholdBelow = side;
    map.AddSpec(std::move(cut));
    map.Rebuild();
    EXPECT_EQ(colour_of(map, 0), side ? kGreen : kBlue);
    EXPECT_EQ(colour_of(map, -0.01), kGreen);
    EXPECT_EQ(colour_of(map, 0.01), kBlue);
  }
}

TEST(ColorMapColors, SpecificationOrderAndEquality) {
  auto a = banded(0);
  auto b = banded(0);
  b->expression = "OTHER";
  EXPECT_TRUE(a->Equals(*b));  // the colour line counts, not the expression
  auto cut = std::make_unique<ThresholdSpec>();
  cut->v.threshold = 3;
  cut->v.aboveColor = kGrey;
  cut->v.belowColor = kGrey;
  cut->v.aboveMode = cut->v.belowMode = 2;  // transparent: the colours underneath stay
  b->AddSpec(std::move(cut));
  b->Rebuild();
  EXPECT_FALSE(a->Equals(*b));
  EXPECT_EQ(colour_of(*b, 3), kRed);
  b->RemoveSpec(1);
  EXPECT_TRUE(a->Equals(*b));
  // A clone colours as the original does.
  EXPECT_TRUE(a->Clone()->Equals(*a));
}

TEST(ColorMapColors, FitMarginsNeedsFiveSegments) {
  PosNegColorMap four;
  four.v = {0, -1, 1, kBlue, kRed};
  four.Rebuild();
  four.FitMargins();
  EXPECT_EQ(four.Min(), -1);
  EXPECT_EQ(four.Max(), 1);
  RangeColorMap five;
  five.v = {10, 0, kRed, kRed, kWhite, 0, 0};
  five.Rebuild();
  // The second segment ends at 0 and the second-last starts at 10: margins of 0.5.
  five.FitMargins();
  EXPECT_EQ(five.Min(), -0.5);
  EXPECT_EQ(five.Max(), 10.5);
}

}  // namespace
