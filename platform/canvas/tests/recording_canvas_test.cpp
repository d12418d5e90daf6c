/*
 * Runs a scene through the recording canvas and compares the recorded text with a golden file. The
 * other tests pin what makes such recordings repeatable: text metrics that depend on nothing but
 * the font size, a font that follows save and restore, and a fixed way to print numbers.
 */
#include "platform/canvas/recording_canvas.h"

#include <gtest/gtest.h>

#include "platform/canvas/tests/golden.h"

namespace canvas {
namespace {

// A small scene that uses every call once.
void DrawScene(Canvas& c) {
  c.Save();
  c.SetPen(Pen::Solid(Color::FromRgb(0x0000FF), 2));
  c.Line(0, 0, 100, 50);
  Pen dashed = Pen::Solid(Color{0, 128, 0, 128}, 1.5);
  dashed.dashes = {4, 2};
  dashed.cap = LineCap::Flat;
  dashed.join = LineJoin::Bevel;
  c.SetPen(dashed);
  const PointF zig[] = {{0, 10}, {10, 0}, {20, 10}};
  c.Polyline(zig);
  c.SetBrush(Brush::Solid(Color::FromRgb(0xFFFF00)));
  c.Polygon(zig, FillRule::EvenOdd);
  Brush hatched = Brush::Solid(Color::FromRgb(0xFFFFFF));
  hatched.hatch = Hatch::Cross;
  c.SetBrush(hatched);
  // The fraction in the width shows that coordinates are recorded unrounded.
  c.Rectangle(5, 5, 20.25, 10);
  c.SetBrush(Brush::Null());
  c.SetPen(Pen::Null());
  c.Ellipse(10, 10, 30, 20);
  c.Arc(50, 50, 20, 10, 0, 90);
  c.Pie(50, 50, 20, 20, 45, -90);
  Path p;
  p.MoveTo(0, 0);
  p.CurveTo(1, 2, 3, 4, 5, 6);
  p.LineTo(7, 8);
  p.Close();
  c.DrawPath(p, FillRule::Winding);
  c.FillRectangle(0, 0, 10, 10, Color::FromRgb(0x808080));
  const GradientStop stops[] = {{0, Color::FromRgb(0)}, {1, Color::FromRgb(0xFFFFFF, 64)}};
  c.LinearGradient(0, 0, 10, 20, {0, 0}, {0, 20}, stops);
  Image img;
  img.width = 2;
  img.height = 3;
  // 2 * 3 pixels of four bytes are 24, all opaque white.
  img.rgba.assign(24, 255);
  c.DrawImage(1, 2, 4, 6, img);
  Font f;
  f.family = "Times New Roman";
  f.size = 10;
  f.bold = true;
  f.italic = true;
  c.SetFont(f);
  c.SetTextColor(Color::FromRgb(0x123456));
  // The quotes inside the text meet those the recording puts around it.
  c.Text(10, 20, "f(x) \"q\"", 0);
  c.Text(10, 20, "up", 90);
  c.ClipRectangle(1, 1, 98, 48);
  c.ResetClip();
  c.Translate(3, 4);
  c.Rotate(-30);
  c.Restore();
}

TEST(RecordingCanvas, RecordsEveryCallAsText) {
  RecordingCanvas c;
  DrawScene(c);
  golden::ExpectMatchesGolden(TABRIX_CANVAS_TEST_DATA, "recorded_scene.txt", c.Text());
}

TEST(RecordingCanvas, FixedMetricsFollowTheFontSize) {
  RecordingCanvas c(120);
  EXPECT_EQ(c.PixelsPerInch(), 120);
  Font f;
  f.size = 20;
  c.SetFont(f);
  const FontMetrics m = c.Metrics();
  // Ascent is 0.8, descent 0.2 and character width 0.6 of the size: 16, 4 and 12 for size 20. The
  // resolution of 120 does not enter.
  EXPECT_DOUBLE_EQ(m.ascent, 16);
  EXPECT_DOUBLE_EQ(m.descent, 4);
  EXPECT_DOUBLE_EQ(m.averageCharWidth, 12);
  EXPECT_DOUBLE_EQ(m.internalLeading, 0);
  EXPECT_DOUBLE_EQ(m.externalLeading, 0);
  // Characters count, not UTF-8 bytes: "é" is one character.
  EXPECT_DOUBLE_EQ(c.MeasureText("abc").width, 36);
  // Five bytes but three characters, so 3 * 12 = 36.
  EXPECT_DOUBLE_EQ(c.MeasureText("\xC3\xA9t\xC3\xA9").width, 36);
  EXPECT_DOUBLE_EQ(c.MeasureText("abc").height, 20);
  // The one call is SetFont.
  EXPECT_TRUE(c.Calls().size() == 1);  // measuring is not recorded unless asked
  c.RecordMeasurements(true);
  c.MeasureText("x");
  EXPECT_EQ(c.Calls().back(), "measure \"x\"");
}

TEST(RecordingCanvas, RestoreGivesBackTheSavedFont) {
  RecordingCanvas c;
  Font small;
  small.size = 10;
  c.SetFont(small);
  // The saved state has to hold the small font, so it is set before this. Widths tell which font
  // is in force: 0.6 * 30 = 18, then 0.6 * 10 = 6 after the restore.
  c.Save();
  Font big;
  big.size = 30;
  c.SetFont(big);
  EXPECT_DOUBLE_EQ(c.MeasureText("a").width, 18);
  c.Restore();
  EXPECT_DOUBLE_EQ(c.MeasureText("a").width, 6);
}

// Trailing zeros are dropped, and a negative number that rounds to zero loses its sign, so tiny
// arithmetic differences do not alter a recording.
TEST(RecordingCanvas, NumbersHaveAtMostFourDecimals) {
  EXPECT_EQ(RecordedNumber(12), "12");
  EXPECT_EQ(RecordedNumber(0.5), "0.5");
  EXPECT_EQ(RecordedNumber(-0.00001), "0");
  EXPECT_EQ(RecordedNumber(1.0 / 3), "0.3333");
  EXPECT_EQ(RecordedNumber(-2.5), "-2.5");
}

}  // namespace
}  // namespace canvas
