// Graphs and text objects through each output filter: the wrappers as golden text, the pictures
// read back (the RTF's embedded metafile decoded from its hex, companion files by their magic and
// size, PDF pages through poppler).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/errors/error_state.h"
#include "output/filters/companion_image.h"
#include "output/filters/csv_filter.h"
#include "output/filters/filter_settings.h"
#include "output/filters/html_filter.h"
#include "output/filters/latex_filter.h"
#include "output/filters/markdown_filter.h"
#include "output/filters/pdf_filter.h"
#include "output/filters/rtf_filter.h"
#include "output/filters/tests/graph_text_fixtures.h"
#include "output/filters/tests/read_back.h"
#include "output/filters/tests/scratch_folder.h"
#include "output/filters/text_filter.h"
#include "output/graph_commands/graph_export.h"

namespace {

namespace fs = std::filesystem;

// Filters fetch their settings through a plain function pointer, which cannot carry a fixture's
// state, so the values live here and settings_for_test hands out a copy at each call. Tests change
// the fields before they build the filter concerned.
OutputFilterSettings current_settings;
OutputFilterSettings settings_for_test() { return current_settings; }

// Each test starts from default settings and a clear error state; otherwise a font or picture
// folder chosen by one test would carry over into the golden text of the next.
class GraphTextWriters : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    current_settings = OutputFilterSettings{};
    set_output_filter_settings_source(&settings_for_test);
  }
  void TearDown() override {
    set_output_filter_settings_source(nullptr);
    ClearError();
  }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }

  SmallGraphs graphs_;
  LinesText text_{{"first", "\ta\tb", "", "last"}};
  ScratchFolder scratch_{"tabrix_graph_text_"};
  const fs::path& dir_ = scratch_.Folder();
};

TEST_F(GraphTextWriters, TextObjectsInTheCharacterFormats) {
  struct Case {
    const char* name;
    std::unique_ptr<OutputFilter> filter;
    int lineMode;
    bool keepBlank;
    std::string expected;
  };
  // In these cases mode 0 expands tabs to stops of eight columns and mode 1 keeps them: with
  // \ta\tb the a lands at offset 8 and the b at 16, so seven blanks stand between them. With
  // keepBlank false the empty third line vanishes. The strings also fix the line ends, and the
  // Markdown fence left without a final newline.
  Case cases[] = {
      {"text", std::make_unique<TextFilter>(), 0, true, "first\n        a       b\n\nlast\n"},
      {"text without blank lines, tabs kept", std::make_unique<TextFilter>(), 1, false, "first\n\ta\tb\nlast\n"},
      {"csv", std::make_unique<CSVFilter>(), 1, true, "first\r\n\ta\tb\r\n\r\nlast\r\n"},
      {"latex", std::make_unique<TeXFilter>(), 1, true,
       "%%%%%%%%%% TEXT OBJECT %%%%%%%%%%\n\\begin{verbatim}\nfirst\n\ta\tb\n\nlast\n\\end{verbatim}\n"},
      {"markdown", std::make_unique<MDFilter>(), 1, false, "\n```\nfirst\n\ta\tb\nlast\n```"},
      {"rtf", std::make_unique<RTFFilter>(), 0, false,
       "{\\fonttbl{\\f2\\fnil Courier New}}\r\n\r\n{\\par \\f2 \\cf1 \\fs20 first\\line\r\n        a       b\\line\r\n"
       "last\\line\r\n\\pard}\r\n\\line\r\n"},
  };
  for (Case& c : cases) {
    RamSpool spool;
    EXPECT_EQ(c.filter->WriteTextObject(spool, text_, 1.0, c.lineMode, c.keepBlank), 1) << c.name;
    EXPECT_EQ(spool.Contents(), c.expected) << c.name;
  }
}

TEST_F(GraphTextWriters, RtfTextObjectTakesTheEditorFontAtTheScale) {
  current_settings.editorFontFace = "Lucida Console";
  current_settings.editorFontPoints = 9;
  RamSpool spool;
  RTFFilter rtf;
  LinesText digits({"2024 figures"});
  rtf.WriteTextObject(spool, digits, 1.5, 0, true);
  // 9 points x 2 x 1.5 half-points; the blank closes the control word before the digits.
  EXPECT_EQ(spool.Contents(),
            "{\\fonttbl{\\f2\\fnil Lucida Console}}\r\n\r\n{\\par \\f2 \\cf1 \\fs27 2024 figures\\line\r\n\\pard}\r\n\\line\r\n");
}

