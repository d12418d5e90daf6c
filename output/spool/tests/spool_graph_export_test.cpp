// Spools holding graphs and text objects saved in every format: the pictures reach the files
// (embedded, as companion files, or drawn on PDF pages) and the texts are written as lines.
#include <gtest/gtest.h>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/tests/graph_text_fixtures.h"
#include "output/filters/tests/read_back.h"
#include "output/filters/tests/scratch_folder.h"
#include "output/spool/spool_export.h"
#include "output/spool/spool_object.h"

namespace {

namespace fs = std::filesystem;

// The page tests need both programs: pdfinfo for page counts and sizes, pdftotext for the words on
// a single page. Without them those tests are skipped, not failed.
bool have_poppler() { return have_program("pdfinfo") && have_program("pdftotext"); }

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SpoolGraphSave : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  // The object is taken by value, which gives AddMember the variable it needs; one that is refused
  // is deleted on return. A failed ASSERT leaves only this helper, so the test is marked as failed
  // but carries on.
  void Add(SpoolViewObject& s, std::unique_ptr<nobject> o) { ASSERT_TRUE(s.AddMember(o)) << ErrorMessage().str(); }
  // A graph, a text object and a second graph.
  void FillMixed() {
    Add(spool_, graphs_.Line("GR"));
    // The empty middle line checks that each format keeps a blank line inside a text.
    Add(spool_, std::make_unique<LinesText>(std::vector<std::string>{"Notes on the graph", "", "end of notes"}, "NOTES"));
    Add(spool_, graphs_.Line("GR2"));
  }
  // n text objects of the given number of lines each.
  void FillTexts(int n, int lines) {
    // Each text repeats one line, so FillTexts(3, 34) adds T0, T1 and T2 with 34 lines each, 102
    // in all. It appends to whatever the spool already holds.
    for (int i = 0; i < n; ++i)
      Add(spool_, std::make_unique<LinesText>(std::vector<std::string>(lines, "line " + std::to_string(i)),
                                              "T" + std::to_string(i)));
  }

  // Members are destroyed in reverse order, so the spool and the graphs in it go before the object
  // that made them.
  SmallGraphs graphs_;
  SpoolViewObject spool_{"SP"};
  ScratchFolder scratch_{"tabrix_spool_graphs_"};
};

TEST_F(SpoolGraphSave, RtfEmbedsEveryGraphAndTheText) {
  FillMixed();
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=rtf"}, Path("sp.rtf"))) << ErrorMessage().str();
  const std::string rtf = read_file(Path("sp.rtf"));
  // Exactly two pictures are expected, one for each graph; the text object must not add one.
  EXPECT_EQ(count(rtf, "{\\pict\\emfblip"), 2u);
  EXPECT_NE(rtf.find("Notes on the graph\\line\r\n\\line\r\nend of notes\\line\r\n"), std::string::npos);
  EXPECT_EQ(rtf.substr(rtf.size() - 3), "}\r\n");
  // The document's groups balance, so a reader sees one document.
  int depth = 0, lowest = 1;
  for (size_t i = 0; i < rtf.size(); ++i) {
    // A backslash hides the character after it, so escaped braces and escaped backslashes are not
    // taken for group marks.
    if (rtf[i] == '\\') ++i;
    else if (rtf[i] == '{') ++depth;
    else if (rtf[i] == '}') lowest = std::min(lowest, --depth);
  }
  EXPECT_EQ(depth, 0);
  // The final depth alone would miss a brace closed too early: "}{" ends at 0 but passes through
  // -1, which this check catches.
  EXPECT_GE(lowest, 0);
}

