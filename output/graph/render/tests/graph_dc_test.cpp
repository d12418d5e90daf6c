/*
 * Drives the graph device against a canvas that notes its calls as text, so the checks compare
 * strings and numbers instead of pixels. RecordedDevice joins the two, and the kind it is given
 * decides resolution, clipping, gradients and how pens are adjusted. Pens, brushes and fonts reach
 * the canvas when they are created for or selected on the device, and then show up as lines of the
 * recording; the longer recordings are compared with golden files. Measurements can also be stored
 * on an attached device and played back in the same order after it is detached.
 */
#include "output/graph/render/graph_dc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/graph/render/graph_font.h"
#include "output/graph/render/graph_pen.h"
#include "platform/canvas/recording_canvas.h"
#include "platform/canvas/tests/golden.h"

namespace {

using canvas::RecordingCanvas;

// A device drawing into a recording canvas of 96 units per inch.
struct RecordedDevice {
  // Setting up a window or Windows metafile device leaves nothing in the recording, which lets the
  // tests compare the whole text from its start.
  explicit RecordedDevice(int kind = GraphDC::kWindow) {
    dc.SetKind(kind);
    dc.AttachDC(&rec, true);
    dc.SetColorMode(1);
    dc.SetRect({0, 0, 200, 100});
  }
  // Declared before the device so that it is destroyed after it; the device holds on to the
  // attached canvas.
  RecordingCanvas rec;
  GraphDC dc;
};

// LineTo moves the position even with nothing to draw on, while Rectangle leaves it alone.
// Measurements come back as zero, but the resolution is 1, so it can still serve as a divisor.
TEST(GraphDC, WithoutContextOnlyThePositionMoves) {
  GraphDC dc;
  dc.MoveTo(3, 4);
  dc.LineTo(10, 20);
  dc.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(dc.CurrentX(), 10);
  EXPECT_EQ(dc.CurrentY(), 20);
  EXPECT_EQ(dc.Pie(0, 0, 10, 10, 0, 0, 0, 0, 5, 5, 5, 0, 1), 0);
  EXPECT_EQ(dc.TextOut(0, 0, "x"), 0);
  EXPECT_EQ(dc.TextExtent("abc"), std::make_pair(0, 0));
  EXPECT_EQ(dc.LogPixelsX(), 1);
}

// The canvas itself has 96 units per inch, so the 720 of PostScript and PDF can only come from the
// kind.
TEST(GraphDC, FixedResolutionsOfTheOutputKinds) {
  const struct {
    int kind, ppi;
  } cases[] = {{GraphDC::kPostScript, 720}, {GraphDC::kPdf, 720}, {GraphDC::kEnhancedMetafile, 96},
               {GraphDC::kWindowsMetafile, 96}, {GraphDC::kWindow, 96}, {GraphDC::kPng, 96}};
  for (const auto& c : cases) {
    RecordedDevice d(c.kind);
    EXPECT_EQ(d.dc.LogPixelsX(), c.ppi) << c.kind;
    EXPECT_EQ(d.dc.LogPixelsY(), c.ppi) << c.kind;
  }
}

// Replay goes by order, not by argument: "anything" gets the extent stored for "hello". The
// replaying code must therefore ask for the same measurements in the same sequence: extent,
// resolution, then metrics.
TEST(GraphDC, RecordedMeasurementsReplayWithoutAContext) {
  RecordedDevice d;
  GraphFont font;
  GraphFontDescription desc;
  desc.height = -20;
  desc.faceName = "Arial";
  font.Set(desc, 0, &d.dc);
  d.dc.BeginRecord();
  const auto extent = d.dc.TextExtent("hello");
  const int ppi = d.dc.LogPixelsY();
  d.dc.UpdateTextMetrics();
  // Five characters of 12 units each, at a line height of 20 for the font height -20.
  EXPECT_EQ(extent, std::make_pair(60, 20));
  EXPECT_EQ(ppi, 96);
  EXPECT_EQ(d.dc.lineHeight(), 20);
  EXPECT_EQ(d.dc.digitWidth(), 12);
  EXPECT_EQ(d.dc.descent(), 4);

  // With the canvas detached, the values below can only come from the stored list.
  d.dc.Detach();
  d.dc.BeginReplay();
  EXPECT_EQ(d.dc.TextExtent("anything"), std::make_pair(60, 20));
  EXPECT_EQ(d.dc.LogPixelsY(), 96);
  d.dc.UpdateTextMetrics();
  EXPECT_EQ(d.dc.lineHeight(), 20);
  EXPECT_EQ(d.dc.digitWidth(), 12);
  EXPECT_EQ(d.dc.avgCharWidth(), 12);
  EXPECT_EQ(d.dc.descent(), 4);
  // Past what was recorded the replay gives zeros, never reading beyond the list.
  EXPECT_EQ(d.dc.TextExtent("more"), std::make_pair(0, 0));
  d.dc.EndMeasure();
  EXPECT_EQ(d.dc.MeasureModeNow(), GraphDC::kMeasureOff);
}

// Ten entries more than the first capacity. The text lengths cycle through 1 to 7, so a lost or
// shifted entry would show up as a wrong width.
TEST(GraphDC, RecordingGrowsPastItsFirstCapacity) {
  RecordedDevice d;
  d.dc.BeginRecord();
  for (int i = 0; i < GraphDC::kMeasurementCapacity + 10; ++i) d.dc.TextExtent(std::string(1 + i % 7, 'x'));
  d.dc.Detach();
  d.dc.BeginReplay();
  // TextWidth reads back what TextExtent stored. The widths are rounded: two characters are 14.4,
  // which becomes 14.
  for (int i = 0; i < GraphDC::kMeasurementCapacity + 10; ++i)
    ASSERT_EQ(d.dc.TextWidth("?"), std::lround(7.2 * (1 + i % 7))) << i;  // font size 12: 7.2 a character
}

TEST(GraphDC, ClipIsIgnoredOnWindowsMetafiles) {
  RecordedDevice wmf(GraphDC::kWindowsMetafile);
  wmf.dc.SetClip(1, 2, 3, 4);
  EXPECT_TRUE(wmf.rec.Calls().empty());
  RecordedDevice win;
  win.dc.SetClip(1, 2, 30, 40);
  win.dc.ResetClip();
  // SetClip drops the former clip before it sets the new one, hence the first resetclip. The last
  // coordinate is recorded as 39 for the 40 given, while the third stays 30.
  EXPECT_EQ(win.rec.Text(), "resetclip\nclip 1 2 30 39\nresetclip\n");
}

// Mode 1 passes colours through. Mode 0 turns pure red into 0x41 = 65 in each channel, the same
// value colour_grey_equivalent gives.
TEST(GraphDC, ColourModeZeroMapsColoursToGrey) {
  RecordedDevice d;
  EXPECT_EQ(d.dc.MapColor(0x0000FF), 0x0000FFu);
  d.dc.SetColorMode(0);
  EXPECT_EQ(d.dc.MapColor(0x0000FF), 0x414141u);
}

// Pens, brushes and the drawing operations recorded on a window device.
TEST(GraphDC, PensBrushesAndShapesOnAWindow) {
  RecordedDevice d;
  // A pen built with a device is in force there at once, so the line below needs no SelectPen.
  GraphPen solid(0, 2, 0x0000FF, 255, &d.dc, false, 0);
  d.dc.MoveTo(0, 0);
  d.dc.LineTo(50, 25);
  GraphBrush fill;
  fill.Set(0x00FF00, kHatchNone, 255, false);
  d.dc.SelectBrush(&fill);
  d.dc.Rectangle(10, 10, 10, 30);  // right = left: still one unit wide
  GraphPen faint(kPenDash, 1, 0xFF0000, 128, &d.dc, false, 0);
  GraphBrush glass;
  glass.Set(0x00FFFF, kHatchForwardDiagonal, 128, false);
  d.dc.SelectBrush(&glass);
  d.dc.Rectangle(0, 0, 20, 10);
  d.dc.Ellipse(0, 0, 20, 10);
  d.dc.SelectHollowBrush();
  d.dc.SelectGreyPen();
  const DevicePoint tri[] = {{0, 0}, {10, 0}, {5, 8}};
  d.dc.Polygon(tri, 3);
  // FillPolygon brings its own colour, although the hollow brush is still selected.
  d.dc.FillPolygon(tri, 3, 0x808080);
  d.dc.Pie(0, 0, 40, 40, 0, 0, 0, 0, 20, 20, 20, 0, 3.14159265358979 / 2);
  d.dc.FillRect({0, 0, 10, 10}, 0xFFFFFF, 0.5);
  d.dc.EraseRect({5, 5, 15, 15});
  canvas::golden::ExpectMatchesGolden(TABRIX_GRAPH_TEST_DATA, "graph_dc_window.txt", d.rec.Text());
}

// Right and bottom are exclusive: a 10 by 5 rectangle has its far corner at (9, 4).
TEST(GraphDC, RectanglesOnBitmapsArePolygonsOfTheInnerCorners) {
  RecordedDevice d(GraphDC::kPng);
  d.dc.Rectangle(0, 0, 10, 5);
  EXPECT_EQ(d.rec.Calls().back(), "polygon evenodd 0,0 0,4 9,4 9,0");
}

// Pure black is nudged to 0x010101 on an enhanced metafile and stays 0 on a window. The same
// flat-cap pen ends up with no style bits on a Windows metafile but gains the geometric bit on a
// window.
TEST(GraphPen, MetafileKindsAdjustColourAndStyle) {
  RecordedDevice emf(GraphDC::kEnhancedMetafile);
  GraphPen black(0, 1, 0, 255, &emf.dc, false, 0);
  EXPECT_EQ(black.colour, 0x010101u);
  RecordedDevice win;
  GraphPen black2(0, 1, 0, 255, &win.dc, false, 0);
  EXPECT_EQ(black2.colour, 0u);
  RecordedDevice wmf(GraphDC::kWindowsMetafile);
  GraphPen flat(kPenCapFlat, 3, 0, 255, &wmf.dc, false, 0);
  EXPECT_EQ(flat.style, 0u);  // cosmetic: cap bits dropped, no geometric bit
  GraphPen flatWin(kPenCapFlat, 3, 0, 255, &win.dc, false, 0);
  EXPECT_EQ(flatWin.style, kPenCapFlat | kPenGeometric);
}

// The dash unit is the pen width over the resolution passed last: 4 / 8 = 0.5. A resolution of 0
// asks the device for its 96, and when that division gives 0 the unit falls back to 0.25. With no
// device and -1 it is 0.5.
TEST(GraphPen, DashUnitFromResolutionOrDevice) {
  RecordedDevice win;
  GraphPen a(kPenDash, 4, 0, 255, &win.dc, false, 8);
  EXPECT_DOUBLE_EQ(a.dashUnit, 0.5);
  GraphPen b(kPenDash, 4, 0, 255, &win.dc, false, 0);  // 4 / 96 in whole numbers is 0
  EXPECT_DOUBLE_EQ(b.dashUnit, 0.25);
  GraphPen c;
  c.Create(0, 4, 0, 255, nullptr, false, -1);
  EXPECT_DOUBLE_EQ(c.dashUnit, 0.5);
}

// Colours hold red in the low byte, so 0x0000FF is recorded as #ff0000. With alpha 128 (0x80) the
// brush colour is the ground under black lines, and both are translucent; at alpha 255 the ground
// is white instead.
TEST(GraphBrush, HatchesWithAndWithoutAlpha) {
  RecordedDevice d;
  GraphBrush glass;
  glass.Set(0x0000FF, kHatchForwardDiagonal, 128, false);
  d.dc.SelectBrush(&glass);
  EXPECT_TRUE(glass.HasAdvanced());
  EXPECT_EQ(d.rec.Calls().back(), "brush #ff000080 hatch 2 #00000080");
  GraphBrush plain;
  plain.Set(0x0000FF, kHatchForwardDiagonal, 255, false);
  d.dc.SelectBrush(&plain);
  EXPECT_FALSE(plain.HasAdvanced());
  EXPECT_EQ(d.rec.Calls().back(), "brush #ffffff hatch 2 #000000");  // opaque background
  // Changing the background mode sends the selected brush again without a new SelectBrush, now
  // with a fully transparent ground.
  d.dc.SetBkMode(GraphDC::kBackgroundModeTransparent);
  EXPECT_EQ(d.rec.Calls().back(), "brush #ffffff00 hatch 2 #000000");
}

// Every pen but the null one strokes on a PDF page, dashed ones with their dashes.
TEST(GraphDC, PdfPagesDrawDashedPens) {
  RecordedDevice pdf(GraphDC::kPdf);
  GraphPen dashed(kPenDash | kPenCapFlat, 1, 0, 255, &pdf.dc, false, 0);
  // The plain dash pattern is 6 on and 2 off in pen widths; at width 1 the numbers appear
  // unscaled.
  EXPECT_EQ(pdf.rec.Calls().back(), "pen #000000 width 1 cap flat join round dash 6 2");
  GraphPen solid(kPenSolid, 1, 0, 255, &pdf.dc, false, 0);
  EXPECT_EQ(pdf.rec.Calls().back(), "pen #000000 width 1 cap round join round");
  GraphPen none(kPenNull, 1, 0, 255, &pdf.dc, false, 0);
  // A null pen is sent as "none" rather than skipped, so the solid pen before it does not stay in
  // force on the canvas.
  EXPECT_EQ(pdf.rec.Calls().back(), "pen none");
}

// The dashes a stroker with caps is given: custom ones (device units) or a plain style's (in pen
// widths); round and square caps grow each dash by the pen width, so it is that much shorter and
// its gap that much longer; a dash within the caps stays a dot.
TEST(GraphPen, StrokeDashesAllowForTheCaps) {
  // Width 3 with round caps turns 10, 4 into 10 - 3 + 0.01 = 7.01 and 4 + 3 - 0.01 = 6.99, so the
  // period of 14 is kept. The dash of 1 is shorter than the caps and shrinks to 0.01, with 4.99
  // left of its 5 as gap. The plain dash-dot at width 2 starts from 12, 4, 2, 4 and gives 10.01,
  // 5.99, 0.01, 5.99.
  const double custom[] = {10, 4, 1, 4};
  struct Case {
    std::uint32_t style;
    int width;
    bool advanced;
    std::vector<double> expected;
  } cases[] = {
      {kPenSolid, 3, true, {}},
      {kPenDash | kPenCapFlat, 3, true, {10, 4, 1, 4}},
      {kPenDash, 3, true, {7.01, 6.99, 0.01, 4.99}},
      {kPenDash | kPenCapSquare, 2, true, {8.01, 5.99, 0.01, 4.99}},
      {kPenDot | kPenCapFlat, 2, false, {2, 4}},
      {kPenDashDot, 2, false, {10.01, 5.99, 0.01, 5.99}},
      {kPenNull, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.width);
    GraphPen pen;
    // Each pen is handed the custom array, but it counts only with alpha 128; at 255 the pattern
    // of the plain style is used.
    pen.Create(c.style, c.width, 0, c.advanced ? 128 : 255, nullptr, false, 0, custom, 4);
    const std::vector<double> d = StrokeDashes(pen);
    ASSERT_EQ(d.size(), c.expected.size());
    for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.expected[i], 1e-9) << i;
  }
}

