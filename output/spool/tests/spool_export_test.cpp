// Saving a spool: option words, and the files of each type read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/spool/spool_export.h"
#include "output/spool/spool_object.h"
#include "output/tables/dense_sheet.h"

namespace {

// Reading in binary keeps "\r\n" as it stands in the file, which the exact comparisons below
// depend on. A file that cannot be opened gives an empty string, so a missing file shows up as a
// failed comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The spool saved by each test has the title line "Results" and two 2 x 2 sheets, T1 and T2. In
// each sheet only cells (0,0) and (1,1) are filled, and only T2 has a comment. The expected file
// texts follow from this, so a change here means changing them too.
class SpoolSave : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir_ = std::filesystem::temp_directory_path() / ("tabrix_spool_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    spool_.SetTitleLines({"Results"});
    for (const char* n : {"T1", "T2"}) {
      auto t = std::make_unique<DenseSheet>(2, 2);
      // The comma inside the text makes the CSV writer quote the cell: "a,T1" must come out in
      // double quotes.
      t->PutString(0, 0, std::string("a,") + n, 0);
      t->PutNumber(1, 1, 2.5, 0, 0);
      t->SetName(vstring(n), false);
      // AddMember takes its argument by reference to a unique_ptr of the base class, so the sheet
      // has to move into a variable of exactly that type first.
      std::unique_ptr<nobject> o = std::move(t);
      spool_.AddMember(o);
    }
    spool_.SetMemberComment(1, "second table");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearError();
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
  SpoolViewObject spool_{"OUT"};
};

TEST_F(SpoolSave, OptionWords) {
  SpoolSaveOptions o;
  // The words are given in lower case here and in capitals in the bad list below. "-comment" has a
  // leading minus and must leave comments off.
  ASSERT_TRUE(ParseSpoolSaveOptions({"t=csv", "title", "-comment", "mode=i", "landscape"}, o));
  EXPECT_EQ(o.type, 4);
  EXPECT_TRUE(o.names);
  EXPECT_FALSE(o.comments);
  EXPECT_EQ(o.pageMode, 2);
  EXPECT_TRUE(o.landscape);
  const std::pair<const char*, int> bad[] = {{"T=DOC", kErrInvalidFileType}, {"MODE=X", kErrSpoolSaveMode}, {"FOO", kErrSaveOption}};
  for (const auto& [word, code] : bad) {
    // Clearing before each word ensures that the code read afterwards was set by this word and not
    // by the one before.
    ClearError();
    EXPECT_FALSE(ParseSpoolSaveOptions({word}, o));
    EXPECT_EQ(ErrorCode(), code) << word;
  }
  ClearError();
}

TEST_F(SpoolSave, CsvFileWithNamesAndComments) {
  // The name is passed in double quotes and without an extension. The file read next is out.csv,
  // so the quotes are removed and the extension of the type is added.
  ASSERT_TRUE(SpoolSaveAs(spool_, {"t=csv", "title", "comment"}, "\"" + Path("out") + "\"")) << ErrorMessage().str();
  // The order is title, then for each member its name in lower case, its comment if it has one, an
  // empty line, the rows and another empty line. Three more line ends close the file. An empty
  // cell leaves just its comma, as in ",2.500000".
  EXPECT_EQ(read_file(Path("out.csv")),
            "Results\r\nt1\r\n\r\n\"a,T1\",\r\n,2.500000\r\n\r\nt2\r\nsecond table\r\n\r\n\"a,T2\",\r\n,2.500000\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(SpoolSave, EveryTypeWritesAFile) {
  for (const char* type : {"txt", "rtf", "csv", "tex", "md", "pdf"}) {
    ClearError();
    const std::string path = Path("all") + std::string(".") + type;
    ASSERT_TRUE(SpoolSaveAs(spool_, {std::string("t=") + type}, path)) << type << " " << ErrorMessage().str();
    const std::string bytes = read_file(path);
    // "2.5" also matches "2.500000", so the check holds whatever number of decimals a type writes.
    // For a PDF only the signature is looked for.
    EXPECT_NE(bytes.find(std::string(type) == "pdf" ? "%PDF" : "2.5"), std::string::npos) << type;
  }
}

// Without T= the name's extension chooses the type; a name of a type spools are not saved as, or
// of another type than T= gives, fails and writes nothing.
TEST_F(SpoolSave, TheNameChoosesTheTypeOrTheSaveFails) {
  // All rows save into the same folder, so a row that must fail needs a name no earlier row has
  // written; otherwise the check that the file does not exist would find the older file.
  struct Case {
    std::vector<std::string> words;
    const char* name;
    const char* mark;  // text the file must hold; null: the save fails
  } const cases[] = {
      {{}, "a.rtf", "{\\rtf1"},      {{}, "a.htm", "<table"},        {{}, "a.HTML", "<table"},
      {{}, "a.pdf", "%PDF"},           {{}, "a.md", "2.5"},            {{}, "a.csv", "\"a,T1\""},
      {{}, "a.log", "Results"},        {{"t=html"}, "b", "</html>"},   {{"t=csv"}, "a.txt", nullptr},
      {{"t=txt"}, "b.pdf", nullptr},   {{}, "a.xlsx", nullptr},        {{}, "a.xls", nullptr},
      {{}, "a.png", nullptr},
  };
  for (const Case& c : cases) {
    ClearError();
    const bool ok = SpoolSaveAs(spool_, c.words, Path(c.name));
    EXPECT_EQ(ok, c.mark != nullptr) << c.name << " " << ErrorMessage().str();
    if (!c.mark) {
      EXPECT_FALSE(std::filesystem::exists(Path(c.name))) << c.name;
      continue;
    }
    // "b" is the one succeeding name without an extension, so its file is found under the name
    // with ".html" added.
    const std::string written = Path(c.name) + (std::string(c.name) == "b" ? ".html" : "");
    EXPECT_NE(read_file(written).find(c.mark), std::string::npos) << c.name;
  }
  ClearError();
}

// The web page of a spool read by Python's HTML parser: the title, both tables with their cells,
// the comment, and every element closed.
TEST_F(SpoolSave, HtmlReadsBackByAParser) {
  if (std::system("/usr/bin/python3 -c 'import html.parser' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(SpoolSaveAs(spool_, {"comment"}, Path("sp.htm"))) << ErrorMessage().str();
  // Open elements are kept on a stack and each end tag must match the top one. Text counts as a
  // cell directly inside td and as page text directly inside body, so style rules land in neither
  // list. The Python code uses single quotes only, because the shell receives it inside double
  // quotes.
  const std::string script =
      "/usr/bin/python3 -c \"\nimport html.parser, sys\nclass P(html.parser.HTMLParser):\n"
      "  def __init__(s): super().__init__(); s.open=[]; s.cells=[]; s.tables=0; s.texts=[]\n"
      "  def handle_starttag(s, t, a):\n"
      "    if t in ('table','tr','td','html','body','head','style'): s.open.append(t)\n"
      "    if t == 'table': s.tables += 1\n"
      "  def handle_endtag(s, t):\n"
      "    if t in ('table','tr','td','html','body','head','style'): assert s.open.pop() == t, t\n"
      "  def handle_data(s, d):\n"
      "    if s.open and s.open[-1] == 'td' and d.strip(): s.cells.append(d.strip())\n"
      "    elif s.open and s.open[-1] == 'body' and d.strip(): s.texts.append(d.strip())\n"
      "p = P(); p.feed(open(sys.argv[1]).read()); p.close()\n"
      "print(p.tables, p.cells, p.texts, p.open)\n\" " +
      Path("sp.htm") + " > " + Path("parsed.txt");
  // A wrongly nested end tag trips the assert in the script, Python then exits with a non-zero
  // status, and the test stops here.
  ASSERT_EQ(std::system(script.c_str()), 0);
  // There are four cells and not eight because blank text is dropped. The last list holds the
  // elements still open and must be empty.
  EXPECT_EQ(read_file(Path("parsed.txt")), "2 ['a,T1', '2.500000', 'a,T2', '2.500000'] ['Results', 'second table'] []\n");
}

TEST_F(SpoolSave, MissingNameAndFailedWriteKeepTheOldFile) {
  // A name made of blanks alone counts as no name.
  EXPECT_FALSE(SpoolSaveAs(spool_, {}, "  "));
  EXPECT_EQ(ErrorCode(), kErrFilenameNotSpecified);
  ClearError();
  // The folder "missing" does not exist, so the file cannot be created. Only the presence of an
  // error is required, not a particular code.
  EXPECT_FALSE(SpoolSaveAs(spool_, {}, Path("missing/x.txt")));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  // A bad option leaves an existing file untouched.
  std::ofstream(Path("keep.txt")) << "old";
  // The temporary stream above is closed at the end of its own statement, so "old" is on disk
  // before this save is tried.
  EXPECT_FALSE(SpoolSaveAs(spool_, {"bogus"}, Path("keep.txt")));
  EXPECT_EQ(read_file(Path("keep.txt")), "old");
}

}  // namespace
