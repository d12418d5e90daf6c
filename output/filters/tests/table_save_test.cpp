// Saving tables: the option words and file names, the option text that repeats them, and the
// files written through the filters (whole table, a range, the NA text, full precision, and an
// older file kept when a save fails).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/filters/save_writers.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_save.h"
#include "output/tables/table_save_options.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Binary mode keeps the carriage returns that the expected texts hold; a file that can't be opened
// reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TableSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_filter_save_writers();
    ClearError();
    folder = std::filesystem::temp_directory_path() / ("tabrix_table_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    table.SetName("TAB1", false);
    table.WriteCellText(0, 0, "x");
    table.WriteCellText(1, 0, "y");
    table.WriteCellNumber(0, 1, 1.5);
    table.WriteCellNumber(1, 1, 1.0 / 3);
    table.WriteCellNumber(0, 2, dNA);
    table.WriteCellText(1, 2, "a,b");
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    ClearError();
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::filesystem::path folder;
  DenseTable table{2, 3, 10};
};

// Case and a leading dot don't matter, and two words may share a code. The way back isn't exact:
// jpg gives 12, but 12 gives jpeg. Unknown words give -1.
TEST(TableSaveOptionsTest, FileTypeWords) {
  struct Case {
    const char* word;
    int code;
  } const cases[] = {{"csv", 4}, {".CSV", 4}, {"txt", 1}, {"text", 1}, {"htm", 3}, {"xlsx", 14},
                     {"excelxml", 14}, {"jpg", 12}, {"tex", 8}, {"md", 13}, {"doc", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(FileTypeFromWord(c.word), c.code) << c.word;
  EXPECT_EQ(FileTypeExtension(12), "jpeg");
  EXPECT_EQ(FileTypeExtension(99), "");
  EXPECT_EQ(FileTypeDescription(99), nullptr);
}

// The type comes from T= or, without it, from the name's extension. The option text puts the type
// first, drops quotes and writes cell ranges by row and column number: F and N="." on out.csv give
// t=csv,f,n=. and B2:B3 gives r2c2:r3c2. A .txt name alone gives an empty text. Z99 fails because
// it lies outside the 2 by 3 table.
TEST_F(TableSaveTest, OptionWordsAndTheirText) {
  struct Case {
    std::vector<std::string> words;
    std::string text;
    int error;
    std::string optionText;
  } const cases[] = {
      {{"T=CSV"}, "out", 0, "t=csv"},
      {{}, "out.csv", 0, "t=csv"},
      {{}, "out.txt", 0, ""},
      {{"F", "N=\".\""}, "out.csv", 0, "t=csv,f,n=."},
      {{"S=150"}, "out.png", 0, "t=png,s=150"},
      {{"R=B2:B3"}, "out.csv", 0, "t=csv,r=r2c2:r3c2"},
      {{"R=2"}, "out.csv", 0, "t=csv,r=2"},
      {{"R=A"}, "out.csv", 0, "t=csv,r=a"},
      {{"T=DOC"}, "out", 160, ""},
      {{"S=X"}, "out.csv", 1521, ""},
      {{"S=500"}, "out.csv", 1518, ""},
      {{"R=Z99"}, "out.csv", 1511, ""},
      {{"BOGUS"}, "out.csv", 1522, ""},
      {{}, "out.doc", 160, ""},
  };
  for (const Case& c : cases) {
    // An error stays set until it is cleared, so a failed case would spoil the next comparison.
    ClearError();
    TableSaveOptions o;
    const bool ok = o.Parse(&table, c.words, c.text, false, true);
    EXPECT_EQ(ErrorCode(), c.error) << c.text;
    EXPECT_EQ(ok, c.error == 0) << c.text;
    if (ok) EXPECT_EQ(o.OptionText(), c.optionText) << c.text;
  }
  ClearError();
  TableSaveOptions named;
  ASSERT_TRUE(named.Parse(&table, {"T=HTML"}, "", false, true));
  EXPECT_EQ(named.file, "tab1.html") << "no file name: the table's name";
  EXPECT_EQ(named.CommandText("save"), "save(t=html) tab1.html");
}

// With the fourth argument true, parsing runs on through the words: T=DOC alone would set 160, but
// the 1522 from BOGUS stays, and F still takes effect.
TEST_F(TableSaveTest, ReportedErrorsKeepTheFirst) {
  TableSaveOptions o;
  EXPECT_FALSE(o.Parse(&table, {"BOGUS", "T=DOC", "F"}, "out.csv", true, true));
  EXPECT_EQ(ErrorCode(), 1522);
  EXPECT_TRUE(o.fullPrecision) << "parsing went on after the error";
}

// Rows end in CR LF, and a text with a comma is quoted. F adds one digit to 1/3, A2:B3 leaves out
// the first row, and N= replaces the NA text.
TEST_F(TableSaveTest, WritesCsvWithTheNaTextAndPrecision) {
  ASSERT_TRUE(TableSaveAs(table, {}, Path("t.csv")));
  EXPECT_EQ(ReadFile(folder / "t.csv"), "x,y\r\n1.5,0.333333333333333\r\nNA,\"a,b\"\r\n");
  ASSERT_TRUE(TableSaveAs(table, {"N=\"-\"", "R=A2:B3", "F"}, Path("r.csv")));
  EXPECT_EQ(ReadFile(folder / "r.csv"), "1.5,0.3333333333333333\r\n-,\"a,b\"\r\n");
}

TEST_F(TableSaveTest, TypeFromOptionAddsTheExtension) {
  ASSERT_TRUE(TableSaveAs(table, {"T=HTML"}, Path("page")));
  EXPECT_NE(ReadFile(folder / "page.html").find("<table"), std::string::npos);
}

// A range outside the table and a type that disagrees with the name must both fail before the
// existing file is changed.
TEST_F(TableSaveTest, FailedSaveKeepsTheOlderFile) {
  std::ofstream(folder / "keep.csv") << "old";
  EXPECT_FALSE(TableSaveAs(table, {"R=Z99"}, Path("keep.csv")));
  EXPECT_EQ(ReadFile(folder / "keep.csv"), "old");
  ClearError();
  EXPECT_FALSE(TableSaveAs(table, {"T=GIF"}, Path("keep.csv")));
  EXPECT_EQ(ErrorCode(), kErrNamedMessage) << "a csv name for a picture";
  EXPECT_EQ(ReadFile(folder / "keep.csv"), "old");
}

// A file is what its name says or the save fails: the type and the name's extension must agree,
// and types this build cannot write as files are refused without leaving a file behind.
TEST_F(TableSaveTest, NameAndTypeAgreeOrTheSaveFails) {
  struct Case {
    std::vector<std::string> words;
    const char* name;
    const char* message;
  } const cases[] = {
      {{"T=CSV"}, "t.xlsx", "t.xlsx names another file type than csv"},
      {{"T=XLSX"}, "t.htm", "t.htm names another file type than xlsx"},
      {{"T=HTML"}, "t.txt", "t.txt names another file type than html"},
      {{"T=GIF"}, "t.gif", "gif Invalid file type specifier."},
      {{}, "t.xls", "Tables are not saved as xls files: save them as xlsx"},
      {{"T=XLS"}, "t", "Tables are not saved as xls files: save them as xlsx"},
  };
  for (const Case& c : cases) {
    ClearError();
    EXPECT_FALSE(TableSaveAs(table, c.words, Path(c.name))) << c.name;
    // Searched for as a part, so the message may stand inside a longer text.
    EXPECT_NE(ErrorMessage().str().find(c.message), std::string::npos) << ErrorMessage().str();
  }
  ClearError();
  // None of the six failed saves may leave a file; this counts on the folder being empty at the
  // start.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // Names that say nothing of a type, and the two plain-text types under a .txt name, are kept.
  EXPECT_TRUE(TableSaveAs(table, {"T=CSV"}, Path("t.dat"))) << ErrorMessage().str();
  EXPECT_TRUE(TableSaveAs(table, {"T=TXT"}, Path("t.txt"))) << ErrorMessage().str();
}

}  // namespace