TEST(GraphDC, SelectingTheSameOwnedPenTwiceKeepsIt) {
  RecordedDevice d;
  auto* pen = new GraphPen;
  pen->owned = true;
  pen->Create(0, 3, 0x00FF00, 255, &d.dc, false, -1);
  // The device has already met this pen in Create. Freeing the selected owned pen here to make
  // room for itself would leave the checks below reading freed memory.
  d.dc.SelectPen(pen);
  ASSERT_EQ(d.dc.SelectedPen(), pen);
  EXPECT_EQ(pen->width, 3);
  d.dc.SelectBlackPen();  // a stock selection clears without freeing the record...
  EXPECT_EQ(d.dc.SelectedPen(), nullptr);
  delete pen;  // ...so its owner still frees it
}

// The requested set 238 is replaced, the face is recorded as DejaVu Sans Mono, and the height -15
// becomes size 15. Setting the font on a device sends the text colour as well.
TEST(GraphFont, CharacterSetIsForcedToTheDefault) {
  RecordedDevice d;
  GraphFontDescription desc;
  desc.charSet = 238;
  desc.height = -15;
  desc.faceName = "Courier New";
  GraphFont f;
  f.Set(desc, 0x0000FF, &d.dc);
  EXPECT_EQ(f.logFont.charSet, kDefaultCharSet);
  EXPECT_TRUE(f.HasObject());
  EXPECT_EQ(d.rec.Text(), "font \"DejaVu Sans Mono\" 15\ntextcolor #ff0000\n");
}

