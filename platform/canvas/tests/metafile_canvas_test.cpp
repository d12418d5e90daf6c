/*
 * Checks metafile output at several levels. One fixed scene is drawn in both formats, turned into
 * text by the dump reader and compared with golden files; the same scene is also handed to
 * external converters where these are installed. Other tests read single fields at fixed byte
 * offsets, where sizes, text advances and point counts must come out exactly. A change to the
 * scene therefore changes both golden files and may affect the texts the converter test looks for.
 */
#include "platform/canvas/metafile_canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/canvas/tests/golden.h"
#include "platform/canvas/tests/metafile_dump.h"
#include "platform/canvas/tests/svg_texts.h"
#include "platform/canvas/wmf_records.h"

namespace canvas {
namespace {

namespace fs = std::filesystem;

// A scene that uses every kind of record: shared and replaced objects, boxes, arcs, paths,
// hatches, clipping that widens again, rotated and non-ASCII text, and an image.
void DrawScene(Canvas& c) {
  c.SetPen(Pen::Solid(Color{200, 0, 0, 255}, 2));
  c.Line(10, 10, 190, 10);
  c.Line(10, 20, 190, 20);  // the same pen again: no new object
  c.SetBrush(Brush::Solid(Color{0, 0, 255, 255}));
  c.Rectangle(10, 30, 50, 40);
  c.Ellipse(70, 30, 50, 40);
  c.Pie(160, 50, 20, 20, 0, 90);
  c.Arc(160, 50, 25, 25, 90, -180);
  Pen dashed = Pen::Solid(Color{0, 128, 0, 255}, 1);
  dashed.dashes = {4, 2};
  dashed.cap = LineCap::Flat;
  c.SetPen(dashed);
  // The five corners are joined so that the edges cross, which makes the fill rule matter: with
  // even-odd the middle of the star stays unfilled.
  const PointF star[] = {{20, 90}, {40, 130}, {0, 105}, {40, 105}, {0, 130}};
  c.Polygon(star, FillRule::EvenOdd);
  Brush hatch = Brush::Solid(Color{255, 255, 0, 255});
  hatch.hatch = Hatch::Cross;
  c.SetBrush(hatch);
  c.Rectangle(50, 90, 30, 30);
  Path p;
  p.MoveTo(100, 90);
  p.CurveTo(120, 80, 140, 100, 150, 120);
  p.LineTo(100, 120);
  p.Close();
  c.SetBrush(Brush::Null());
  c.DrawPath(p, FillRule::Winding);
  c.Save();
  c.ClipRectangle(0, 0, 100, 100);
  c.ClipRectangle(10, 10, 50, 50);
  // Starts above and to the left of the inner clip, so the clip has something to cut off.
  c.FillRectangle(0, 0, 70, 80, Color{240, 240, 240, 255});
  c.Restore();  // lifts both clips
  c.ResetClip();
  Font f;
  f.size = 12;
  f.bold = true;
  c.SetFont(f);
  c.SetTextColor(Color{0, 0, 0, 255});
  c.Text(10, 140, "Axis Ä€", 0);
  c.Save();
  c.Translate(190, 190);
  c.Rotate(90);
  c.Text(0, 0, "Up", 0);
  c.Rectangle(0, 0, 10, 5);  // no longer a box on the device: a polygon
  c.Restore();
  Image img;
  img.width = 2;
  img.height = 1;
  // One opaque red pixel and one blue pixel with alpha 0, so the image record also shows what
  // becomes of transparency.
  img.rgba = {255, 0, 0, 255, 0, 0, 255, 0};
  c.DrawImage(150, 150, 20, 10, img);
}

// Finish hands out the file's bytes once, so each call here builds a fresh canvas.
std::string Drawn(MetafileFormat format) {
  MetafileCanvas c(format, 200, 200, 96);
  DrawScene(c);
  return c.Finish();
}

TEST(MetafileCanvas, EnhancedMetafileRecordsMatchGolden) {
  golden::ExpectMatchesGolden(TABRIX_CANVAS_TEST_DATA, "metafile_scene_emf.txt", metafile_dump::Emf(Drawn(MetafileFormat::Emf)));
}

TEST(MetafileCanvas, WindowsMetafileRecordsMatchGolden) {
  golden::ExpectMatchesGolden(TABRIX_CANVAS_TEST_DATA, "metafile_scene_wmf.txt", metafile_dump::Wmf(Drawn(MetafileFormat::Wmf)));
}

TEST(MetafileCanvas, HeaderSizesFollowTheResolution) {
  // 300 × 150 units at 150 per inch: 2 × 1 inches, a frame of 5080 × 2540 hundredths of a mm;
  // the records count tenths of a unit.
  MetafileCanvas c(MetafileFormat::Emf, 300, 150, 150);
  const std::string f = c.Finish();
  // Bounds and frame include their last unit, hence one less than the size: 300 * 10 - 1 = 2999
  // and 5080 - 1 = 5079.
  EXPECT_EQ(metafile_dump::I32(f, 16), 2999);
  EXPECT_EQ(metafile_dump::I32(f, 20), 1499);
  EXPECT_EQ(metafile_dump::I32(f, 32), 5079);
  EXPECT_EQ(metafile_dump::I32(f, 36), 2539);
  // Reference device pixels per millimetre equal the records': 150000 / 2540.
  EXPECT_EQ(metafile_dump::I32(f, 72), 150000);
  EXPECT_EQ(metafile_dump::I32(f, 80), 2540);
  EXPECT_TRUE(c.Finish().empty()) << "finished once";

  MetafileCanvas w(MetafileFormat::Wmf, 300, 150, 150);
  const std::string g = w.Finish();
  // The placeable header holds the plain size in tenths, without the one taken off above, and at
  // offset 14 the units per inch: 150 * 10 = 1500.
  EXPECT_EQ(metafile_dump::I16(g, 10), 3000);
  EXPECT_EQ(metafile_dump::I16(g, 12), 1500);
  EXPECT_EQ(metafile_dump::U16(g, 14), 1500);
}

TEST(MetafileCanvas, TextAdvancesAddUpToTheMeasuredWidth) {
  MetafileCanvas c(MetafileFormat::Emf, 400, 100, 96);
  Font f;
  f.size = 20;
  c.SetFont(f);
  const std::string text = "Wavy 𝛂 text";  // a pair of UTF-16 units in the middle
  c.Text(0, 0, text, 0);
  const std::string bytes = c.Finish();
  // The EMF header takes 108 bytes. From there the loop hops from record to record by their sizes
  // until it meets the text record, type 84, so the canvas must have written one.
  size_t at = 108;
  while (metafile_dump::U32(bytes, at) != 84) at += metafile_dump::U32(bytes, at + 4);
  const std::uint32_t n = metafile_dump::U32(bytes, at + 44), offDx = metafile_dump::U32(bytes, at + 72);
  // Five units for "Wavy ", two for the pair and five for " text"; the pair thus sits at indexes 5
  // and 6.
  ASSERT_EQ(n, 12u);
  long sum = 0;
  for (std::uint32_t i = 0; i < n; ++i) sum += metafile_dump::I32(bytes, at + offDx + 4 * i);
  // Advances are whole tenths of a unit. If each were rounded alone the errors could add up, so
  // the sum is held against the rounded total width.
  EXPECT_EQ(sum, std::lround(c.MeasureText(text).width * 10));
  EXPECT_EQ(metafile_dump::I32(bytes, at + offDx + 4 * 6), 0) << "second unit of the pair";
}

TEST(MetafileCanvas, WesternCodePage) {
  const struct {
    std::u16string in;
    // The literal for the euro case is split in two because a hex escape would otherwise take the
    // following 5 as one more digit.
    std::string out;
  } cases[] = {{u"plain", "plain"}, {u"\u00E9t\u00E9", "\xE9t\xE9"}, {u"\u20AC5", "\x80" "5"},
               {u"\u201Cq\u201D", "\x93q\x94"}, {u"\u4E2D", "?"}, {u"\U0001D6C2x", "?x"}};
  for (const auto& c : cases) EXPECT_EQ(ToWesternCodePage(c.in), c.out);
}

TEST(MetafileCanvas, LongWindowsMetafileLinesSplitAndPolygonsThin) {
  MetafileCanvas c(MetafileFormat::Wmf, 1000, 100, 96);
  std::vector<PointF> pts;
  // A zigzag with x just under 1000, about 10000 in tenths, so no coordinate reaches the 16-bit
  // limit and only the number of points is put to the test.
  for (int i = 0; i < 40000; ++i) pts.push_back({i / 40.0, (i % 2) * 1.0});
  c.Polyline(pts);
  c.Polygon(pts, FillRule::Winding);
  const std::string dump = metafile_dump::Wmf(c.Finish());
  // 40000 points: 32767 in the first line, the rest with the shared point in the second.
  EXPECT_NE(dump.find("POLYLINE n=32767 "), std::string::npos);
  EXPECT_NE(dump.find("POLYLINE n=7234 "), std::string::npos);
  // A polygon cannot be continued in a second record, so it is thinned to the limit instead and
  // still begins at its first point.
  EXPECT_NE(dump.find("POLYGON n=32767 0,0 "), std::string::npos);
}

TEST(MetafileCanvas, UnwritablePathFails) {
  MetafileCanvas c(MetafileFormat::Emf, 10, 10, 96);
  EXPECT_FALSE(c.WriteFile("/nonexistent-dir/x.emf"));
}

// Asks the shell, whose command -v exits with 0 when it finds the program.
bool HaveProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Both files opened by the system's own converters, which must find the scene's texts.
TEST(MetafileCanvas, ConvertersReadTheFiles) {
  const fs::path dir = fs::temp_directory_path() / ("tabrix_metafile_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const struct {
    MetafileFormat format;
    const char* program;
    const char* file;
    std::string command;
    const char* encoding;
  } cases[] = {
      {MetafileFormat::Emf, "emf2svg-conv", "scene.emf", "emf2svg-conv -i scene.emf -o scene.svg", nullptr},
      {MetafileFormat::Wmf, "wmf2svg", "scene.wmf", "wmf2svg -o scene.svg scene.wmf", "ISO-8859-1"},
  };
  bool ran = false;
  for (const auto& c : cases) {
    // A missing converter is passed over; the test counts as skipped only when neither is
    // installed.
    if (!HaveProgram(c.program)) continue;
    ran = true;
    MetafileCanvas canvas(c.format, 200, 200, 96);
    DrawScene(canvas);
    ASSERT_TRUE(canvas.WriteFile((dir / c.file).string()));
    // Both converters write to the same name. Without this, one that produced nothing could pass
    // on the other's output.
    fs::remove(dir / "scene.svg");
    // The commands use bare file names, so the shell first changes into the temporary directory.
    ASSERT_EQ(std::system(("cd " + dir.string() + " && " + c.command + " >/dev/null 2>&1").c_str()), 0) << c.program;
    std::string texts;
    ASSERT_TRUE(SvgTexts((dir / "scene.svg").string(), c.encoding, &texts)) << c.program;
    // The WMF holds the euro sign as byte 0x80, which is a control character in ISO-8859-1, so for
    // that format only the text up to the Ä is looked for.
    EXPECT_NE(texts.find(c.format == MetafileFormat::Emf ? "Axis Ä€" : "Axis Ä"), std::string::npos) << c.program;
    EXPECT_NE(texts.find("Up"), std::string::npos) << c.program;
  }
  fs::remove_all(dir);
  if (!ran) GTEST_SKIP() << "no metafile converter installed";
}

}  // namespace
}  // namespace canvas
