/*
 * The tests draw on cairo canvases and check the results with readers suited to each format:
 * decoded pixels for PNG, libxml2 for SVG, and the pdfinfo and gs commands for PDF and PostScript,
 * which must be installed. DrawScene supplies one picture for the file tests and for the
 * comparison between threads. The fixture's Write creates, draws and finishes a file in a folder
 * that exists only for the test. The remaining tests mostly use small in-memory images, reading
 * pixels by offset or comparing text measurements.
 */
#include "platform/canvas/cairo_canvas.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace canvas {
namespace {

namespace fs = std::filesystem;

// Output of a shell command and its exit status; the command names only files made here.
int RunCommand(const std::string& command, std::string* output) {
  output->clear();
  // Error output is merged in, so a failing test can print the tool's own message.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output->append(buf, n);
  // This is a wait status, not the plain exit code, so callers should only compare it with 0.
  return pclose(p);
}

// 200 x 100 units: a red box at the top left, a blue line, a hatched square, a gradient and text.
void DrawScene(Canvas& c) {
  // The white background matters to the PNG test: on untouched transparent pixels the red channel
  // is 0, and they would count as dark text.
  c.FillRectangle(0, 0, 200, 100, Color::FromRgb(0xFFFFFF));
  // FromRgb takes red from the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  c.FillRectangle(10, 10, 30, 20, Color::FromRgb(0x0000FF));
  c.SetPen(Pen::Solid(Color::FromRgb(0xFF0000), 3));
  c.Line(0, 90, 200, 90);
  Brush hatched = Brush::Solid(Color::FromRgb(0xFFFFFF));
  hatched.hatch = Hatch::DiagonalCross;
  c.SetBrush(hatched);
  c.SetPen(Pen::Solid(Color::FromRgb(0), 1));
  c.Rectangle(150, 10, 40, 40);
  const GradientStop stops[] = {{0, Color::FromRgb(0x00FF00)}, {1, Color::FromRgb(0x004000)}};
  c.LinearGradient(60, 10, 20, 60, {60, 10}, {60, 70}, stops);
  Pen dashed = Pen::Solid(Color::FromRgb(0x008000), 2);
  dashed.dashes = {6, 3};
  c.SetPen(dashed);
  // Without a brush the ellipse is only outlined, with the dashed pen.
  c.SetBrush(Brush::Null());
  c.Ellipse(90, 10, 50, 30);
  Font f;
  f.family = "Arial";
  f.size = 14;
  c.SetFont(f);
  c.SetTextColor(Color::FromRgb(0));
  c.Text(10, 50, "Tabrix f(x)", 0);
  c.Text(140, 95, "up", 90);
}

class CairoCanvasFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("tabrix_canvas_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::string Write(SurfaceFormat format, const char* name) {
    const std::string path = Path(name);
    auto c = CairoCanvas::CreateFile(format, path, 200, 100, 96);
    EXPECT_TRUE(c);
    // The ASSERT macros work only in functions returning void, so a missing canvas is reported by
    // EXPECT and left by hand.
    if (!c) return path;
    DrawScene(*c);
    EXPECT_TRUE(c->Finish());
    return path;
  }

  fs::path dir_;
};

TEST_F(CairoCanvasFiles, PngReadsBackWithItsSizeAndColours) {
  const std::string path = Write(SurfaceFormat::Png, "scene.png");
  Image img;
  ASSERT_TRUE(CairoCanvas::ReadPng(path, &img));
  EXPECT_EQ(img.width, 200);
  EXPECT_EQ(img.height, 100);
  // Four bytes per pixel, row by row from the top: (20, 20) starts at (20 × 200 + 20) × 4 = 16080.
  auto px = [&](int x, int y) { return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4]; };
  EXPECT_EQ(px(20, 20)[0], 255);  // red box
  EXPECT_EQ(px(20, 20)[1], 0);
  // A width of 3 around y = 90 covers 88.5 to 91.5, so row 90 is fully painted and its colour is
  // not blended.
  EXPECT_EQ(px(100, 90)[2], 255);  // blue line
  EXPECT_EQ(px(100, 90)[0], 0);
  // Green falls from 255 to 64 between y = 10 and 70, so these rows should show about 237 and 78.
  EXPECT_GT(px(65, 15)[1], px(65, 65)[1]);  // gradient darkens downwards
  int dark = 0;                             // the text leaves dark pixels in its box
  for (int y = 50; y < 66; ++y)
    for (int x = 10; x < 100; ++x) dark += px(x, y)[0] < 100;
  EXPECT_GT(dark, 40);
}

