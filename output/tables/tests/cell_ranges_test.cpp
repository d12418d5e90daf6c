// Range words, addresses, colour and font specifications of table commands.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_ranges.h"
#include "output/tables/cell_style_spec.h"
#include "output/tables/dense_table.h"

namespace {

// The words of a range and the zero-based corners expected from them; -1 marks an open side, so
// "B" is column 1 with no row bounds.
struct RangeCase {
  std::vector<std::string> words;
  bool keepOrder;
  int c1, r1, c2, r2;
};

TEST(CellRangeWords, ValidForms) {
  // Separate numbers come row first: "5", "2" is row 4, column 1, and "2", "1", "4", "3" is A2:C4.
  // The R2C3 form is row first as well. "C5:A1" is sorted to A1:C5 unless keepOrder is set, and
  // "B2+1" adds to the row, giving B3.
  const RangeCase cases[] = {
      {{"B5"}, false, 1, 4, 1, 4},       {{"B"}, false, 1, -1, 1, -1},         {{"5"}, false, -1, 4, -1, 4},
      {{"B5:D9"}, false, 1, 4, 3, 8},    {{"B:D"}, false, 1, -1, 3, -1},       {{"5:8"}, false, -1, 4, -1, 7},
      {{"[B2:C3]"}, false, 1, 1, 2, 2},  {{"C5:A1"}, false, 0, 0, 2, 4},       {{"C5:A1"}, true, 2, 4, 0, 0},
      {{"R2C3:R4C5"}, false, 2, 1, 4, 3}, {{"r2c3"}, false, 2, 1, 2, 1},      {{"5", "2"}, false, 1, 4, 1, 4},
      {{"5", "B"}, false, 1, 4, 1, 4},   {{"2", "1", "4", "3"}, false, 0, 1, 2, 3}, {{"B2", "D4"}, false, 1, 1, 3, 3},
      {{"B2+1"}, false, 1, 2, 1, 2},
  };
  for (const RangeCase& c : cases) {
    ClearError();
    int c1, r1, c2, r2;
    // The four results start without a value, so a failed parse must end the test before they are
    // read.
    ASSERT_TRUE(ParseCellRange(c.words, c1, r1, c2, r2, c.keepOrder)) << c.words[0] << " " << ErrorCode();
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{c.c1, c.r1, c.c2, c.r2})) << c.words[0];
  }
}

TEST(CellRangeWords, Errors) {
  // Row numbers start at 1, so "0" and "A0" fail. "B5:7", a cell joined to a bare row, has a code
  // of its own. "@ALL" fails because no table is given here to supply the bounds.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{""}, 1511}, {{"0"}, 1511}, {{"A0"}, 1511}, {{"B5:7"}, 2067}, {{"5", "2", "3"}, 1511},
      {{"B", "C4"}, 1511}, {{"@ALL"}, 1511}, {{"$3"}, 1511},
  };
  for (const auto& [words, code] : cases) {
    ClearError();
    int c1, r1, c2, r2;
    EXPECT_FALSE(ParseCellRange(words, c1, r1, c2, r2, false)) << words[0];
    EXPECT_EQ(ErrorCode(), code) << words[0];
  }
  ClearError();
}

TEST(CellRangeWords, TableBoundsAndAll) {
  // Three columns and five rows, so the last cell is C5, or (2, 4).
  DenseTable t(3, 5);
  int c1, r1, c2, r2;
  ASSERT_TRUE(ParseTableRange(t, {" @all "}, c1, r1, c2, r2, false, false, false));
  EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{0, 0, 2, 4}));
  // D6 is column 3 and row 5, each exactly one past the end. E1 is column 4, two past, and passes
  // only when the last argument is true.
  EXPECT_TRUE(ParseTableRange(t, {"D6"}, c1, r1, c2, r2, false, false, false));  // one past the end appends
  ClearError();
  EXPECT_FALSE(ParseTableRange(t, {"E1"}, c1, r1, c2, r2, false, false, false));
  EXPECT_EQ(ErrorCode(), 1511);
  ClearError();
  EXPECT_TRUE(ParseTableRange(t, {"E1"}, c1, r1, c2, r2, false, false, true));
}

