/*
 * Checks the size, colour, label placement and drawing of graph markers. The recording tests
 * attach a GraphDC to a recording canvas, build a symbol, call SetLineSize, clear the recording
 * and then draw, so that the calls compared belong to the drawing alone. Sizes by observation come
 * from a vector-backed source and colours from a two-step map, both giving a missing value past
 * their data. Where the box colour or colour setting matters a fake graph supplies it, and the
 * last test draws on a real bitmap and reads a pixel back.
 */
#include "output/graph/objects/graph_symbol.h"
#include "output/graph/objects/graph_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "output/graph/objects/tests/fake_graph.h"
#include "platform/canvas/cairo_canvas.h"
#include "platform/canvas/tests/golden.h"

namespace {

constexpr double kNA = std::numeric_limits<double>::quiet_NaN();

class VectorSizes final : public SymbolSizeSource {
 public:
  explicit VectorSizes(std::vector<double> v) : v_(std::move(v)) {}
  // An index outside the vector gives NaN, so a draw with observation -1 or one past the end is
  // treated as having no size.
  double ValueAt(int obs) const override { return obs >= 0 && obs < int(v_.size()) ? v_[obs] : kNA; }

 private:
  std::vector<double> v_;
};

class StepColourMap final : public SymbolColourMap {
 public:
  bool ColourFor(double value, std::uint32_t* colour) const override {
    // Written as a negated comparison so that NaN is refused along with negative values; the
    // caller's colour is then left untouched.
    if (!(value >= 0)) return false;
    *colour = value < 1 ? 0x0000FF : 0xFF0000;
    return true;
  }
  // Observations 0, 1 and 2 give 0, 0.6 and 1.2, so only observation 2 reaches the upper colour
  // step; from 3 on the value is missing.
  double DataValueAt(int obs) const override { return obs < 3 ? obs * 0.6 : kNA; }
};

TEST(SymbolRadius, ClosedFormValues) {
  // c = 2: c' = 3, e = 3^0.35 = 1.468886, m = 0.95 (b / e is smaller): (0.95 + 1 + e) * 4.6 / 10 + 0.5.
  EXPECT_NEAR(SymbolRadius(1, 1, 2), 2.0726943, 1e-6);
  // The root of 0.25 is 0.5 and scales only the part before the added half unit: 1.5726943 * 0.5 +
  // 0.5 = 1.2863.
  EXPECT_NEAR(SymbolRadius(0.25, 1, 2), (2.0726943 - 0.5) * 0.5 + 0.5, 1e-6);  // a below 1 is square-rooted
  EXPECT_DOUBLE_EQ(SymbolRadius(0, 1, 2), 1);                                 // never below 1
}

TEST(ComplementColour, EachChannelInverted) {
  // Colours keep red in the low byte and blue in the third: blue FF becomes 00, green 80 becomes
  // 7F, red 00 becomes FF. The next check shows that the top byte is dropped and not inverted.
  EXPECT_EQ(ComplementColour(0x00FF8000), 0x00007FFFu);
  EXPECT_EQ(ComplementColour(0xFF000000), 0x00FFFFFFu);
}

// Every marker code from 0 to 35, unfilled and filled, on a bare device, as a golden recording.
TEST(GraphSymbol, EveryShapeAsGoldenRecording) {
  // The canvas is declared before the device context that is attached to it, so it is destroyed
  // after it.
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  dc.SetColorMode(1);
  std::string all;
  for (int code = 0; code < 36; ++code) {
    for (bool filled : {false, true}) {
      FixedColorGraphSymbol s(&dc, 0x0000FF, 255, code, 1, 3);
      s.SetLineSize(1, false);
      rec.Clear();
      // Only codes 12 to 14 and their counterparts 30 to 32 get a text, as the marker kind repeats
      // every 18 codes.
      s.Draw(20, 30, filled, code % 18 >= 12 && code % 18 <= 14 ? "L" : "", -1, 21, 0);
      // Each of the 72 sections carries its code and fill state, so a difference in the golden
      // text can be traced to one marker.
      all += "# code " + std::to_string(code) + (filled ? " filled" : "") + "\n" + rec.Text();
    }
  }
  canvas::golden::ExpectMatchesGolden(TABRIX_GRAPH_OBJECTS_TEST_DATA, "symbols.txt", all);
}

TEST(GraphSymbol, LabelAloneAndLabelWithCircle) {
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  FixedColorGraphSymbol label(&dc, 0, 255, 12, 1, 3);
  label.SetLineSize(1, false);
  rec.Clear();
  // Three characters are 21.6 wide, so the left edge lies at 50 - 10.8 = 39.2, recorded as 39, and
  // the top at 50 - 6 = 44.
  label.Draw(50, 50, true, "abc", -1, 21, 0);
  int texts = 0, ellipses = 0;
  for (const std::string& c : rec.Calls()) {
    // rfind with start 0 matches only at the beginning of the call text, and the true or false
    // result is added as 1 or 0.
    texts += c.rfind("text", 0) == 0;
    ellipses += c.rfind("ellipse", 0) == 0;
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(ellipses, 0);
  // Centred on the point (position 22): 3 characters of 7.2 units, 12 high.
  EXPECT_EQ(rec.Calls().back(), "text 39 44 \"abc\"");
  // Code 30 is 12 + 18: the same label, now with a circle, hence the one ellipse.
  FixedColorGraphSymbol again(&dc, 0, 255, 30, 1, 3);
  again.SetLineSize(1, false);
  rec.Clear();
  again.Draw(50, 50, true, "abc", -1, 21, 0);
  ellipses = 0;
  for (const std::string& c : rec.Calls()) ellipses += c.rfind("ellipse", 0) == 0;
  EXPECT_EQ(ellipses, 1);
}

TEST(GraphSymbol, LabelPositionsAndLineLimit) {
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  FixedColorGraphSymbol s(&dc, 0, 255, 12, 1, 2);  // size 2: offset 0.4 h
  s.SetLineSize(1, false);
  // With a text height of 12 the top is 100 - 6 = 94 when centred, 100 - 12 = 88 above and 100
  // below. Position 20 joins the left edge of position 6 to the height of position 7.
  const struct {
    int pos;
    const char* call;
  } cases[] = {
      {5, "text 81 94 \"ab\""},   // right edge at x - 4.8, centred vertically
      {6, "text 104 94 \"ab\""},  // left edge at x + 4.8
      {7, "text 93 88 \"ab\""},   // centred, above
      {8, "text 93 100 \"ab\""},  // centred, below
      {20, "text 104 88 \"ab\""},
  };
  for (const auto& c : cases) {
    rec.Clear();
    s.DrawLabel(100, 100, 3, "ab", c.pos, 0);
    // Stops the test here when nothing was drawn, because back() on an empty vector is undefined.
    ASSERT_FALSE(rec.Calls().empty());
    EXPECT_EQ(rec.Calls().back(), c.call) << c.pos;
  }
  std::string many;
  // Each carriage return ends a line, so 40 lines are offered while the recording must hold just
  // 30 calls.
  for (int i = 0; i < 40; ++i) many += "x\r";
  rec.Clear();
  s.DrawLabel(100, 100, 3, many, 8, 0);
  EXPECT_EQ(rec.Calls().size(), 30u);
}

TEST(GraphSymbol, OutlineOnlyShapesFillWithTheBoxColour) {
  FakeGraph g;
  g.box = 0x00E0E0;
  for (int code : {0, 7, 9, 11}) {
    FixedColorGraphSymbol s(&g, 0x0000FF, 255, code, 1);
    EXPECT_EQ(s.FillColourFor(kNA), 0x00E0E0u) << code;
  }
  FixedColorGraphSymbol filled(&g, 0x0000FF, 255, 1, 1);
  EXPECT_EQ(filled.FillColourFor(kNA), 0x0000FFu);
  // The setting changes after the symbol was built, so this also shows that the symbol asks the
  // graph again at each call.
  g.colour = false;
  EXPECT_EQ(filled.FillColourFor(kNA), 0x414141u);  // grey equivalent of red
  canvas::RecordingCanvas rec;
  GraphDC bare;
  bare.AttachDC(&rec, true);
  // Without a graph there is no box colour to take, and an outline-only marker fills with white.
  FixedColorGraphSymbol noGraph(&bare, 0x0000FF, 255, 0, 1, 2);
  EXPECT_EQ(noGraph.FillColourFor(kNA), 0xFFFFFFu);
}

TEST(GraphSymbol, BubblesSizedBySeries) {
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  dc.SetColorMode(1);
  // Observation 1 equals the reference value 2, observation 4 is twice that, observation 2 is its
  // negative and observation 3 is missing.
  VectorSizes sizes({1, 2, -2, kNA, 4});
  FixedColorGraphSymbol s(&dc, 0x0000FF, 255, 1, 1, 3);
  s.SetScaleCode(0);
  s.SetSeriesSize(&sizes, 0, 2, 2);
  s.SetLineSize(1, false);
  // The reference value 2 gets the reference radius; sizes are proportional to it.
  const double ref = SymbolRadius(96.0 / 72, 1, 20);
  EXPECT_EQ(s.HalfWidthAt(1), int(ref));
  // The doubling comes before the cut to an integer, so this can be one more than twice the half
  // width at observation 1.
  EXPECT_EQ(s.HalfWidthAt(4), int(2 * ref));
  EXPECT_EQ(s.HalfWidthAt(3), 0);  // missing
  bool negative = false;
  EXPECT_EQ(s.HalfWidthAt(2, &negative), 0);  // hidden with show negative 0
  s.SetShowNegative(1);
  // Once shown, -2 is sized by its magnitude and so gets the reference radius; the flag reports
  // the sign.
  EXPECT_EQ(s.HalfWidthAt(2, &negative), int(ref));
  EXPECT_TRUE(negative);
  rec.Clear();
  // Observation 2 is negative and is drawn in the complement: red 0x0000FF turns into 0xFFFF00,
  // recorded as #00ffff.
  s.Draw(50, 50, true, "", 2, 21, 0);
  bool complement = false;
  for (const std::string& c : rec.Calls()) complement |= c.find("#00ffff") != std::string::npos;
  EXPECT_TRUE(complement) << rec.Text();

  FixedColorGraphSymbol area(&dc, 0x0000FF, 255, 1, 1, 3);
  area.SetScaleCode(0);
  area.SetSeriesSize(&sizes, 1, 2, 2);
  area.SetShowNegative(1);
  area.SetLineSize(1, false);
  EXPECT_EQ(area.HalfWidthAt(2), 0);  // a negative area is always empty
  // Radius grows with the square root of the value: 4 is twice as wide as 1.
  EXPECT_NEAR(area.HalfWidthAt(4), 2 * area.HalfWidthAt(0), 1);
}

TEST(GraphSymbol, AutoSizeMovesTheReferenceToMidRangeForSkewedData) {
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  VectorSizes sizes({1, 10});
  FixedColorGraphSymbol s(&dc, 0, 255, 1, 1, 3);
  s.SetAutoSeriesSize(&sizes, 0, 1, 10, 2);  // max / mean = 5 > 3
  s.SetLineSize(1, false);
  EXPECT_DOUBLE_EQ(s.refValue, 5.5);
  FixedColorGraphSymbol even(&dc, 0, 255, 1, 1, 3);
  even.SetAutoSeriesSize(&sizes, 0, 1, 10, 5);  // max / mean = 2: kept
  even.SetLineSize(1, false);
  EXPECT_DOUBLE_EQ(even.refValue, 5);
  FixedColorGraphSymbol missing(&dc, 0, 255, 1, 1, 3);
  // A missing mean cannot serve as the reference, so the middle of the range is used: (1 + 10) / 2
  // = 5.5.
  missing.SetAutoSeriesSize(&sizes, 0, 1, 10, kNA);
  missing.SetLineSize(1, false);
  EXPECT_DOUBLE_EQ(missing.refValue, 5.5);
}

TEST(GraphSymbol, ColourMapColoursEachObservation) {
  FakeGraph g;
  StepColourMap map;
  MultiColorGraphSymbol s(&g, &map, 255, 1, 1);
  s.SetSize(3);
  s.SetLineSize(1, false);
  EXPECT_EQ(s.ColourFor(0.5), 0x0000FFu);
  EXPECT_EQ(s.ColourFor(-1), 0u);  // nothing from the map: black
  EXPECT_TRUE(std::isnan(s.ColourValueAt(5)));
  g.rec.Clear();
  s.Draw(10, 10, true, "", 2, 21, 0);  // data value 1.2: blue in the map
  // The map's 0xFF0000 has blue in its high byte, which the recording writes as #0000ff. The
  // symbol's own default colour plays no part.
  EXPECT_NE(g.rec.Text().find("brush #0000ff"), std::string::npos) << g.rec.Text();
}

TEST(GraphSymbol, NothingIsDrawnWhileDrawingIsOff) {
  canvas::RecordingCanvas rec;
  GraphDC dc;
  dc.AttachDC(&rec, true);
  FixedColorGraphSymbol s(&dc, 0, 255, 1, 1, 3);
  s.SetLineSize(1, false);
  // Switched off only after the symbol is set up, and the recording is cleared afterwards, so
  // neither marker nor label may leave a call.
  dc.SetDrawEnabled(false);
  rec.Clear();
  s.Draw(10, 10, true, "x", -1, 21, 0);
  EXPECT_TRUE(rec.Calls().empty());
}

// The 18 shapes and a dashed line drawn on a bitmap: a filled marker is solid in its colour.
TEST(GraphSymbol, ShapesRenderOnABitmap) {
  auto canvas = canvas::CairoCanvas::CreateImage(380, 60);
  ASSERT_TRUE(canvas);
  // White also has red at 255, so it is the zero green value below that tells the marker from the
  // background.
  canvas->FillRectangle(0, 0, 380, 60, canvas::Color::FromRgb(0xFFFFFF));
  GraphDC dc;
  dc.SetKind(GraphDC::kPng);
  dc.AttachDC(canvas.get(), true);
  dc.SetColorMode(1);
  for (int code = 0; code < 18; ++code) {
    FixedColorGraphSymbol s(&dc, 0x0000FF, 255, code, 1, 5);
    s.SetLineSize(1, false);
    // Markers stand 20 pixels apart from x = 12, so code 1 is centred at 32 and code 17 at 352,
    // inside the width of 380.
    s.Draw(12 + code * 20, 20, true, code >= 12 && code <= 14 ? "L" : "", -1, 8, 0);
  }
  GraphLine line(&dc, 0x800000, 255, 1, 3, 0x80, 2, 0, 0);
  line.MoveTo(5, 50);
  line.LineTo(375, 50);
  const canvas::Image img = canvas->ToImage();
  // Pixels are four bytes each in rows of 380, so row 20 and column 32 start at byte (20 * 380 +
  // 32) * 4 = 30528.
  const std::uint8_t* centre = &img.rgba[(20 * 380 + 32) * 4];  // code 1, a filled circle
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  // Writes the picture to the file named by the environment variable for viewing; the checks above
  // do not depend on it.
  if (const char* keep = std::getenv("TABRIX_KEEP_PNG")) {
    auto out = canvas::CairoCanvas::CreateFile(canvas::SurfaceFormat::Png, keep, 380, 60, 96);
    out->DrawImage(0, 0, 380, 60, img);
    out->Finish();
  }
}

}  // namespace
