// The drawing device over PDF pages: arcs against the ellipse they follow, text placed and
// measured by the standard fonts' published metrics, clips, saved states and translations seen in
// the rendered page.
#include "output/filters/pdf_canvas.h"

#include <gtest/gtest.h>
#include <cmath>
#include <fstream>

#include "core/errors/error_state.h"
#include "output/filters/tests/read_back.h"
#include "output/filters/tests/scratch_folder.h"

namespace {

class PdfCanvasPages : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // Saves the document; false when poppler is missing.
  bool Save(PDFInfo& pdf, const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(pdf.Save(bytes));
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return have_program("pdftoppm") && have_program("pdftotext");
  }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  ScratchFolder scratch_{"tabrix_pdf_canvas_"};
};

TEST(PdfCanvasArcs, BezierPiecesFollowTheEllipse) {
  struct Case {
    double start, sweep;
  };
  const Case cases[] = {{0, 90}, {30, 200}, {350, -120}, {0, 360}};
  const double cx = 50, cy = 40, rx = 30, ry = 12;
  for (const Case& c : cases) {
    canvas::Path p;
    append_elliptic_arc(p, cx, cy, rx, ry, c.start, c.sweep, true);
    const auto& segs = p.Segments();
    ASSERT_GE(segs.size(), 2u);
    const double pieces = static_cast<double>(segs.size() - 1);
    EXPECT_EQ(pieces, std::ceil(std::fabs(c.sweep) / 90 - 1e-9));
    canvas::PointF from = segs[0].p[0];
    const double t0 = c.start * M_PI / 180;
    EXPECT_NEAR(from.x, cx + rx * std::cos(t0), 1e-9);
    EXPECT_NEAR(from.y, cy - ry * std::sin(t0), 1e-9);
    for (size_t i = 1; i < segs.size(); ++i) {
      const canvas::PointF* q = segs[i].p;
      // The curve's middle against the ellipse at the middle angle: a quarter circle's cubic is
      // off by at most 2.7e-4 of the radius.
      const double mx = (from.x + 3 * q[0].x + 3 * q[1].x + q[2].x) / 8;
      const double my = (from.y + 3 * q[0].y + 3 * q[1].y + q[2].y) / 8;
      const double t = (c.start + c.sweep / pieces * (i - 0.5)) * M_PI / 180;
      EXPECT_NEAR(mx, cx + rx * std::cos(t), rx * 3e-4) << c.start << " " << c.sweep << " " << i;
      EXPECT_NEAR(my, cy - ry * std::sin(t), rx * 3e-4) << c.start << " " << c.sweep << " " << i;
      from = q[2];
    }
  }
}

TEST_F(PdfCanvasPages, TextIsPlacedAndMeasuredWithTheStandardFontMetrics) {
  PDFInfo pdf;
  ASSERT_TRUE(pdf.AddPage(4, 4));
  // One inch in from the left and top; 720 units per inch, so a 100-unit font is 10 points.
  PdfCanvas c(pdf, 72, 72, 720);
  canvas::Font font;
  font.family = "Arial";
  font.size = 100;
  c.SetFont(font);
  // Helvetica widths of the published metrics: H 722, e 556, l 222, l 222, o 556 per 1000 em.
  EXPECT_NEAR(c.MeasureText("Hello").width, 227.8, 1e-6);
  EXPECT_NEAR(c.Metrics().ascent, 71.8, 1e-6);
  c.Text(100, 200, "Hello", 0);
  if (!Save(pdf, "text.pdf")) GTEST_SKIP() << "poppler-utils is not installed";
  int status = 0;
  const std::string box = command_output("pdftotext -bbox " + Path("text.pdf") + " -", status);
  const size_t word = box.find("<word");
  ASSERT_NE(word, std::string::npos) << box;
  const auto attr = [&](const char* name) { return std::stod(box.substr(box.find(name, word) + std::strlen(name) + 2)); };
  EXPECT_NEAR(attr("xMin"), 82, 0.05);
  EXPECT_NEAR(attr("xMax"), 82 + 22.78, 0.05);
  EXPECT_NEAR(attr("yMin"), 92, 1.0);  // the reader's glyph box uses its own ascent
  EXPECT_NE(box.find(">Hello<"), std::string::npos);
}

TEST_F(PdfCanvasPages, ClipsSavedStatesAndTranslations) {
  PDFInfo pdf;
  ASSERT_TRUE(pdf.AddPage(2, 2));
  PdfCanvas c(pdf, 0, 0, 100);  // 100 units per inch over the whole page
  const canvas::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 160, 0, 255};
  // A clip inside a saved state is gone after the restore.
  c.Save();
  c.ClipRectangle(0, 0, 10, 10);
  c.Restore();
  c.ClipRectangle(0, 0, 100, 200);
  c.FillRectangle(0, 0, 200, 200, red);  // only the left half
  c.ResetClip();
  c.Translate(150, 150);
  c.FillRectangle(0, 0, 50, 50, blue);  // the bottom right corner
  c.Translate(-150, -150);
  c.Rotate(90);  // counter-clockwise on the screen: x runs upwards
  c.FillRectangle(-200, 100, 40, 40, green);  // lands at x 100..140, y 160..200
  if (!Save(pdf, "clip.pdf")) GTEST_SKIP() << "poppler-utils is not installed";
  int status = 0;
  command_output("pdftoppm -r 100 -singlefile " + Path("clip.pdf") + " " + Path("clip"), status);
  const std::string ppm = read_file(Path("clip.ppm"));
  ASSERT_EQ(ppm.substr(0, 2), "P6");
  const size_t pixels = ppm.size() - 200 * 200 * 3;
  const auto at = [&](int x, int y) {
    const size_t i = pixels + (static_cast<size_t>(y) * 200 + x) * 3;
    return canvas::Color{static_cast<std::uint8_t>(ppm[i]), static_cast<std::uint8_t>(ppm[i + 1]),
                         static_cast<std::uint8_t>(ppm[i + 2]), 255};
  };
  EXPECT_EQ(at(50, 50), red);
  EXPECT_EQ(at(5, 5), red);
  EXPECT_EQ(at(150, 50), (canvas::Color{255, 255, 255, 255}));
  EXPECT_EQ(at(175, 175), blue);
  EXPECT_EQ(at(120, 180), green);
  EXPECT_EQ(at(120, 140), (canvas::Color{255, 255, 255, 255}));
}

}  // namespace
