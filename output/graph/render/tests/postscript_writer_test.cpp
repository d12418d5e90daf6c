/*
 * Checks the PostScript writer by the exact text it leaves in a file. The fixture gives each test
 * its own folder, writes the page set-up in the order the format needs, and reads the file back
 * once the trailer has closed it. Body then cuts away set-up and trailer, so drawing tests compare
 * just the commands they caused. Drawing coordinates are tenths of a point, measured from the top
 * of the page.
 */
#include "output/graph/render/postscript_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output/graph/render/graph_pen.h"

namespace {

namespace fs = std::filesystem;

class PostScriptWriterTest : public ::testing::Test {
 protected:
  // Process id and test name together keep tests that run at the same time out of each other's
  // folders.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tabrix_ps_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    path_ = (dir_ / "out.eps").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Opens the writer with the page set-up of an EPS export.
  void Begin(double w = 5, double h = 4, bool landscape = false) {
    // The page size and orientation have to be in place before SetPage, which works out the page
    // from them.
    ps_.widthInches = w;
    ps_.heightInches = h;
    ps_.landscape = landscape;
    ASSERT_EQ(ps_.Open(path_), 1);
    ASSERT_EQ(ps_.InitBuffer(), 1);
    ps_.SetPage();
    if (ps_.withBoundingBox) ps_.WriteBoundingBox();
    ps_.WriteHeader();
    ps_.WriteOrientation();
    ps_.WriteScale();
  }
  std::string End() {
    // The trailer flushes the buffer and closes the file; reading earlier would miss text still
    // held in memory.
    ps_.WriteTrailer();
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Only the drawing part: between the scale lines and the trailer.
  static std::string Body(const std::string& file) {
    // 15 is the length of the marker searched for, its two line ends included.
    const size_t from = file.find("0.1 0.1 scale\n\n") + 15;
    return file.substr(from, file.find("end\ncounttomark") - from);
  }

  fs::path dir_;
  std::string path_;
  PostScriptWriter ps_;
};

// Whole reals keep a bare trailing point, others carry up to ten significant digits. Colour
// components use another form: no point on whole numbers, and twelve digits of a single-precision
// quotient.
TEST(PostScriptNumbers, RealAndColourForms) {
  EXPECT_EQ(PostScriptWriter::RealText(792), "792.");
  EXPECT_EQ(PostScriptWriter::RealText(0.1), "0.1");
  EXPECT_EQ(PostScriptWriter::RealText(-90), "-90.");
  EXPECT_EQ(PostScriptWriter::RealText(1.0 / 3), "0.3333333333");
  EXPECT_EQ(PostScriptWriter::ColourCommand(0x0000FF), "1 0 0 setrgbcolor\n");
  // 128/255 in single precision is 0.501960813999176...
  EXPECT_EQ(PostScriptWriter::ColourCommand(0x808080),
            "0.501960813999 0.501960813999 0.501960813999 setrgbcolor\n");
}

// 5 x 4 inches are 360 x 288 points, placed at the top of a page 792 high, so the lower edge is
// 792 - 288 = 504. The matrix turns y into 792 - y, which makes y grow downwards, and the scale of
// 0.1 gives 720 units per inch.
TEST_F(PostScriptWriterTest, PortraitFileLayout) {
  Begin(5, 4);
  const std::string f = End();
  EXPECT_EQ(f,
            "%!PS-Adobe-3.0 EPSF-3.0\n"
            "%%BoundingBox: 0 504 360 792\n"
            "%%HiResBoundingBox: 0. 504. 360. 792.\n"
            "%%Pages: 1\n%%Creator: Tabrix 14.0\n%%EndComments\n%%EndProlog\n%%Page: 1 1\nmark\n50 dict begin\n"
            "[1 0 0 -1 0 792.] concat\n"
            "1 1 scale\n0.1 0.1 scale\n\n"
            "end\ncounttomark\n{pop} repeat\n%%EOF\n");
  EXPECT_FALSE(ps_.IsOpen());
}

// Width and height change places in the bounding box, which now starts at the origin. The order of
// the operators matters: the translation acts along axes already rotated, and the flip comes last.
TEST_F(PostScriptWriterTest, LandscapeRotatesAndTranslates) {
  Begin(5, 4, true);
  const std::string f = End();
  EXPECT_NE(f.find("%%BoundingBox: 0 0 288 360\n"), std::string::npos) << f;
  EXPECT_NE(f.find("50 dict begin\n90 rotate\n0 -792. translate\n[1 0 0 -1 0 792.] concat\n"), std::string::npos);
}

// The page is flipped, which would mirror the letters, so the text flips it back inside gsave and
// grestore. 7920 is 792 points in tenths; subtracting the font height and the y of 200 gives the
// baseline. Parentheses and backslashes are escaped because they delimit or alter a PostScript
// string.
TEST_F(PostScriptWriterTest, TextIsEscapedAndPlacedBelowTheFontHeight) {
  Begin();
  ps_.TextOut(100, 200, "f(x) \\ y");
  const std::string body = Body(End());
  EXPECT_EQ(body,
            "\ngsave\n[1 0 0 -1 0 7920.] concat\n0. 0. 0. setrgbcolor\n"
            "/ty {7920. FontHeight sub 200 sub} def\n100 ty moveto\n(f\\(x\\) \\\\ y) show\ngrestore\n\n");
}

// The spaces drop out of the face name, weight 700 and italic form the suffix, and the height -90
// becomes size 90. Escapement 900 turns into 90 degrees, with x moved right by the font height
// before the rotation.
TEST_F(PostScriptWriterTest, FontNamesWeightItalicAndRotation) {
  Begin();
  GraphFontDescription d;
  d.faceName = "Times New Roman";
  d.weight = 700;
  d.italic = true;
  d.height = -90;
  d.escapement = 900;
  ps_.SetFont(d);
  ps_.TextOut(10, 20, "up");
  const std::string body = Body(End());
  EXPECT_NE(body.find("/TimesNewRoman-BoldItalic 90. selectfont\n"), std::string::npos) << body;
  EXPECT_NE(body.find("/TransX {FontHeight 1 mul 10 add} def\n"), std::string::npos) << body;
  EXPECT_NE(body.find("90 rotate\n0 0 moveto\n(up) show\n"), std::string::npos) << body;
}

TEST_F(PostScriptWriterTest, HollowBrushAndNullPenWriteNoFillOrStroke) {
  Begin();
  ps_.SetNoFill();
  GraphPen none;
  none.style = kPenNull;
  // The pen is filled in by hand without Create, so the flag has to be set along with the style.
  none.isNull = true;
  ps_.SetPen(none);
  const DevicePoint tri[] = {{0, 0}, {10, 0}, {5, 5}};
  ps_.Rectangle(0, 0, 10, 10);
  ps_.Ellipse(0, 0, 10, 10);
  ps_.Pie(5, 10, 10, 0, 1);
  ps_.Polygon(tri, 3);
  const std::string body = Body(End());
  EXPECT_EQ(body.find(" fill\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("stroke"), std::string::npos) << body;
  EXPECT_EQ(body.find("RectforFill"), std::string::npos) << body;
}

TEST_F(PostScriptWriterTest, EllipseProcedureIsDefinedOncePerFile) {
  Begin();
  ps_.EllipsePath(0, 0, 100, 50);
  ps_.EllipsePath(10, 10, 60, 40);
  const std::string body = Body(End());
  // The first and last match coincide only when there is no second definition; the next check
  // shows that the procedure is also called.
  EXPECT_EQ(body.find("/ellipse2path {"), body.rfind("/ellipse2path {"));
  EXPECT_NE(body.find("10 10 60 40 ellipse2path\n"), std::string::npos);
}

TEST_F(PostScriptWriterTest, LineWithNullPenStillMoves) {
  Begin();
  GraphPen none;
  none.isNull = true;
  EXPECT_EQ(ps_.SetPen(none), 1);
  ps_.LineTo(30, 40);
  // The null pen writes nothing itself, and the line becomes a bare move, so that a following line
  // would start from the right point.
  EXPECT_EQ(Body(End()), "30 40 moveto\n");
}

// stroke uses up the path and with it the current point, hence the moveto to the line's end after
// each stroke. Square caps are 2 and flat caps 0 in setlinecap, and 0xFF0000 is blue because red
// is the low byte.
TEST_F(PostScriptWriterTest, PenCapsAndWidths) {
  Begin();
  GraphPen p;
  p.colour = 0xFF0000;
  p.width = 3;
  p.style = kPenCapSquare;
  ps_.SetPen(p);
  ps_.LineTo(1, 2);
  p.style = kPenCapFlat;
  ps_.SetPen(p);
  ps_.LineTo(3, 4);
  EXPECT_EQ(Body(End()),
            "0 0 1 setrgbcolor\n3 setlinewidth\n2 setlinecap\n1 2 lineto stroke\n1 2 moveto\n"
            "0 0 1 setrgbcolor\n3 setlinewidth\n0 setlinecap\n3 4 lineto stroke\n3 4 moveto\n");
}

// A dashed pen writes its dashes (flat caps: the pattern as it is); a solid pen after it resets
// them; a polyline is one stroke, so that the pattern runs on through its corners.
TEST_F(PostScriptWriterTest, DashedPensAndPolylines) {
  Begin();
  GraphPen p;
  p.width = 2;
  // The dash pattern of 6 and 2 pen widths becomes 12 and 4 at width 2.
  p.style = kPenDash | kPenCapFlat;
  ps_.SetPen(p);
  ps_.StrokePolyline({{0, 0}, {10, 0}, {10, 10}});
  p.style = kPenSolid;
  ps_.SetPen(p);
  ps_.LineTo(5, 5);
  // The solid pen writes an empty dash array only because a dashed pen came before it; without
  // one, no setdash appears at all.
  EXPECT_EQ(Body(End()),
            "0 0 0 setrgbcolor\n2 setlinewidth\n0 setlinecap\n[12. 4.] 0 setdash\n"
            "0 0 moveto\n10 0 lineto\n10 10 lineto\nstroke\n10 10 moveto\n"
            "0 0 0 setrgbcolor\n2 setlinewidth\n1 setlinecap\n[] 0 setdash\n5 5 lineto stroke\n5 5 moveto\n");
}

// What is already buffered must go out before the long piece, or the parts would change places in
// the file.
TEST_F(PostScriptWriterTest, PiecesLongerThanTheBufferAreWrittenWhole) {
  Begin();
  const std::string big(2500, 'x');
  ps_.Write("before\n");
  ps_.Write(big);
  ps_.Write("after\n");
  EXPECT_EQ(Body(End()), "before\n" + big + "after\n");
}

// Each step refuses with 0 when the one before it is missing: no write without an open file, no
// file in a folder that does not exist, and no buffer after a failed open.
TEST_F(PostScriptWriterTest, NothingIsWrittenWithoutFileOrBuffer) {
  PostScriptWriter w;
  EXPECT_EQ(w.Write("x"), 0);
  EXPECT_EQ(w.Open((dir_ / "no-such-folder" / "x.eps").string()), 0);
  EXPECT_EQ(w.InitBuffer(), 0);
}

TEST_F(PostScriptWriterTest, HatchedFillDefinesItsPattern) {
  Begin();
  ps_.SetFill(0x00FF00, 5);
  ps_.Rectangle(0, 0, 100, 100);
  const std::string body = Body(End());
  // The fill colour goes to the hatch lines: both diagonals of a 50 by 50 tile, drawn in green.
  EXPECT_NE(body.find("/PaintProc{gsave\n0 1 0 setrgbcolor\n0.5 setlinewidth\n1 setlinecap\n"
                      "0 0 moveto\n50 50 lineto stroke\n0 50 moveto\n50 0 lineto stroke\ngrestore\n"),
            std::string::npos)
      << body;
  // The pattern is set inside gsave and grestore, so it does not stay in force for later fills or
  // strokes.
  EXPECT_NE(body.find("gsave\nHatch setpattern\nRectforFill\ngrestore\n\n"), std::string::npos) << body;
}

}  // namespace