TEST_F(SpoolGraphSave, TextAndCsvWriteTheTextObjectAndNothingForGraphs) {
  FillMixed();
  // With neither a T= word nor an extension the spool is saved as text and ".txt" is added to the
  // name.
  ASSERT_TRUE(SpoolSaveAs(spool_, {"title"}, Path("sp"))) << ErrorMessage().str();
  // With "title" each graph still leaves its name in lower case and an empty line, though its
  // picture is dropped. The last three line ends close the file.
  EXPECT_EQ(read_file(Path("sp.txt")),
            "gr\n\nnotes\n\nNotes on the graph\n\nend of notes\n\ngr2\n\n\n\n\n");
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=csv"}, Path("sp.csv"))) << ErrorMessage().str();
  // Without "title" no names are written, so the two graphs leave no trace and the file starts
  // with the text object.
  EXPECT_EQ(read_file(Path("sp.csv")), "Notes on the graph\r\n\r\nend of notes\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SpoolGraphSave, LatexAndMarkdownWriteCompanionPicturesNamedAfterTheDocument) {
  FillMixed();
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=tex"}, Path("report.tex"))) << ErrorMessage().str();
  const std::string tex = read_file(Path("report.tex"));
  // The first picture takes the name of the document and later ones add a number, starting with _1
  // for the second.
  EXPECT_NE(tex.find("\\includegraphics[]{report.png}"), std::string::npos);
  EXPECT_NE(tex.find("\\includegraphics[]{report_1.png}"), std::string::npos);
  EXPECT_NE(tex.find("\\begin{verbatim}\nNotes on the graph\n\nend of notes\n\\end{verbatim}"), std::string::npos);
  EXPECT_NE(tex.find("\\end{document}"), std::string::npos);
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=md"}, Path("notes.md"))) << ErrorMessage().str();
  EXPECT_EQ(read_file(Path("notes.md")),
            "![](notes.png)\n\n```\nNotes on the graph\n\nend of notes\n```\n![](notes_1.png)\n");
  // The first four bytes of the PNG signature show that real pictures were written. The hex escape
  // ends before the P, which is not a hex digit.
  for (const char* f : {"report.png", "report_1.png", "notes.png", "notes_1.png"})
    EXPECT_EQ(read_file(Path(f)).substr(0, 4), "\x89PNG") << f;
  // Saving again replaces the pictures of the earlier save instead of adding more.
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=md"}, Path("notes.md")));
  // If numbering went on past the files already there, the second save would have produced
  // notes_2.png.
  EXPECT_FALSE(fs::exists(Path("notes_2.png")));
}

TEST_F(SpoolGraphSave, PdfPageModes) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  // With 34 lines each, mode=c lets the 102 lines run on, 56 on page one and the rest on page two.
  // With mode=f no two texts share a page, as 68 lines exceed 56, which gives three pages. Three
  // texts of 5 lines fit on one page in both modes, while mode=i still gives each text its own
  // page.
  struct Case {
    int texts, lines;
    const char* mode;
    int pages;
  };
  // A letter page holds 10 inches inside its margins: 56 lines of 17 units; 34 lines are 6 inches.
  const Case cases[] = {
      {3, 34, "mode=c", 2}, {3, 34, "mode=f", 3}, {3, 34, "mode=i", 3},
      {3, 5, "mode=c", 1},  {3, 5, "mode=f", 1},  {3, 5, "mode=i", 3},
  };
  for (const Case& c : cases) {
    while (spool_.Count()) spool_.RemoveMemberAt(0, true);
    // The spool has just been emptied, since FillTexts would otherwise add to the texts of the
    // case before and change the page count.
    FillTexts(c.texts, c.lines);
    const std::string path = Path("pages.pdf");
    ASSERT_TRUE(SpoolSaveAs(spool_, {"t=pdf", c.mode}, path)) << ErrorMessage().str();
    EXPECT_EQ(pdf_page_count(path), c.pages) << c.texts << " x " << c.lines << " " << c.mode;
  }
}

TEST_F(SpoolGraphSave, PdfContinuousMovesOnlyGraphsThatDoNotFit) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  // Six inches of text, then a graph of about 4 inches: the graph goes to page 2.
  FillTexts(1, 34);
  Add(spool_, graphs_.Line("GR"));
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=pdf", "title"}, Path("mixed.pdf"))) << ErrorMessage().str();
  EXPECT_EQ(pdf_page_count(Path("mixed.pdf")), 2);
  int status = 0;
  // The options -f 2 -l 2 limit the output to page two and "-" sends it to standard output.
  // Finding the name there shows that it moves together with its graph.
  const std::string second = command_output("pdftotext -f 2 -l 2 " + Path("mixed.pdf") + " -", status);
  EXPECT_NE(second.find("GR"), std::string::npos) << second;
  EXPECT_NE(second.find("2008"), std::string::npos) << second;  // the graph's axis
}

TEST_F(SpoolGraphSave, PdfPageSetupOptions) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  FillTexts(1, 3);
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=pdf", "size=a4", "landscape"}, Path("a4.pdf"))) << ErrorMessage().str();
  int status = 0;
  const std::string info = command_output("pdfinfo " + Path("a4.pdf"), status);
  // The long side comes first because of "landscape"; sizes are in points, 72 to the inch.
  EXPECT_NE(info.find("841.89 x 595.276 pts (A4)"), std::string::npos) << info;
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=pdf", "size=custom", "width=5", "height=4"}, Path("c.pdf")));
  // 5 x 72 = 360 and 4 x 72 = 288 points.
  EXPECT_NE(command_output("pdfinfo " + Path("c.pdf"), status).find("360 x 288"), std::string::npos);
  // The two margins add up to 4 + 4.5 = 8.5 inches, the whole width of a letter page, so no room
  // is left for content and the save is refused.
  EXPECT_FALSE(SpoolSaveAs(spool_, {"t=pdf", "leftmargin=4", "rightmargin=4.5"}, Path("bad.pdf")));
  EXPECT_EQ(ErrorCode(), kErrSaveOption);
  ClearError();
  EXPECT_FALSE(SpoolSaveAs(spool_, {"t=pdf", "width=wide"}, Path("bad.pdf")));
  EXPECT_EQ(ErrorCode(), kErrSaveOption);
  // Both refused saves used this name, so one check covers them.
  EXPECT_FALSE(fs::exists(Path("bad.pdf")));
}

}  // namespace