TEST(CellRangeWords, AddressTexts) {
  // This function counts columns from 1, so 28 is "ab"; two letters end at 26 + 26 * 26 = 702,
  // which makes 703 "AAA". RangeAddressText takes zero-based numbers, column before row.
  EXPECT_EQ(ColumnLettersOfNumber(28, false), "ab");
  EXPECT_EQ(ColumnLettersOfNumber(703, true), "AAA");
  EXPECT_EQ(RangeAddressText(0, 0, 2, 4), "a1:c5");
  EXPECT_EQ(RowNumberText(-3), "1");
  EXPECT_TRUE(IsNumericRangeWord("$12"));
  EXPECT_FALSE(IsNumericRangeWord("B12"));
  EXPECT_TRUE(IsNumericRangeWord("2*3"));
}

TEST(ColourSpec, NamesAndFunctions) {
  ClearError();
  // Red sits in the lowest byte: @RGB(1, 2, 3) gives 0x030201, and the hex digits ff8000 turn
  // round to 0x0080FF.
  EXPECT_EQ(ParseColorSpec("RED"), 0x0000FF);
  EXPECT_EQ(ParseColorSpec(" ORANGE "), 0x007FFF);
  EXPECT_EQ(ParseColorSpec("@HEX(ff8000)"), 0x0080FF);
  EXPECT_EQ(ParseColorSpec("@RGB(1, 2, 3)"), 0x030201);
  // The fourth argument runs from the colour itself at 0 to white at 1.
  EXPECT_EQ(ParseColorSpec("@RGBADJ(255,0,0,1)"), 0xFFFFFF);
  EXPECT_EQ(ParseColorSpec("@RGBADJ(255,0,0,0)"), 0x0000FF);
  EXPECT_EQ(ErrorCode(), 0);
  for (const char* bad : {"@RGB(256,0,0)", "@HEX(ff80)", "@HEX(gg0000)", "PINK", "@RGB(1,2)"}) {
    ClearError();
    // A failed parse returns 0, which is also the value of black, so the error code has to tell
    // them apart.
    EXPECT_EQ(ParseColorSpec(bad), 0) << bad;
    EXPECT_EQ(ErrorCode(), kErrIllegalColor) << bad;
  }
  ClearError();
}

TEST(FontSpec, OptionsSizesAndFaces) {
  ClearError();
  LogFont f;
  int given = 0;
  // An unknown face falls back to Arial and is not reported in given, while the size and bold
  // beside it still count.
  ASSERT_TRUE(ParseFontSpec("12pt \"No Such Face\" +b", f, given));
  EXPECT_EQ(f.height, 12);
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.Face(), "Arial");
  EXPECT_EQ(given, kFontGivenSize | kFontGivenBold);
  // The same f and given are used again: given must describe this text alone, without the size and
  // bold bits of the last one. "-i" turns italic off and still counts as given; "u" without a sign
  // turns underline on.
  ASSERT_TRUE(ParseFontSpec("\"Courier New\" -i u", f, given));
  EXPECT_EQ(f.Face(), "Courier New");
  EXPECT_EQ(f.italic, 0);
  EXPECT_EQ(f.underline, 1);
  EXPECT_EQ(given, kFontGivenFace | kFontGivenItalic | kFontGivenUnderline);
  EXPECT_FALSE(ParseFontSpec("50", f, given));
  EXPECT_EQ(ErrorCode(), kErrFontSize);
  ClearError();
  EXPECT_FALSE(ParseFontSpec("nonsense", f, given));
  EXPECT_EQ(ErrorCode(), kErrFontOptions);
  ClearError();
  LogFont arial = default_table_font();
  EXPECT_EQ(FontSpecText(arial), "\"Arial\", 9, -b, -I, -u, -s, ");
}

}  // namespace
