// Table procs and data members as the command layer calls them: the proc word gives the code,
// HandleCommand gets the argument list and the rest of the line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "core/objects/object_method.h"
#include "data/workfile/page.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/tests/table_test_support.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Drives table procs by name on a 3 x 3 sheet and checks the error codes and the changed cells.
// Run looks the word up, splits the arguments, calls the proc unless the lookup failed, and
// returns the error after clearing it; Member leaves the error set for the caller to inspect. The
// steps inside a test share one sheet, so later expectations build on earlier calls and their
// order matters. Numbers in the arguments count rows and columns from 1, the sheet's own methods
// from 0.
class TableProcs : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    fill_grid(t, 0, 0, {"b|2|x", "c|3|y", "a|1|z"});
  }
  void TearDown() override { ClearError(); }

  // Runs name.word(arguments) rest; returns the error code it leaves.
  int Run(Table& table, const char* word, const char* arguments, const char* rest) {
    ClearError();
    int code = table.ViewCodeByName(vstring(word));
    std::string method;
    std::vector<std::string> words;
    split_method_call(std::string(word) + "(" + arguments + ")", method, words);
    if (ErrorCode() == 0) run_object_method(table, code, method, words, vstring(rest));
    // Saved before clearing, so a refused call cannot affect the result of the next one.
    const int error = ErrorCode();
    ClearError();
    return error;
  }
  int Run(const char* word, const char* arguments, const char* rest) { return Run(t, word, arguments, rest); }

  MemberResult Member(const char* word, const char* arguments) {
    ClearError();
    int code = 0;
    t.LookupMember(vstring(word), &code);
    MemberResult result;
    t.GetAttribute(result, vstring(word), vstring(arguments), code);
    return result;
  }

  DenseSheet t{3, 3};
};

TEST_F(TableProcs, WordsMapToTheirProcsAndUnknownWordsAreRefused) {
  struct Case {
    const char* word;
    int code;
  } cases[] = {{"SETWIDTH", 205}, {"setbkcolor", 208}, {"SETJUSTIFICATION", 206}, {"DELETECELL", 224},
               {"FIXROWCOL", 229}, {"SHEET", 0}};
  for (const Case& c : cases) {
    ClearError();
    // Lookup ignores letter case. SHEET gives code 0 without an error, so a zero code is not in
    // itself a failure; the error state decides.
    EXPECT_EQ(t.ViewCodeByName(vstring(c.word)), c.code) << c.word;
    EXPECT_EQ(ErrorCode(), 0) << c.word;
  }
  EXPECT_NE(Run("SETNOTHING", "", ""), 0);
  EXPECT_FALSE(Table::ProcPrintable(205));
  EXPECT_FALSE(Table::ProcPrintable(223));
  EXPECT_TRUE(Table::ProcPrintable(218));
}

TEST_F(TableProcs, WidthsAndHeightsAreStoredInTenthsWithinTheirLimits) {
  EXPECT_EQ(Run("SETWIDTH", "B", "15"), 0);
  EXPECT_EQ(t.GetColWidth(1), 150);
  EXPECT_EQ(Run("SETWIDTH", "3", "2.5"), 0);  // a number names a column
  EXPECT_EQ(t.GetColWidth(2), 25);
  // This also resets column B to 80, the value the last check of the test expects.
  EXPECT_EQ(Run("SETWIDTH", "@ALL", "8"), 0);
  EXPECT_EQ(t.GetColWidth(0), 80);
  EXPECT_EQ(Run("SETHEIGHT", "2", "3"), 0);
  EXPECT_EQ(t.GetRowHeight(1), 30);
  // A width of 200 characters would be 2000 tenths and is refused like zero and plain text; an
  // unknown column or row gets 1511 instead of the size error.
  struct Bad {
    const char* word;
    const char* arguments;
    const char* rest;
    int error;
  } bad[] = {{"SETWIDTH", "B", "200", 1506}, {"SETWIDTH", "B", "0", 1506}, {"SETWIDTH", "B", "wide", 1506},
             {"SETHEIGHT", "2", "100", 1505}, {"SETWIDTH", "Z", "5", 1511}, {"SETHEIGHT", "9", "1", 1511}};
  for (const Bad& b : bad) EXPECT_EQ(Run(b.word, b.arguments, b.rest), b.error) << b.word << " " << b.rest;
  EXPECT_EQ(t.GetColWidth(1), 80);  // unchanged by the refused ones
}

