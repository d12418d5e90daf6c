#include "output/graph/objects/graph_line.h"

#include <gtest/gtest.h>

#include <string>

#include "output/graph/objects/graph_bar.h"
#include "output/graph/objects/tests/fake_graph.h"
#include "platform/canvas/tests/golden.h"

namespace {

int CountPrefix(const canvas::RecordingCanvas& rec, const std::string& prefix) {
  int n = 0;
  for (const std::string& c : rec.Calls()) n += c.rfind(prefix, 0) == 0;
  return n;
}

// Each line pattern on a thin opaque line (self-dashed) and on a transparent one (device
// dashes), over a 120-unit horizontal run, as a golden recording.
TEST(GraphLine, PatternsAsGoldenRecording) {
  std::string all;
  for (int alpha : {255, 128}) {
    for (int pattern = 0; pattern <= 10; ++pattern) {
      FakeGraph g;
      g.patternLines = 1;
      GraphLine line(&g, 0x0000FF, alpha, 0.75, pattern, 0x80, 2, false, 0, 0, true);
      g.rec.Clear();
      g.dc.SelectPen(&line.pen);
      line.MoveTo(10, 20);
      line.Point(130, 20, "", -1, 21, 0);
      line.Point(130, 60, "", -1, 21, 0);
      all += "# pattern " + std::to_string(pattern) + " alpha " + std::to_string(alpha) + "\n" + g.rec.Text();
    }
  }
  canvas::golden::ExpectMatchesGolden(TABRIX_GRAPH_OBJECTS_TEST_DATA, "line_patterns.txt", all);
}

TEST(GraphLine, PatternThreeOnThinAndTransparentLines) {
  FakeGraph g;
  g.patternLines = 1;  // keep the pattern although the graph is in colour
  GraphLine thin(&g, 0, 255, 0.75, 3, 0x80, 2, false, 0, 0, true);
  EXPECT_EQ(thin.dashKind, 1);
  EXPECT_TRUE(thin.dashArray.empty());
  EXPECT_GT(thin.dashLen, thin.dotLen);  // a long dash and a dot
  GraphLine glass(&g, 0, 128, 0.75, 3, 0x80, 2, false, 0, 0, true);
  // 0.75 point at 96 per inch: a pen of 1 pixel and w = (4/3 + 4/3 + 1) / 3 = 11/9 pixels, so the
  // unit is q = 1.8 w = 2.2 pixels rather than a fraction of the pen.
  const double q = 2.2;
  ASSERT_EQ(glass.dashArray.size(), 4u);
  EXPECT_NEAR(glass.dashArray[0], 5.5 * q, 1e-5);
  EXPECT_NEAR(glass.dashArray[1], q, 1e-5);
  EXPECT_NEAR(glass.dashArray[2], 2 * q, 1e-5);
  EXPECT_NEAR(glass.dashArray[3], q, 1e-5);
}

// A transparent dashed line has dashes of the same length in points on a screen and on a page of
// 720 units per inch, for a thin and for a wide line (the wide one in proportion to its pen).
TEST(GraphLine, DeviceDashesKeepTheirLengthInPointsAtAnyResolution) {
  struct Case {
    int kind;
    double unitsPerPoint;
    double widthPoints;
    double unitPoints;  // the pattern unit q in points, worked out by hand
  } cases[] = {
      {GraphDC::kWindow, 96.0 / 72, 0.75, 2.2 * 72 / 96},  // pen 1, w = 11/9: q = 2.2 pixels
      {GraphDC::kPdf, 10, 0.75, 1.68},                     // pen 8, w = 28/3: q = 16.8 units
      {GraphDC::kWindow, 96.0 / 72, 3, 5.4},               // pen 4: q = 1.8 x 4 = 7.2 pixels
      {GraphDC::kPdf, 10, 3, 5.4},                         // pen 30: q = 54 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.widthPoints);
    FakeGraph g(c.kind);
    g.scale = c.unitsPerPoint;
    g.patternLines = 1;
    GraphLine line(&g, 0, 128, c.widthPoints, 1, 0x80, 2, false, 0, 0, true);
    ASSERT_EQ(line.dashArray.size(), 2u);
    EXPECT_NEAR(line.dashArray[0] / c.unitsPerPoint, 2 * c.unitPoints, 1e-4);
    EXPECT_NEAR(line.dashArray[1] / c.unitsPerPoint, c.unitPoints, 1e-4);
  }
}

// Without colour, automatic lines are black and patterned; with chosen patterns or solid lines
// they keep the grey of their colour; their markers are grey. In colour nothing changes.
TEST(GraphLine, ColourAndPatternWithAndWithoutColour) {
  const std::uint32_t red = 0x0000FF;
  // Luminance 3 x 255 / 10 = 76; two channels below 5 stretch it by 11/9: 128 - 572 / 9 = 65.
  const std::uint32_t redGrey = 0x414141;
  struct Case {
    bool colour;
    int solid, patterned;
    std::uint32_t lineColour;
    int pattern;
  } cases[] = {
      {true, 0, 0, red, 0},      {false, 0, 0, 0, 2},      {true, 0, 1, red, 2},
      {false, 0, 1, redGrey, 2}, {false, 1, 0, redGrey, 0}, {true, 1, 0, red, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colour << c.solid << c.patterned);
    FakeGraph g;
    g.colour = c.colour;
    g.solidLines = c.solid;
    g.patternLines = c.patterned;
    GraphLine line(&g, red, 255, 1, 2, 1, 2, false, 0, 0, true);
    EXPECT_EQ(line.colour, c.lineColour);
    EXPECT_EQ(line.pattern, c.pattern);
    const auto* marker = dynamic_cast<const FixedColorGraphSymbol*>(line.symbol.get());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->colour, c.colour ? red : redGrey);
  }
}