TEST(GraphDC, BackgroundGradientsAndBands) {
  {
    RecordedDevice d;
    d.dc.FillBackground(0x0000FF, 0x8000, nullptr);  // darker at the top
    d.dc.FillBackground(0x0000FF, 0xC000, nullptr);  // lighter at the top
    // Leaves a margin of 20 at the sides and 10 above and below on the 200 by 100 device.
    DeviceRect inner{20, 10, 180, 90};
    d.dc.FillBackground(0x00FF00, 0, &inner);
    canvas::golden::ExpectMatchesGolden(TABRIX_GRAPH_TEST_DATA, "graph_dc_background.txt", d.rec.Text());
  }
  RecordedDevice off;
  // With drawing switched off, even an attached device must send nothing to its canvas.
  off.dc.SetDrawEnabled(false);
  off.dc.FillBackground(0, 0, nullptr);
  EXPECT_TRUE(off.rec.Calls().empty());
}

TEST(GraphDC, GradientOfBlackLightensThenDarkens) {
  RecordedDevice d;
  d.dc.GradientFill({0, 0, 10, 100}, 0, 255, false, false);
  // Black becomes L = 60 (0x3F3F3F); darker is 63 - 25 = 38 (0x26); lighter is L = 150.
  ASSERT_EQ(d.rec.Calls().size(), 2u);
  // The height of 100 is split 40 to 60, and the second part starts with the colour the first ends
  // on, so no seam shows. L = 60 gives 60 * 255 / 240 = 63.75, cut to 0x3F; L = 150 gives 159.375,
  // cut to 0x9F.
  EXPECT_EQ(d.rec.Calls()[0], "gradient 0 0 10 40 from 0 0 to 0 40 0:#262626 1:#3f3f3f");
  EXPECT_EQ(d.rec.Calls()[1], "gradient 0 40 10 60 from 0 40 to 0 100 0:#3f3f3f 1:#9f9f9f");
}

// On these kinds the gradient request shrinks to one fill in the unchanged base colour.
TEST(GraphDC, GradientsOnPdfAndWindowsMetafilesAreSolid) {
  for (int kind : {GraphDC::kPdf, GraphDC::kWindowsMetafile}) {
    RecordedDevice d(kind);
    d.dc.GradientFill({0, 0, 10, 10}, 0x0000FF, 255, true, false);
    ASSERT_EQ(d.rec.Calls().size(), 1u);
    EXPECT_EQ(d.rec.Calls()[0], "fillrect 0 0 10 10 #ff0000") << kind;
  }
}

}  // namespace
