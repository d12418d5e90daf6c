// A graph scene drawn through the device into an EPS file, compared with its golden copy and
// rendered by ghostscript.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "output/graph/render/graph_dc.h"
#include "output/graph/render/graph_font.h"
#include "output/graph/render/graph_pen.h"
#include "platform/canvas/cairo_canvas.h"
#include "platform/canvas/recording_canvas.h"
#include "platform/canvas/tests/golden.h"

namespace {

namespace fs = std::filesystem;

// Standard error is merged into the pipe, so a tool's complaints land in output next to its normal
// text. The result is -1 when no pipe could be opened; otherwise it is what pclose gives.
int RunCommand(const std::string& command, std::string* output) {
  output->clear();
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output->append(buf, n);
  // pclose waits for the child and gives its wait status, not the bare exit code (exit code 1
  // arrives as 256 on Linux), so callers compare it with 0 only.
  return pclose(p);
}

// A frame, an axis line, bars, a pie, a symbol, a clip and texts, in device units of the device.
void DrawGraphScene(GraphDC& dc, int unit) {
  // The scene spans 50 by 40 units. With unit 72 that is 3600 x 2880, or 5 x 4 inches at 720 per
  // inch; with unit 10 it is 500 x 400 pixels. Each caller must choose a page that fits.
  DeviceRect all{0, 0, 50 * unit, 40 * unit};
  DeviceRect inner{5 * unit, 5 * unit, 45 * unit, 35 * unit};
  dc.SetRect(all);
  dc.FillBackground(0xE0E0E0, 0, &inner);
  // Whole-number division: unit 72 gives a width of 8, unit 10 gives 2, and the added 1 keeps the
  // width above zero for smaller units.
  GraphPen axis(0, unit / 10 + 1, 0, 255, &dc, false, 0);
  dc.MoveTo(5 * unit, 35 * unit);
  dc.LineTo(45 * unit, 35 * unit);
  GraphBrush bar;
  bar.Set(0x0000FF, kHatchNone, 255, false);
  dc.SelectBrush(&bar);
  dc.Rectangle(10 * unit, 20 * unit, 15 * unit, 35 * unit);
  GraphBrush hatched;
  hatched.Set(0xFF0000, kHatchCross, 255, false);
  dc.SelectBrush(&hatched);
  dc.Rectangle(20 * unit, 15 * unit, 25 * unit, 35 * unit);
  dc.SelectWhiteBrush();
  dc.Ellipse(30 * unit, 10 * unit, 34 * unit, 14 * unit);
  const DevicePoint tri[] = {{36 * unit, 30 * unit}, {42 * unit, 30 * unit}, {39 * unit, 25 * unit}};
  dc.FillPolygon(tri, 3, 0x00AA00);
  // The box 36..44 by 8..16 agrees with the radius 4 and the centre (40, 12) passed after the
  // zeros, all in scene units; the last two arguments span a quarter turn.
  dc.Pie(36 * unit, 8 * unit, 44 * unit, 16 * unit, 0, 0, 0, 0, 4 * unit, 40 * unit, 12 * unit, 0, std::numbers::pi / 2);
  dc.ClipRect(inner, 1);
  GraphFont font;
  GraphFontDescription desc;
  desc.faceName = "Arial";
  desc.height = -3 * unit;
  font.Set(desc, 0x000080, &dc);
  dc.UpdateTextMetrics();
  // Anchor 2 centres the text, here on x = 25, the middle of the 50 units.
  dc.DrawText("Tabrix (graph)", 25 * unit, 6 * unit, 2, 0, 1);
  // The next text stands at x = 2 units, left of the clip's edge at 5, and would be cut away if
  // the clip stayed.
  dc.ResetClip();
  GraphFont vertical;
  // Tenths of a degree: 900 turns the text by 90. Face and height carry over from the first font.
  desc.escapement = 900;
  vertical.Set(desc, 0, &dc);
  dc.TextOut(2 * unit, 30 * unit, "Values");
}

TEST(GraphDCPostScript, SceneMatchesGoldenAndRendersInGhostscript) {
  const fs::path dir = fs::temp_directory_path() / ("tabrix_graph_eps_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "scene.eps").string();
  PostScriptWriter ps;
  ps.widthInches = 5;
  ps.heightInches = 4;
  ASSERT_EQ(ps.Open(path), 1);
  ASSERT_EQ(ps.InitBuffer(), 1);
  ps.SetPage();
  ps.WriteBoundingBox();
  ps.WriteHeader();
  ps.WriteOrientation();
  ps.WriteScale();
  {
    // 720 units per inch matches the resolution of the PostScript kind, so widths measured here
    // fit the coordinates written to the file.
    canvas::RecordingCanvas measure(720);  // text is measured off the page
    GraphDC dc;
    dc.SetKind(GraphDC::kPostScript);
    dc.AttachDC(&measure, true);
    dc.SetColorMode(1);
    dc.SetPostScript(&ps);
    DrawGraphScene(dc, 72);
    dc.SetPostScript(nullptr);
  }
  // The trailer also closes the file, so it has to come before the file is read back.
  ps.WriteTrailer();
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  canvas::golden::ExpectMatchesGolden(TABRIX_GRAPH_TEST_DATA, "graph_scene.eps", ss.str());

  std::string out;
  // The nullpage device interprets the page without producing an image, and -q silences the
  // banner, so whatever is left in out is an error message.
  EXPECT_EQ(RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'", &out), 0) << out;
  EXPECT_EQ(out, "");
  fs::remove_all(dir);
}

// The same scene through the cairo canvas into a PNG: read back and checked for its size.
TEST(GraphDCPostScript, SameSceneAsBitmap) {
  const fs::path dir = fs::temp_directory_path() / ("tabrix_graph_png_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "scene.png").string();
  auto canvas = canvas::CairoCanvas::CreateFile(canvas::SurfaceFormat::Png, path, 500, 400, 96);
  ASSERT_TRUE(canvas);
  {
    GraphDC dc;
    dc.SetKind(GraphDC::kPng);
    dc.AttachDC(canvas.get(), true);
    dc.SetColorMode(1);
    DrawGraphScene(dc, 10);
  }
  ASSERT_TRUE(canvas->Finish());
  canvas::Image img;
  ASSERT_TRUE(canvas::CairoCanvas::ReadPng(path, &img));
  EXPECT_EQ(img.width, 500);
  EXPECT_EQ(img.height, 400);
  // Pixel (120, 300) at four bytes each in rows of 500: 12 by 30 scene units, inside the bar at
  // 10..15 by 20..35.
  const std::uint8_t* barPixel = &img.rgba[(300 * 500 + 120) * 4];
  EXPECT_EQ(barPixel[0], 255);  // the red bar
  EXPECT_EQ(barPixel[2], 0);
  if (const char* keep = std::getenv("TABRIX_KEEP_PNG")) fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
  fs::remove_all(dir);
}

// And into a PDF page through the cairo canvas (the device's PDF kind), read by pdfinfo.
TEST(GraphDCPostScript, SameSceneAsPdfPage) {
  const fs::path dir = fs::temp_directory_path() / ("tabrix_graph_pdf_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "scene.pdf").string();
  // 3600 / 720 = 5 inches and 2880 / 720 = 4 inches; at 72 points per inch pdfinfo reports 360 x
  // 288.
  auto canvas = canvas::CairoCanvas::CreateFile(canvas::SurfaceFormat::Pdf, path, 3600, 2880, 720);
  ASSERT_TRUE(canvas);
  {
    GraphDC dc;
    dc.SetKind(GraphDC::kPdf);
    dc.AttachDC(canvas.get(), true);
    dc.SetColorMode(1);
    EXPECT_EQ(dc.LogPixelsX(), 720);
    DrawGraphScene(dc, 72);
  }
  ASSERT_TRUE(canvas->Finish());
  std::string out;
  ASSERT_EQ(RunCommand("pdfinfo '" + path + "'", &out), 0) << out;
  EXPECT_NE(out.find("360 x 288 pts"), std::string::npos) << out;
  fs::remove_all(dir);
}

}  // namespace