TEST_F(TableProcs, CommentsNeedOneCellAndQuotes) {
  EXPECT_EQ(Run("COMMENT", "B2", "\"Checked Twice\""), 0);
  EXPECT_EQ(t.GetCellComment(1, 1), "Checked Twice");
  EXPECT_EQ(Run("COMMENT", "B2:C2", "\"x\""), 1511);
  EXPECT_EQ(Run("COMMENT", "B2", "\"open"), 102);
  // An empty rest removes the comment and needs no quotes.
  EXPECT_EQ(Run("COMMENT", "B2", ""), 0);
  EXPECT_EQ(t.GetCellComment(1, 1), "");
}

TEST_F(TableProcs, JustificationIndentAffixesAndTitle) {
  EXPECT_EQ(Run("SETJUST", "A1:B1", "right top"), 0);
  EXPECT_EQ(t.GetCellFlags(0, 0) & cellflag::kJustMask, 2u);
  EXPECT_NE(t.GetCellFlags(1, 0) & cellflag::kVAlignTop, 0u);
  EXPECT_EQ(Run("SETJUST", "A1", "sideways"), 109);
  EXPECT_EQ(Run("SETINDENT", "A1:A3", "5"), 0);
  EXPECT_EQ(t.GetCell(0, 2)->record.indent, 5);
  EXPECT_EQ(Run("SETINDENT", "A1", "31"), 1501);
  EXPECT_EQ(Run("SETINDENT", "A99", "1"), 1511);
  EXPECT_EQ(Run("SETPREFIX", "B1:B3", "\"$\""), 0);
  EXPECT_EQ(t.CellText(1, 0, false).front(), '$');
  EXPECT_EQ(Run("TITLE", "", "Results by Region"), 0);
  EXPECT_EQ(t.Title(), "Results by Region");
}

TEST_F(TableProcs, LinesMergesAndColours) {
  EXPECT_EQ(Run("SETLINES", "A1:C1", "+b"), 0);
  EXPECT_EQ(Run("SETLINES", "A1", "x"), 1508);
  EXPECT_EQ(Run("SETLINES", "A1", ""), 1508);
  EXPECT_EQ(Run("SETLINES", "A2", "d"), 0);
  EXPECT_NE(t.GetCellFlags(0, 1) & cellflag::kDoubleRule, 0u);
  // The corners are given right to left and still merge; asking about the middle cell finds the
  // run.
  EXPECT_EQ(Run("SETMERGE", "C1:A1", ""), 0);
  int anchor = 0, far = 0;
  ASSERT_TRUE(t.MergedRange(1, 0, anchor, far));
  EXPECT_EQ(Run("SETMERGE", "A1:A2", ""), 1504);
  EXPECT_EQ(Run("SETTEXTCOLOR", "A3", "red"), 0);
  // Red sits in the lowest byte of a colour value, green in the next.
  EXPECT_EQ(t.TextColorAt(0, 2), 0x0000FF);
  EXPECT_EQ(Run("SETFILLCOLOR", "A3,MODE=ODD", "red"), 2019);
  // A key the procedure does not read is refused, not taken for a range.
  EXPECT_EQ(Run("SETLINES", "A3,MODE=ALT", "+a"), 1014);
  EXPECT_EQ(Run("TITLE", "A3", "Title"), 1014);
  EXPECT_EQ(Run("SETTEXTCOLOR", "A3", "no such colour"), 833);
  // A range may reach 20 past the table, which grows to hold it.
  EXPECT_EQ(Run("SETFILLCOLOR", "E5", "@rgb(0,255,0)"), 0);
  EXPECT_EQ(t.Columns(), 5);
  EXPECT_EQ(t.FillColorAt(4, 4), 0x00FF00);
  // The table has five columns by now, so a range may reach column 25; Z is 26, and row 99 lies
  // far beyond.
  EXPECT_EQ(Run("SETFILLCOLOR", "Z99", "red"), 1511);
}