TEST(GraphLine, ColourGraphsDrawSolidUnlessPatternsAreAsked) {
  FakeGraph g;
  GraphLine inColour(&g, 0, 255, 1, 2, 0x80, 2, false, 0, 0, true);
  EXPECT_EQ(inColour.pattern, 0);
  g.colour = false;
  GraphLine grey(&g, 0, 255, 1, 2, 0x80, 2, false, 0, 0, true);
  EXPECT_EQ(grey.pattern, 2);
  g.colour = true;
  g.patternLines = 1;
  GraphLine patterned(&g, 0, 255, 1, 2, 0x80, 2, false, 0, 0, true);
  EXPECT_EQ(patterned.pattern, 2);
}

TEST(GraphLine, BitSevenMeansNoLineOrNoSymbol) {
  FakeGraph g;
  GraphLine noLine(&g, 0, 255, 1, 0x81, 1, 2, false, 0, 0, true);
  g.rec.Clear();
  noLine.MoveTo(0, 0);
  noLine.Point(50, 50, "", -1, 21, 0);
  EXPECT_EQ(CountPrefix(g.rec, "line"), 0);
  EXPECT_EQ(CountPrefix(g.rec, "ellipse"), 1);  // the symbol (filled circle) still shows
  GraphLine noSymbol(&g, 0, 255, 1, 0, 0x81, 2, false, 0, 0, true);
  g.rec.Clear();
  noSymbol.MoveTo(0, 0);
  noSymbol.Point(50, 50, "", -1, 21, 0);
  EXPECT_EQ(CountPrefix(g.rec, "line"), 1);
  EXPECT_EQ(CountPrefix(g.rec, "ellipse"), 0);
}

TEST(GraphLine, GridRuleLightensThinDottedBlackLines) {
  FakeGraph win;
  GraphLine a(&win, 0, 255, 0.5, 1, 0x80, 2, true, 0, 0, false);
  EXPECT_EQ(a.colour, 0xC0C0C0u);
  FakeGraph png(GraphDC::kPng);
  GraphLine b(&png, 0, 255, 0.5, 1, 0x80, 2, true, 0, 0, false);
  EXPECT_EQ(b.colour, 0x808080u);
  GraphLine c(&win, 0, 255, 1, 1, 0x80, 2, true, 0, 0, false);
  EXPECT_EQ(c.colour, 0u);
}

TEST(GraphLine, WideLinesLeaveDashingToTheDevice) {
  FakeGraph g;
  GraphLine wide(&g, 0, 255, 3, 0, 0x80, 2, false, 0, 0, true);
  EXPECT_TRUE(wide.IsWide());
  EXPECT_TRUE(wide.geometric);
  EXPECT_EQ(wide.penWidth, 4);  // 3 points at 96 per inch
  GraphLine thin(&g, 0, 255, 0.5, 0, 0x80, 2, false, 0, 0, true);
  EXPECT_FALSE(thin.IsWide());
  EXPECT_EQ(thin.penWidth, 1);
}

TEST(GraphLine, SplineReflectsAMissingNeighbourAndEndsOnThePoint) {
  FakeGraph g;
  g.smooth = 0x20;  // tension 0.67
  GraphLine line(&g, 0, 255, 1, 0, 0x80, 2, false, 0, 0, true);
  EXPECT_DOUBLE_EQ(line.tension, 0.67);
  g.rec.Clear();
  line.DrawSpline(10, 10, 50, 30, 0, 0, 90, 10, "", false);
  ASSERT_GT(g.rec.Calls().size(), 10u);
  EXPECT_EQ(line.device->CurrentX(), 50);
  EXPECT_EQ(line.device->CurrentY(), 30);
  // With no neighbours at all a straight segment stays straight.
  g.rec.Clear();
  line.DrawSpline(10, 10, 50, 10, 0, 0, 0, 0, "", false);
  for (const std::string& c : g.rec.Calls()) {
    if (c.rfind("line", 0) == 0) {
      EXPECT_EQ(c.substr(c.rfind(' ') + 1), "10") << c;
    }
  }
}

