// Cell ranges with conditions.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_address.h"
#include "output/tables/cell_range_spec.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/tests/table_test_support.h"

namespace {

// A stand-in for the command language: "A op B" with numbers or quoted texts.
bool compare(const std::string& text, double& value) {
  // The two-character operators come first: a search for ">" in "5>=3" would succeed too and leave
  // "=3" as the right side.
  static const char* const ops[] = {">=", "<=", "==", "!=", ">", "<"};
  for (const char* op : ops) {
    const size_t at = text.find(op);
    if (at == std::string::npos) continue;
    const std::string a = text.substr(0, at), b = text.substr(at + std::strlen(op));
    // One quoted side is enough for a comparison by bytes, which tells upper from lower case.
    const bool texts = (!a.empty() && a[0] == '"') || (!b.empty() && b[0] == '"');
    int cmp = 0;
    if (texts) {
      cmp = a < b ? -1 : a > b ? 1 : 0;
    } else {
      // An empty side has no number, so the condition counts as unevaluable and value stays unset.
      if (a.empty() || b.empty()) return false;
      const double x = std::atof(a.c_str()), y = std::atof(b.c_str());
      cmp = x < y ? -1 : x > y ? 1 : 0;
    }
    const std::string o = op;
    // The truth value becomes 1.0 or 0.0, the form in which the evaluator hands back its result.
    value = (o == ">=" ? cmp >= 0 : o == "<=" ? cmp <= 0 : o == "==" ? cmp == 0 : o == "!=" ? cmp != 0 : o == ">" ? cmp > 0 : cmp < 0);
    return true;
  }
  return false;
}

class CellRanges : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_condition_evaluator(compare);
    // Each string is a row and "|" parts its cells: B1 is 5, B2 is abc and A3 is ABC. The expected
    // cells below all depend on this grid.
    fill_grid(t, 0, 0, {"1|5|-2", "5|abc|0", "ABC|7|5"});
  }
  void TearDown() override {
    // The evaluator is shared by the whole program, so it is taken out again, also after a test
    // that installed its own.
    set_condition_evaluator(nullptr);
    ClearError();
  }
  DenseSheet t{3, 3};
};

TEST_F(CellRanges, Addresses) {
  EXPECT_EQ(ColumnLetters(0), "A");
  EXPECT_EQ(ColumnLetters(25), "Z");
  // The letters have no zero digit, so AA follows Z; "ab3" reads back as 1 * 26 + 2 - 1 = column
  // 27, and its row 3 as 2.
  EXPECT_EQ(ColumnLetters(26), "AA");
  EXPECT_EQ(CellAddressText(27, 2), "AB3");
  int c = 0, r = 0;
  ASSERT_TRUE(ParseCellAddress("ab3", c, r));
  EXPECT_EQ(c, 27);
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(ParseCellAddress("A0", c, r));
  EXPECT_FALSE(ParseCellAddress("3B", c, r));
}

TEST_F(CellRanges, ConditionSelectsCells) {
  // The matches are listed column by column. The -2 and the 0 fail, and so do the two texts, abc
  // and ABC.
  CellRangeSpec spec("A1:C3 if [A1:C3]>0", false, false, &t);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(spec.MatchingCellsText(t), "A1 A2 B1 B3 C3 ");
}

TEST_F(CellRanges, NoConditionSelectsTheWholeRange) {
  CellRangeSpec spec("B2:C3", false, false, &t);
  std::vector<int> cols, rows;
  spec.MatchingCells(t, cols, rows);
  // The two lists run in parallel, one entry per cell: (1,1), (1,2), (2,1), (2,2), rows fastest.
  EXPECT_EQ(cols, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(CellRanges, BareValueMeansCellsEqualToIt) {
  // Without a range before "if" the whole 3 by 3 table is taken, and the bare value is completed
  // to a comparison.
  CellRangeSpec spec("if 5", false, false, &t);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(spec.ConditionUsed(), "[A1:C3]==5");
  EXPECT_EQ(spec.MatchingCellsText(t), "A2 B1 C3 ");
}

TEST_F(CellRanges, TextComparisonIgnoresCase) {
  CellRangeSpec spec("A1:C3 if [A1:C3]==\"ABC\"", false, false, &t);
  EXPECT_EQ(spec.MatchingCellsText(t), "A3 B2 ");
}

// The range and the bracketed range must have the same shape. "B1:C2 if 5" differs from the
// table's 3 by 3 in both directions and yields the column error, so columns are checked before
// rows.
TEST_F(CellRanges, ShapeAndSyntaxErrors) {
  struct Case {
    const char* text;
    int32_t code;
  } cases[] = {
      {"A1:C1 if [A1:B1]>0", kErrRangeColumns},
      {"A1:A3 if [A1:A2]>0", kErrRangeRows},
      {"B1:C2 if 5", kErrRangeColumns},
      {"", kErrEmptyRangeSpec},
      {"A1:?? if [A1]>0", kErrInvalidCellRange},
  };
  for (const Case& c : cases) {
    // The error state outlasts a case, so without this a later case could see the code of an
    // earlier one.
    ClearError();
    CellRangeSpec spec(c.text, false, false, &t);
    EXPECT_EQ(ErrorCode(), c.code) << c.text;
  }
  ClearError();
  CellRangeSpec named("A1:C1 if [A1:B1]>0", false, false, &t);
  EXPECT_EQ(CurrentErrorState().detail.str(), "'[A1:B1]' and 'A1:C1'");
}

TEST_F(CellRanges, RowsAndColumnsThatMatch) {
  // The "$" holds the column, so one column may test a range of three: A1 and A2 are above 0, and
  // ABC in A3 is not.
  CellRangeSpec spec("A1:C3 if [$A1:$A3]>0", false, false, &t);
  ASSERT_EQ(ErrorCode(), 0);
  std::vector<int> rows;
  spec.MatchingRows(t, rows);
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));
  // With the second argument true, bare numbers mean columns: 2:3 becomes columns 1 to 2.
  CellRangeSpec columns("2:3", true, false, &t);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(columns.Range().firstCol, 1);
  EXPECT_EQ(columns.Range().lastCol, 2);
}

TEST_F(CellRanges, UnevaluableConditionDoesNotMatch) {
  // This evaluator leaves an error behind on purpose; the test wants the cells skipped and the
  // error cleared.
  set_condition_evaluator([](const std::string&, double&) {
    SetError(2);
    return false;
  });
  CellRangeSpec spec("A1:A2 if [A1:A2]", false, false, &t);
  EXPECT_EQ(spec.MatchingCellsText(t), "");
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