TEST_F(CairoCanvasFiles, SvgParsesAsAnSvgDocumentOfThePageSize) {
  const std::string path = Write(SurfaceFormat::Svg, "scene.svg");
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  xmlNodePtr root = xmlDocGetRootElement(doc);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "svg");
  xmlChar* width = xmlGetProp(root, BAD_CAST "width");
  ASSERT_NE(width, nullptr);
  // Only the number's first three characters are compared, so a unit or decimals after it do not
  // matter.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(width)).substr(0, 3), "150");  // 200 px at 96 dpi
  // xmlGetProp returns a copy that the caller has to free.
  xmlFree(width);
  xmlFreeDoc(doc);
}

TEST_F(CairoCanvasFiles, PdfIsReadByPdfinfo) {
  const std::string path = Write(SurfaceFormat::Pdf, "scene.pdf");
  std::string out;
  ASSERT_EQ(RunCommand("pdfinfo '" + path + "'", &out), 0) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Pages: +1\n"))) << out;
  // At 96 units per inch and 72 points per inch, 200 × 100 units make 150 × 75 points.
  EXPECT_NE(out.find("150 x 75 pts"), std::string::npos) << out;
}

TEST_F(CairoCanvasFiles, PostScriptIsRenderedByGhostscript) {
  const std::string path = Write(SurfaceFormat::PostScript, "scene.eps");
  std::string out;
  // The nullpage device draws nothing and -q silences the banner, so whatever is still printed is
  // a complaint about the file.
  EXPECT_EQ(RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'", &out), 0) << out;
  EXPECT_EQ(out, "");
}

TEST_F(CairoCanvasFiles, AnUnwritablePathGivesNoCanvas) {
  const std::string bad = Path("missing-folder/x");
  for (SurfaceFormat f : {SurfaceFormat::Png, SurfaceFormat::Svg, SurfaceFormat::PostScript, SurfaceFormat::Pdf})
    EXPECT_EQ(CairoCanvas::CreateFile(f, bad, 10, 10, 96), nullptr);
  // The folder exists here, so it is the zero width that must be refused.
  EXPECT_EQ(CairoCanvas::CreateFile(SurfaceFormat::Pdf, Path("zero.pdf"), 0, 10, 96), nullptr);
  Image img;
  EXPECT_FALSE(CairoCanvas::ReadPng(bad, &img));
}

TEST(CairoCanvasText, MetricsScaleWithTheSizeAndFamiliesDiffer) {
  auto c = CairoCanvas::CreateImage(10, 10);
  ASSERT_TRUE(c);
  Font f;
  f.family = "Arial";
  f.size = 20;
  c->SetFont(f);
  const FontMetrics m = c->Metrics();
  // The bounds are wide, 0.7 to 1.1 of the size, because the face used for Arial depends on the
  // installed fonts.
  EXPECT_GT(m.ascent, 14);
  EXPECT_LT(m.ascent, 22);
  EXPECT_GT(m.descent, 2);
  EXPECT_GT(m.averageCharWidth, 5);
  const double w20 = c->MeasureText("Tabrix graph").width;
  EXPECT_LT(c->MeasureText("iiii").width, c->MeasureText("MMMM").width);
  EXPECT_EQ(c->MeasureText("").width, 0);
  f.size = 40;
  c->SetFont(f);
  // Hinting can round advances differently at each size, so exact doubling is not required.
  EXPECT_NEAR(c->MeasureText("Tabrix graph").width, 2 * w20, 0.05 * w20);
  f.family = "Courier New";  // a fixed-pitch face
  c->SetFont(f);
  EXPECT_NEAR(c->MeasureText("iiii").width, c->MeasureText("MMMM").width, 0.01);
}

// A file surface scales its user units; the metrics must be in those same units, as text
// extents are, or layouts measured there come out ten times too tall.
TEST(CairoCanvasText, FileSurfacesMeasureLikeImages) {
  Font f;
  f.family = "Arial";
  f.size = 20;
  auto image = CairoCanvas::CreateImage(10, 10);
  ASSERT_TRUE(image);
  image->SetFont(f);
  const FontMetrics want = image->Metrics();
  const double wantWidth = image->MeasureText("Tabrix").width;
  const std::string path = ::testing::TempDir() + "/metrics.pdf";
  // 720 units at 720 per inch make a page of one inch, where a unit is a tenth of a point.
  auto pdf = CairoCanvas::CreateFile(SurfaceFormat::Pdf, path, 720, 720, 720);
  ASSERT_TRUE(pdf);
  pdf->SetFont(f);
  const FontMetrics got = pdf->Metrics();
  EXPECT_NEAR(got.ascent + got.descent, want.ascent + want.descent, 0.1 * (want.ascent + want.descent));
  EXPECT_NEAR(got.averageCharWidth, want.averageCharWidth, 0.1 * want.averageCharWidth);
  EXPECT_NEAR(pdf->MeasureText("Tabrix").width, wantWidth, 0.1 * wantWidth);
}

TEST(CairoCanvasImage, ClipLimitsDrawingAndResetClipEndsIt) {
  auto c = CairoCanvas::CreateImage(20, 20);
  ASSERT_TRUE(c);
  c->ClipRectangle(0, 0, 10, 20);
  c->FillRectangle(0, 0, 20, 20, Color::FromRgb(0x0000FF));
  Image img = c->ToImage();
  EXPECT_EQ(img.rgba[(5 * 20 + 5) * 4 + 3], 255);
  // Column 15 lies right of the clip, which ends at 10, so its alpha is still 0 from the empty
  // image.
  EXPECT_EQ(img.rgba[(5 * 20 + 15) * 4 + 3], 0);
  c->ResetClip();
  c->FillRectangle(0, 0, 20, 20, Color::FromRgb(0x00FF00));
  img = c->ToImage();
  EXPECT_EQ(img.rgba[(5 * 20 + 15) * 4 + 1], 255);
}

TEST(CairoCanvasImage, ImagesAreDrawnScaled) {
  Image src;
  src.width = src.height = 2;
  // The rows run from the top: red and green, then blue and white.
  src.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto c = CairoCanvas::CreateImage(20, 20);
  ASSERT_TRUE(c);
  c->DrawImage(0, 0, 20, 20, src);
  const Image img = c->ToImage();
  auto px = [&](int x, int y) { return &img.rgba[(static_cast<size_t>(y) * 20 + x) * 4]; };
  // The samples lie near the corners, away from the middle, where scaling may mix neighbouring
  // colours.
  EXPECT_EQ(px(2, 2)[0], 255);   // top left red
  EXPECT_EQ(px(17, 2)[1], 255);  // top right green
  EXPECT_EQ(px(2, 17)[2], 255);  // bottom left blue
}

TEST(CairoCanvasImage, WorkersDrawTheSameImageOnTheirOwnCanvases) {
  Image results[3];
  std::thread workers[3];
  for (int i = 0; i < 3; ++i) {
    // Each thread captures its own i and writes only results[i], so no lock is needed; the results
    // are read after every thread has joined.
    workers[i] = std::thread([&results, i] {
      auto c = CairoCanvas::CreateImage(200, 100);
      DrawScene(*c);
      results[i] = c->ToImage();
    });
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(results[0].rgba, results[1].rgba);
  EXPECT_EQ(results[0].rgba, results[2].rgba);
}

TEST(CairoCanvasImage, UnbalancedRestoreIsHarmless) {
  auto c = CairoCanvas::CreateImage(4, 4);
  // No Save came before this, and the fill after it must still reach the image.
  c->Restore();
  c->FillRectangle(0, 0, 4, 4, Color::FromRgb(0xFF0000));
  // Byte 2 is blue, the colour that 0xFF0000 stands for in FromRgb.
  EXPECT_EQ(c->ToImage().rgba[2], 255);
}

}  // namespace
}  // namespace canvas