TEST_F(TableProcs, SortTransposeAndPanesOnEditableSheets) {
  // The minus asks for descending order: column B goes from 2, 3, 1 to 3, 2, 1, which puts column
  // A in the order c, b, a.
  EXPECT_EQ(Run("SORT", "A1:C3", "-B"), 0);
  EXPECT_EQ(grid_text(t, 0, 0, 0, 2), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(Run("SORT", "", "A"), 1511);
  EXPECT_EQ(Run("SORT", "A1:C3", ""), 2095);
  // The key column must lie inside the sorted range; C is outside A1:B3.
  EXPECT_EQ(Run("SORT", "A1:B3", "C"), 1503);
  EXPECT_EQ(Run("FIXCOL", "", "1"), 0);
  EXPECT_EQ(t.FixedCols(), 1);
  // Rows come first, then columns: two rows and one column.
  EXPECT_EQ(Run("FIXROWCOL", "", "2 1"), 0);
  EXPECT_EQ(t.FixedRows(), 2);
  // The sheet has three columns, and fixing all three is refused.
  EXPECT_EQ(Run("FIXCOL", "", "3"), 1503);
  EXPECT_EQ(Run("FIXROW", "", "x"), 1504);
  // The first row is c, 3, y after the sort above, and it now runs down column A.
  EXPECT_EQ(Run("TRANSPOSE", "A1:C1", ""), 0);
  EXPECT_EQ(grid_text(t, 0, 0, 0, 2), (std::vector<std::string>{"c", "3", "y"}));

  // A result table that is no editable sheet keeps its order.
  DenseTable result(2, 2);
  result.SetTableType(1);
  fill_grid(result, 0, 0, {"b", "a"});
  EXPECT_EQ(Run(result, "SORT", "A1:A2", "A"), 0);
  EXPECT_EQ(grid_text(result, 0, 0, 0, 1), (std::vector<std::string>{"b", "a"}));
}

TEST_F(TableProcs, DataMembers) {
  EXPECT_EQ(Member("@ROWS", "").number, 3);
  EXPECT_EQ(Member("@COLS", "").number, 3);
  // The arguments are row, then column: a zero row gives the row error 1504 and a zero column the
  // column error 1503, while row 50 yields NA.
  EXPECT_EQ(Member("@VAL", "2,2").number, 3);
  EXPECT_TRUE(IsNA(Member("@VAL", "1,1").number));  // text that is no number
  EXPECT_TRUE(IsNA(Member("@VAL", "50,1").number));
  Member("@VAL", "0,1");
  EXPECT_EQ(ErrorCode(), 1504);
  Member("@VAL", "1,0");
  EXPECT_EQ(ErrorCode(), 1503);
  t.SetColWidth(1, 125);
  // 125 tenths are 12.5 characters; the member drops the fraction.
  EXPECT_EQ(Member("@COLWIDTH", "B").number, 12);
  EXPECT_EQ(Member("@COLWIDTH", "2").number, 12);
  Member("@COLWIDTH", "D");
  EXPECT_EQ(ErrorCode(), 1503);
  Member("@ROWHEIGHT", "4");
  EXPECT_EQ(ErrorCode(), 1504);
  t.SetTitle("T");
  EXPECT_EQ(Member("@TITLE", "").text.str(), "T");
  ClearError();
}

TEST_F(TableProcs, CopiesGoToATableOfThePage) {
  workfile page;
  page.InitializeUndated(3);
  auto source = std::make_unique<DenseSheet>(4, 3);
  fill_grid(*source, 0, 0, {"1|2|3|4", "5|6|7|8", "9|10|11|12"});
  source->SetName(vstring("SRC"), false);
  auto target = std::make_unique<DenseSheet>(2, 2);
  target->SetName(vstring("DST"), false);
  // The page takes over both sheets, so plain pointers are kept before the move to reach them
  // afterwards.
  DenseSheet* src = source.get();
  DenseSheet* dst = target.get();
  ASSERT_TRUE(page.AddObject(std::move(source)));
  ASSERT_TRUE(page.AddObject(std::move(target)));

  // Four columns and three rows starting at B2 need five columns and four rows, so the 2 x 2
  // target grows.
  EXPECT_EQ(Run(*src, "COPYTABLE", "DST,B2", ""), 0);
  EXPECT_EQ(grid_text(*dst, 1, 1, 4, 3), (std::vector<std::string>{"1|2|3|4", "5|6|7|8", "9|10|11|12"}));
  EXPECT_EQ(Run(*src, "COPYRANGE", "1,2,2,3,DST,1,1", ""), 0);  // rows 1-2, columns 2-3 to A1
  EXPECT_EQ(grid_text(*dst, 0, 0, 1, 1), (std::vector<std::string>{"2|3", "6|7"}));
  // A5 lies one row below the four the target has by now, so it grows again, to hold six.
  EXPECT_EQ(Run(*src, "COPYRANGE", "A1,A2,DST,A5", ""), 0);
  EXPECT_EQ(grid_text(*dst, 0, 4, 0, 5), (std::vector<std::string>{"1", "5"}));

  ClearError();
  // Run would clear the message, so the proc is called directly to keep its text for the checks.
  int code = src->ViewCodeByName(vstring("COPYTABLE"));
  run_object_method(*src, code, "COPYTABLE", {"NOWHERE", "A1"}, vstring());
  EXPECT_EQ(ErrorCode(), 2009);
  EXPECT_NE(ErrorMessage().str().find("NOWHERE"), std::string::npos) << ErrorMessage().str();
  EXPECT_NE(ErrorMessage().str().find("does not exist or is not a table"), std::string::npos);
  ClearError();
}

}  // namespace