TEST_F(GraphTextWriters, RtfFileHeaderNamesTheFontsOfTheSettings) {
  current_settings.tableFontFace = "Liberation Sans";
  RamSpool spool;
  RTFFilter rtf;
  rtf.WriteFileHeader(spool);
  // Slot f1 follows tableFontFace. The first colour entry is empty, which makes the first real
  // one, black, the \cf1 that text objects select. The {\rtf1 group stays open, since the
  // document's body follows inside it.
  EXPECT_EQ(spool.Contents(),
            "{\\rtf1\\ansi\\deff0\r\n{\\fonttbl{\\f1\\fnil Liberation Sans}{\\f2\\fnil Courier New}{\\f3\\fnil MS Sans "
            "Serif}{\\f6\\fnil Courier}}\r\n{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
            "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;}");
}

TEST_F(GraphTextWriters, HtmlTextObjectIsAnEscapedSpan) {
  RamSpool spool;
  HtmlFilter html;
  LinesText t({"a<b", "x & y"});
  html.WriteTextObject(spool, t, 1.0, 0, true);
  EXPECT_NE(spool.Contents().find("<span style=\"font-family:'Courier New'\">a&lt;b<br>\nx &amp; y<br>\n</span>\n"),
            std::string::npos)
      << spool.Contents();
}

TEST_F(GraphTextWriters, CharacterFormatsWriteNoGraph) {
  auto graph = graphs_.Line();
  std::unique_ptr<OutputFilter> filters[] = {std::make_unique<TextFilter>(), std::make_unique<CSVFilter>(),
                                             std::make_unique<HtmlFilter>()};
  for (auto& f : filters) {
    RamSpool spool;
    EXPECT_EQ(f->WriteGraph(spool, *graph, 1.0), 0) << f->Extension();
    EXPECT_EQ(spool.Contents(), "") << f->Extension();
  }
}

TEST_F(GraphTextWriters, RtfPictureHeaderSizesAndScaleWords) {
  // 4 x 3 inches: hundredths of a millimetre (2540 per inch) and twips (1440 per inch).
  const std::string sizes = "\\line{\\pict\\emfblip\\picw10160\\pich7620\\picwgoal5760\\pichgoal4320";
  // The percentage runs against the size name: small gives 125 and large 75, while medium and
  // custom both give 100. The picture and goal sizes stay the same throughout.
  EXPECT_EQ(rtf_picture_header(4, 3, kGraphSizeSmall), sizes + "\\picscalex125\\picscaley125\r\n");
  EXPECT_EQ(rtf_picture_header(4, 3, kGraphSizeMedium), sizes + "\\picscalex100\\picscaley100\r\n");
  EXPECT_EQ(rtf_picture_header(4, 3, kGraphSizeLarge), sizes + "\\picscalex75\\picscaley75\r\n");
  EXPECT_EQ(rtf_picture_header(4, 3, kGraphSizeCustom), sizes + "\\picscalex100\\picscaley100\r\n");
  // Fractions are cut, not rounded.
  EXPECT_EQ(rtf_picture_header(1.0007, 0.5, 1),
            "\\line{\\pict\\emfblip\\picw2541\\pich1270\\picwgoal1441\\pichgoal720\\picscalex100\\picscaley100\r\n");
}

// The bytes of the first picture group's hex digits.
std::string rtf_picture_bytes(const std::string& rtf) {
  // \picscaley is the last control word of the header line, so the hex digits begin after the next
  // line end; the + 2 steps over CR LF.
  const size_t start = rtf.find("\\picscaley");
  const size_t hex = rtf.find("\r\n", start) + 2;
  const size_t end = rtf.find('}', hex);
  std::string bytes;
  // Holds the first digit of a pair, or -1 when none is waiting. For 4a it becomes 4, then the
  // byte 4 x 16 + 10 = 74 is added and it returns to -1, so a line end may fall even inside a
  // pair.
  int high = -1;
  for (size_t i = hex; i < end; ++i) {
    const char c = rtf[i];
    if (c == '\r' || c == '\n') continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    // A value outside 0 to 15, such as 16 from the letter g, voids the whole result, and the
    // caller's size check then fails.
    if (v < 0 || v > 15) return {};
    if (high < 0) high = v;
    else bytes += static_cast<char>(high * 16 + v), high = -1;
  }
  return bytes;
}