TEST(GraphPath, CollectsSegmentsAndStrokesOnce) {
  FakeGraph g;
  GraphPath path(&g, 0x0000FF, 128, 2, 0, 0x80, 2, false, 0, 0, true);
  path.pathMode = GraphPath::kLinesOnly;
  g.rec.Clear();
  path.MoveTo(0, 0);
  path.Point(10, 10, "", -1, 21, 0);
  path.Point(20, 0, "", -1, 21, 0);
  path.MoveTo(30, 0);
  path.Point(40, 10, "", -1, 21, 0);
  EXPECT_TRUE(g.rec.Calls().empty());
  path.DrawPath();
  EXPECT_EQ(CountPrefix(g.rec, "path"), 1);
  EXPECT_NE(g.rec.Text().find("path evenodd M 0,0 L 10,10 L 20,0 M 30,0 L 40,10"), std::string::npos)
      << g.rec.Text();
  EXPECT_NE(g.rec.Text().find("join bevel"), std::string::npos);
}

TEST(GraphBar, ShadesAndHatchCodes) {
  EXPECT_EQ(GreyOfShade(0), 0xFFFFFFu);
  EXPECT_EQ(GreyOfShade(2), 0xDFDFDFu);
  EXPECT_EQ(GreyOfShade(-4), 0xDFDFDFu);
  EXPECT_EQ(GreyOfShade(20), 0u);
  EXPECT_EQ(HatchStyleOfCode(7), kHatchNone);
  EXPECT_EQ(HatchStyleOfCode(0), kHatchNone);
  EXPECT_EQ(HatchStyleOfCode(1), kHatchDiagonalCross);
  EXPECT_EQ(HatchStyleOfCode(9), kHatchHorizontal);
  EXPECT_EQ(HatchStyleOfCode(6), kHatchBackwardDiagonal);
}

TEST(GraphBar, HatchedRectangleIsFilledThenHatched) {
  FakeGraph g;
  GraphBar bar(&g.dc, 0x0000FF, 255, 0, 3, true);
  g.rec.Clear();
  bar.FillRect(0, 0, 10, 20);
  EXPECT_EQ(g.rec.Text(),
            "brush #ff0000\nrectangle 0 0 10 20\nbrush #ff0000\nbrush #ffffff00 hatch 2 #000000\n"
            "rectangle 0 0 10 20\nbrush #ffffff hatch 2 #000000\nbrush none\n");
  GraphBar grey(&g.dc, 0x0000FF, 255, 4, 0, false);
  EXPECT_EQ(grey.fillColour, 0xBFBFBFu);
  EXPECT_FALSE(grey.hasHatch);
}

TEST(AreaPolygon, AGapInTheObservationsSplitsThePolygon) {
  FakeGraph g;
  GraphBar bar(&g.dc, 0x00FF00, 255, 0, 0, true);
  AreaPolygon area;
  const DeviceRect frame{0, 0, 100, 100};
  int polygons = 0;
  auto flush = [&] {
    area.Flush(bar, nullptr);
    ++polygons;
    area.Reset();
  };
  area.Reset();
  const int obs[] = {0, 1, 2, 4, 5};
  for (int i : obs) {
    const DevicePoint us{i * 10, 20}, ue{i * 10 + 10, 25}, le{i * 10 + 10, 100}, ls{i * 10, 100};
    if (!area.Add(bar, us, ue, le, ls, frame, i)) {
      flush();
      ASSERT_EQ(area.Add(bar, us, ue, le, ls, frame, i), 1);
    }
  }
  flush();
  EXPECT_EQ(polygons, 2);
  EXPECT_EQ(CountPrefix(g.rec, "polygon"), 2);
  EXPECT_NE(g.rec.Text().find("polygon evenodd 0,20 10,25 20,25 30,25 30,100 20,100 10,100 0,100"), std::string::npos)
      << g.rec.Text();
  EXPECT_FALSE(area.crossesFrame);  // the lower edge lies on the frame's bottom
}

TEST(AreaPolygon, OutlineGoesBackAlongTheLowerEdgeWhenItCrossesTheFrame) {
  FakeGraph g;
  GraphBar bar(&g.dc, 0x00FF00, 255, 0, 0, true);
  GraphLine line(&g, 0, 255, 1, 0, 0x80, 2, false, 0, 0, true);
  AreaPolygon area;
  area.Reset();
  area.Add(bar, {0, 10}, {10, 12}, {10, 50}, {0, 50}, {0, 0, 100, 100}, 0);
  EXPECT_TRUE(area.crossesFrame);
  g.rec.Clear();
  area.Flush(bar, &line);
  EXPECT_EQ(CountPrefix(g.rec, "line"), 5);  // up, along the top, down, and back along the bottom
}

}  // namespace