namespace {

TEST_F(TableProcs, SetFormatReadsNumericAndDateFormatsAndRefusesTheRest) {
  struct Case {
    const char* arguments;
    const char* rest;
    int error;
    // Zero together with no error marks a date format, for which just the upper half of the low
    // byte is checked.
    uint16_t format;  // of B1 afterwards
  } cases[] = {
      {"B1:B3", "f.2", 0, 0x0032},         {"B1", "\"ft(.3)\"", 0, 0x5033},   {"B1", "YYYY-MM-DD", 0, 0},
      {"B1", "f12.2", 1520, 0},            {"B1", "h.2", 998, 0},             {"B1", "nonsense", 1502, 0},
      {"B1", "", 1502, 0},                 {"Z1", "f.2", 1511, 0},
  };
  for (const Case& c : cases) {
    // The cases share one sheet, so a refused format is compared with what the previous case left,
    // not with a fresh cell.
    const uint16_t before = t.GetCell(1, 0)->record.format;
    EXPECT_EQ(Run("SETFORMAT", c.arguments, c.rest), c.error) << c.rest;
    const uint16_t after = t.GetCell(1, 0)->record.format;
    if (c.error != 0) EXPECT_EQ(after, before) << c.rest;  // refused formats change no cell
    else if (c.format != 0) EXPECT_EQ(after, c.format) << c.rest;
    else EXPECT_EQ(after & 0xF0, 0x80) << c.rest;  // a date pattern gives a date display code
  }
}

TEST_F(TableProcs, SetFormatChangesHowNumbersShow) {
  EXPECT_EQ(Run("SETFORMAT", "B1:B3", "f.2"), 0);
  EXPECT_EQ(t.CellText(1, 0, false), "2.00");
  EXPECT_EQ(t.GetCell(1, 2)->record.format, 0x0032);
  EXPECT_EQ(Run("SETFORMAT", "B2", "e.1"), 0);
  EXPECT_EQ(t.CellText(1, 1, false), "3.0E+00");
}

}  // namespace