TEST_F(GraphTextWriters, RtfEmbedsTheGraphAsAnEnhancedMetafile) {
  // Points the temporary folder at the scratch folder, so a metafile left over by the filter would
  // turn up in the directory listing below.
  current_settings.temporaryFolder = dir_.string();
  auto graph = graphs_.Line();
  double w = 0, h = 0;
  graph_export_size(*graph, &w, &h, false);
  const std::string path = Path("graph.rtf");
  {
    DiskSpool spool(path, nullptr);
    RTFFilter rtf;
    rtf.BeginDocument(spool);
    ASSERT_EQ(rtf.WriteGraph(spool, *graph, 1.0), 1) << ErrorMessage().str();
    rtf.EndDocument(spool);
    ASSERT_TRUE(spool.Close());
  }
  const std::string rtf = read_file(path);
  // 19 is the length of {\rtf1\ansi\deff0 with its CR LF, so the picture starts directly after the
  // opening line, with no font table between. Medium is the size expected when the settings are
  // left at their defaults.
  EXPECT_EQ(rtf.find(rtf_picture_header(w, h, kGraphSizeMedium)), 19u) << rtf.substr(0, 200);
  EXPECT_EQ(rtf.substr(rtf.size() - 18), "}\r\n\\line\\line\r\n}\r\n");
  const std::string emf = rtf_picture_bytes(rtf);
  // A metafile header takes at least 88 bytes. The size is asserted before offsets 0 and 40 are
  // examined, and an empty result from the hex reader stops here.
  ASSERT_GT(emf.size(), 88u);
  // The header record (type 1) and the " EMF" signature at offset 40.
  EXPECT_EQ(emf.substr(0, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  // No temporary metafile is left behind.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind("tabrix_rtf_", 0), std::string::npos) << e.path();
  // The checks that need no outside program come first, so a machine without the converter still
  // runs them and skips just the conversion.
  if (!have_program("emf2svg-conv")) GTEST_SKIP() << "emf2svg-conv is not installed";
  std::ofstream(Path("picture.emf"), std::ios::binary) << emf;
  int status = 0;
  const std::string out =
      command_output("emf2svg-conv -i " + Path("picture.emf") + " -o " + Path("picture.svg") + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(read_file(Path("picture.svg")).find("<svg"), std::string::npos);
}

TEST_F(GraphTextWriters, LatexCompanionFilesByType) {
  struct Case {
    int type;
    const char* folder;
    const char* relative;
    std::string magic;
  };
  // Each folder setting is paired with the path the document must use, where backslashes become
  // slashes. A PDF picture is named docpdf.pdf, which keeps it apart from doc.pdf, the file LaTeX
  // would make from doc.tex. The magic catches a picture of the wrong type under the right name.
  const Case cases[] = {
      {kGraphFilePng, "", "doc.png", "\x89PNG"},
      {kGraphFileEps, "pictures/", "pictures/doc.eps", "%!PS-Adobe"},
      {kGraphFilePdf, "pictures\\sub", "pictures/sub/docpdf.pdf", "%PDF"},
      // A folder setting that leaves the document's folder is not followed.
      {kGraphFilePng, "../elsewhere", "doc.png", "\x89PNG"},
      {kGraphFilePng, "/tmp", "doc.png", "\x89PNG"},
  };
  auto graph = graphs_.Line();
  for (const Case& c : cases) {
    current_settings.texGraphFileType = c.type;
    current_settings.texGraphFilePath = c.folder;
    DiskSpool spool(Path("doc.tex"), nullptr);
    TeXFilter tex;
    tex.SetBaseName("doc");
    ASSERT_EQ(tex.WriteGraph(spool, *graph, 1.0), 1) << c.relative << ErrorMessage().str();
    const std::string r = c.relative;
    EXPECT_EQ(spool.Contents(), "%%%%%%%%%% GRAPHICS OBJECT %%%%%%%%%%\n\\begin{figure}[!htbp]\n\\centering\n"
                                "%\\includegraphics[width=.9\\textwidth]{" + r +
                                    "} % uncomment for more control over sizing\n\\includegraphics[]{" + r +
                                    "}\n%\\caption{Add your caption here.}\n%\\label{fig:}\n\\end{figure}\n");
    EXPECT_EQ(read_file(Path(c.relative)).substr(0, c.magic.size()), c.magic) << c.relative;
    spool.Discard();
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "elsewhere" / "doc.png"));
}

TEST_F(GraphTextWriters, LatexSecondGraphGetsItsOwnFileAndSidewaysFigure) {
  auto first = graphs_.Line("G1");
  auto second = graphs_.Line("G2");
  RamSpool spool;  // a memory document puts its pictures in the temporary folder
  current_settings.temporaryFolder = dir_.string();
  TeXFilter tex;
  tex.SetSideways(true);
  // Without a base name the picture is called after the graph, G1. Once set, the base name
  // replaces it: the second graph becomes same.png, and the first, written again, finds that name
  // taken and becomes same_1.png.
  ASSERT_EQ(tex.WriteGraph(spool, *first, 1.0), 1);
  tex.SetBaseName("same");
  ASSERT_EQ(tex.WriteGraph(spool, *second, 1.0), 1);
  ASSERT_EQ(tex.WriteGraph(spool, *first, 1.0), 1);
  const std::string text = spool.Contents();
  EXPECT_NE(text.find("\\includegraphics[]{G1.png}"), std::string::npos);
  EXPECT_NE(text.find("\\includegraphics[]{same.png}"), std::string::npos);
  EXPECT_NE(text.find("\\includegraphics[]{same_1.png}"), std::string::npos);
  EXPECT_NE(text.find("\\begin{sidewaysfigure}[!htbp]"), std::string::npos);
  for (const char* f : {"G1.png", "same.png", "same_1.png"}) EXPECT_TRUE(fs::exists(dir_ / f)) << f;
}

// Width and height of a PNG from its header.
std::pair<int, int> png_size(const std::string& png) {
  // PNG numbers are big-endian: 00 00 01 80 gives 256 + 128 = 384. The casts matter where char is
  // signed, since 0x80 would otherwise turn negative and spoil the result.
  const auto be = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // An 8-byte signature, a 4-byte length and the name IHDR come first, which puts the width at 16
  // and the height at 20. Fewer than 24 bytes yield 0 x 0 instead of a read past the end.
  return png.size() < 24 ? std::pair{0, 0} : std::pair{be(16), be(20)};
}

TEST_F(GraphTextWriters, MarkdownImageLinkAndGraphSizes) {
  auto graph = graphs_.Line();
  // 96 dots per inch times the graph size factor.
  const std::pair<int, double> sizes[] = {{kGraphSizeSmall, 0.75}, {kGraphSizeMedium, 1.0}, {kGraphSizeLarge, 1.25},
                                          {kGraphSizeCustom, 0.5}};
  // The scale passed to WriteGraph is 0.5 in each round, yet small, medium and large are held to
  // 0.75, 1 and 1.25; the custom size alone is held to 0.5. A graph 4 inches wide saved small
  // comes out at 4 x 0.75 x 96 = 288 pixels.
  for (const auto& [size, factor] : sizes) {
    current_settings.graphSize = size;
    current_settings.mdGraphFilePath = "img";
    double w = 0, h = 0;  // the first drawing settles the graph's layout, and with it its size
    graph_export_size(*graph, &w, &h, false);
    DiskSpool spool(Path("notes.md"), nullptr);
    MDFilter md;
    md.SetBaseName("notes");
    ASSERT_EQ(md.WriteGraph(spool, *graph, 0.5), 1) << ErrorMessage().str();
    EXPECT_EQ(spool.Contents(), "![](img/notes.png)\n");
    const auto [pw, ph] = png_size(read_file(Path("img/notes.png")));
    EXPECT_NEAR(pw, w * factor * 96, 1.0) << size;
    EXPECT_NEAR(ph, h * factor * 96, 1.0) << size;
    spool.Discard();
  }
}

TEST_F(GraphTextWriters, MarkdownWritesNoLinkForVectorTypes) {
  auto graph = graphs_.Line();
  current_settings.mdGraphFileType = kGraphFileEps;
  DiskSpool spool(Path("notes.md"), nullptr);
  MDFilter md;
  // A vector type must leave neither text nor picture, with 0 as the result. No base name is set,
  // so a picture would be named after the graph, hence the check for GR.eps.
  EXPECT_EQ(md.WriteGraph(spool, *graph, 1.0), 0);
  EXPECT_EQ(spool.Contents(), "");
  EXPECT_FALSE(fs::exists(Path("GR.eps")));
  spool.Discard();
}

TEST_F(GraphTextWriters, MarkdownFenceOfATextObjectClosesBeforeWhatFollows) {
  RamSpool spool;
  MDFilter md;
  LinesText t({"x"});
  md.WriteTextObject(spool, t, 1.0, 0, true);
  EXPECT_EQ(spool.Contents(), "\n```\nx\n```");  // a document may end here
  // The fence above ends without a newline, and the next write supplies it. Otherwise the a.png
  // link further down would share a line with the closing backticks, which would then no longer
  // close the fence. The b.png link needs no extra newline, as the link before it ends its own
  // line.
  md.WriteTextBlock(spool, "title", true, false);
  md.WriteTextObject(spool, t, 1.0, 0, true);
  md.WriteImageLink(spool, "a.png");
  md.WriteImageLink(spool, "b.png");
  EXPECT_EQ(spool.Contents(), "\n```\nx\n```\n```\ntitle\n```\n\n\n```\nx\n```\n![](a.png)\n![](b.png)\n");
}

TEST_F(GraphTextWriters, PdfGraphIsFittedToThePage) {
  auto graph = graphs_.Line();
  double w = 0, h = 0;
  graph_export_size(*graph, &w, &h, false);
  PDFFilter pdf;
  PdfPageSetup setup;
  setup.width = 4;  // the writable width (3 inches) is below the graph's own width
  setup.height = 11;
  pdf.SetPageSetup(setup);
  // The expected height below assumes shrinking to the width, which a graph of 3 inches or less
  // would not need. A 6 x 4 graph would shrink by 3 / 6 to a height of 2 inches, or 192 units at
  // 96 per inch.
  ASSERT_GT(w, 3.0);
  EXPECT_NEAR(pdf.GraphHeight(*graph, 1.0), h * 3.0 / w * 96, 1.0);
  // A short page fits the height first.
  PDFFilter shortPage;
  setup.width = 20;
  setup.height = 3;
  // Three inches less one inch of margins leaves 2, and this height now sets the scale, while the
  // 19 writable inches of width play no part.
  shortPage.SetPageSetup(setup);
  EXPECT_NEAR(shortPage.GraphHeight(*graph, 1.0), 2.0 * 96, 1.0);

  const std::string path = Path("graph.pdf");
  {
    DiskSpool spool(path, nullptr);
    pdf.BeginDocument(spool);
    ASSERT_EQ(pdf.WriteGraph(spool, *graph, 1.0), 1) << ErrorMessage().str();
    pdf.EndDocument(spool);
    ASSERT_TRUE(spool.Close());
  }
  if (!have_program("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  EXPECT_EQ(pdf_page_count(path), 1);
  int status = 0;
  // A vector drawing: its axis labels and legend are text of the page.
  const std::string text = command_output("pdftotext " + path + " -", status);
  for (const char* label : {"1990", "2008", "Y"}) EXPECT_NE(text.find(label), std::string::npos) << label << text;
  // No rgb image in the list means the graph was not embedded as a colour bitmap. grep -c prints 0
  // but exits with 1 when nothing matches, so the count is compared and the status ignored.
  EXPECT_EQ(command_output("pdfimages -list " + path + " | grep -c rgb", status), "0\n");
  // The page rendered in grey: the drawn graph darkens some pixels.
  command_output("pdftoppm -gray -r 72 -singlefile " + path + " " + Path("page"), status);
  const std::string pgm = read_file(Path("page.pgm"));
  ASSERT_GT(pgm.size(), 100u);
  size_t dark = 0;
  // Starts at 20 to pass the text header, whose characters would count as dark. At 72 dots per
  // inch the 4 x 11 page is 288 x 792, a header of about 15 bytes, so the few pixels also passed
  // over lie in the top margin.
  for (size_t i = 20; i < pgm.size(); ++i) dark += static_cast<unsigned char>(pgm[i]) < 200;
  EXPECT_GT(dark, 100u);
}

TEST_F(GraphTextWriters, PdfTextObjectWrapsAndContinuesOnNewPages) {
  PDFFilter pdf;
  PdfPageSetup setup;
  setup.width = 3;   // two inches of text: about 20 Courier characters at 10 points
  setup.height = 2;  // one inch: 5 lines of 17 device units
  pdf.SetPageSetup(setup);
  std::vector<std::string> lines(9, "short");
  // 33 characters, more than one line holds. The checks below leave the break some room: one piece
  // must end in at least 20 x, and the last must keep at least 5 before END.
  lines[0] = std::string(30, 'x') + "END";
  LinesText text(lines);
  const std::string path = Path("text.pdf");
  {
    DiskSpool spool(path, nullptr);
    pdf.BeginDocument(spool);
    EXPECT_EQ(pdf.WriteTextObject(spool, text, 1.0, 0, true), 1);
    pdf.EndDocument(spool);
    ASSERT_TRUE(spool.Close());
  }
  // 2 pieces of the long line + 8 short lines = 10 lines of 5 per page.
  EXPECT_EQ(pdf.PageCount(), 2);
  if (!have_program("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  EXPECT_EQ(pdf_page_count(path), 2);
  int status = 0;
  const std::string first = command_output("pdftotext -f 1 -l 1 " + path + " -", status);
  EXPECT_NE(first.find(std::string(20, 'x') + "\n"), std::string::npos) << first;
  EXPECT_NE(first.find("xxxxxEND"), std::string::npos) << first;
}

}  // namespace
