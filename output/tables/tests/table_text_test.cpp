// The text form of a table against a golden file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/errors/error_state.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A small estimation-style table: a merged heading over two columns, a boxed header row,
// fixed-decimal and significant-digit numbers, a number in parentheses, NA and rules.
std::unique_ptr<DenseTable> sample_table() {
  auto t = std::make_unique<DenseTable>(4, 12);
  t->SetTitle("Least squares");
  t->SetColWidth(0, 140);
  t->SetColWidth(1, 120);
  t->SetColWidth(2, 120);
  t->SetColWidth(3, 100);
  int row = 0;
  t->PutString(1, row, "Estimates", cellflag::kJustCentre);
  t->MergeCells(1, 2, 1, row);
  ++row;
  t->PutString(0, row, "Variable", cellflag::kJustLeft);
  t->PutString(1, row, "Coefficient", cellflag::kJustRight);
  t->PutString(2, row, "Std. Error", cellflag::kJustRight);
  t->PutString(3, row, "Prob.", cellflag::kJustRight);
  t->SetLines(0, row, 3, row, 0x1, 0);
  t->SetPrintHeaderRow(row);
  ++row;
  const char* names[] = {"C", "X", "Z"};
  const double coef[] = {1.234567, -0.5, dNA};
  const double se[] = {0.1, 0.25, 0.3};
  const double p[] = {0.0001, 0.0456, 0.5};
  for (int i = 0; i < 3; ++i, ++row) {
    t->PutString(0, row, names[i], cellflag::kJustLeft);
    t->PutFormattedNumberFlags(1, row, coef[i], 0x34, cellflag::kJustRight);
    t->PutFormattedNumberFlags(2, row, se[i], 0x34, cellflag::kJustRight | (i == 1 ? cellflag::kParens : 0));
    t->PutFormattedNumberFlags(3, row, p[i], 0x34, cellflag::kJustRight);
  }
  t->BlankRow(row++, 0, 3, 0);
  t->PutString(0, row, "R-squared", cellflag::kJustLeft);
  t->PutFormattedNumberFlags(1, row, 0.912345678, 0x16, cellflag::kJustRight);
  ++row;
  t->PutString(0, row, "Observations", cellflag::kJustLeft);
  t->PutFormattedNumberFlags(1, row, 42, 0x30, cellflag::kJustRight);
  ++row;
  t->HideRowsFrom(row);
  return t;
}

TEST(TableText, MatchesTheGoldenFile) {
  ClearError();
  std::unique_ptr<DenseTable> t = sample_table();
  const std::string text = joined(t->AsText(-1, -1, -1, -1, false));
  const std::string golden = read_file(TABRIX_TABLES_TEST_DATA "/least_squares.txt");
  EXPECT_EQ(text, golden) << text;
  // The frozen copy writes the same text.
  std::unique_ptr<Table> frozen(t->MakeFrozenCopy());
  EXPECT_EQ(joined(frozen->AsText(-1, -1, -1, -1, false)), golden);
}

TEST(TableText, LineWidthIsCapped) {
  DenseTable t(2000, 1);
  t.PutString(0, 0, "x", 0);
  const std::vector<std::string> lines = t.AsText(-1, -1, -1, -1, false);
  EXPECT_EQ(lines.back().size(), 1024u);
}

TEST(TableText, RangeWithHeaders) {
  std::unique_ptr<DenseTable> t = sample_table();
  const std::vector<std::string> lines = t->AsText(2, 2, 3, 3, true);
  // Title, its rule, the header row with column 0 in front, its rule, one data row, end rule.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[2].find("Std. Error"), std::string::npos);
  EXPECT_NE(lines[4].find("X"), std::string::npos);
  EXPECT_NE(lines[4].find("(0.2500)"), std::string::npos);
}

// Texts that would touch keep one blank between them: a right-justified text steps back into its
// own blank margin, and one that fills its cell pushes the next text on. The stored widths stay.
TEST(TableText, NeighbouringTextsDoNotRunTogether) {
  struct Case {
    const char* left;
    uint32_t leftJust;
    const char* right;
    const char* expected;
  };
  const Case cases[] = {
      {"1", cellflag::kJustRight, "X", "1 X"},       // " 1" + "X" was " 1X"
      {"10", cellflag::kJustRight, "X", "10 X"},     // no margin left: the next text moves
      {"ab", cellflag::kJustLeft, "X", "ab X"},      // a left text filling its cell
      {"a", cellflag::kJustLeft, "X", "a X"},        // already apart: unchanged
      {"1", cellflag::kJustRight, "", " 1"},         // nothing follows
      {"1", cellflag::kJustRight, "  X", " 1  X"},   // a text led by blanks keeps its place
  };
  for (const Case& c : cases) {
    DenseTable t(2, 1);
    t.SetColWidth(0, 20);
    t.SetColWidth(1, 60);
    t.PutString(0, 0, c.left, c.leftJust);
    if (*c.right) t.PutString(1, 0, c.right, cellflag::kJustLeft);
    const std::vector<std::string> lines = t.AsText(-1, -1, -1, -1, false);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.expected) << c.left << "|" << c.right;
    EXPECT_EQ(t.GetColWidth(0), 20);
  }
}

// Columns are laid out by display width: a right-justified, centred or left text after a name with
// two-byte letters (Zürich) or wide characters (東京, two columns each) lands where it would after
// an ASCII name of the same width; the touching rule applies as it does for ASCII.
TEST(TableText, Utf8TextsKeepTheirColumns) {
  struct Case {
    const char* left;
    uint32_t rightJust;
    const char* right;
    const char* expected;
  };
  const Case cases[] = {
      {"Zurich", cellflag::kJustRight, "12", "Zurich      12"},
      {"Z\xC3\xBCrich", cellflag::kJustRight, "12", "Z\xC3\xBCrich      12"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", cellflag::kJustRight, "12", "\xE6\x9D\xB1\xE4\xBA\xAC        12"},
      {"Zurich", cellflag::kJustCentre, "ab", "Zurich    ab"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", cellflag::kJustCentre, "\xE6\x9D\xB1", "\xE6\x9D\xB1\xE4\xBA\xAC      \xE6\x9D\xB1"},
      {"Z\xC3\xBCrich12", cellflag::kJustLeft, "X", "Z\xC3\xBCrich12 X"},  // fills its cell: the next text moves
  };
  for (const Case& c : cases) {
    DenseTable t(2, 2);
    t.SetColWidth(0, 80);
    t.SetColWidth(1, 60);
    t.PutString(0, 0, c.left, cellflag::kJustLeft);
    t.PutString(1, 0, c.right, c.rightJust);
    t.SetTitle("\xC3\x9C" "bersicht");  // Übersicht: 9 columns, centred over 14
    const std::vector<std::string> lines = t.AsText(-1, -1, -1, -1, false);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "  \xC3\x9C" "bersicht");
    EXPECT_EQ(lines[2], c.expected) << c.left << "|" << c.right;
  }
}

}  // namespace
