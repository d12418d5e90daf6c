/*
 * Checks that a range's zero-based bounds, its sheet name and its $A$1 text agree, whichever way
 * the range was set. References go from text to bounds through parse, and from bounds back to text
 * through set, offset_from and the format functions, with the limits of 1048576 rows and 16384
 * columns tested from both sides. The last test covers the conversion between spreadsheet date
 * serials and day numbers in both date systems. Each test builds its own ranges and touches no
 * files.
 */
#include "libs/tabrixio/spreadsheet/sheet_range.h"

#include <gtest/gtest.h>

#include <cmath>

#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io {
namespace {

// Bounds are zero-based and inclusive. In a case that must fail they are placeholders, since the
// loop then checks only that the range is empty.
struct parse_case {
  const char* text;
  bool ok;
  const char* sheet;
  int32_t first_row, first_column, last_row, last_column;
  const char* a1;
};

TEST(SheetRange, ParsesReferences) {
  // In the first case the equals sign is dropped and B3 becomes row 2, column 1. A missing row
  // number stretches the range to the sheet's edge, so A1:B ends at row 1048575. XFE1 and A1048577
  // lie one past the last column and row, and B5:A1 is refused, not reordered.
  const parse_case cases[] = {
      {"=Sheet 2!B3:D10", true, "Sheet 2", 2, 1, 9, 3, "$B$3:$D$10"},
      {"'My data'!A1", true, "My data", 0, 0, 0, 0, "$A$1"},
      {"R2C3:R4C5", true, "", 1, 2, 3, 4, "$C$2:$E$4"},
      {"A:C", true, "", 0, 0, 1048575, 2, "$A$1:$C$1048576"},
      {"A1:B", true, "", 0, 0, 1048575, 1, "$A$1:$B$1048576"},
      {"$a$1:$b$2", true, "", 0, 0, 1, 1, "$A$1:$B$2"},
      {"AA10", true, "", 9, 26, 9, 26, "$AA$10"},
      {"XFD1048576", true, "", 1048575, 16383, 1048575, 16383, "$XFD$1048576"},
      {"B5:A1", false, "", 0, 0, -1, -1, ""},
      {"XFE1", false, "", 0, 0, -1, -1, ""},
      {"A1048577", false, "", 0, 0, -1, -1, ""},
      {"A0", false, "", 0, 0, -1, -1, ""},
      {"A1:B2 junk", false, "", 0, 0, -1, -1, ""},
      {"Sheet/1!A1", false, "", 0, 0, -1, -1, ""},
      {"#REF!A1", false, "", 0, 0, -1, -1, ""},
      {"", false, "", 0, 0, -1, -1, ""},
  };
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.text);
    SheetRange r;
    EXPECT_EQ(r.parse(c.text), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(r.empty());
      continue;
    }
    EXPECT_EQ(r.sheet_name, c.sheet);
    EXPECT_EQ(r.first_row, c.first_row);
    EXPECT_EQ(r.first_column, c.first_column);
    EXPECT_EQ(r.last_row, c.last_row);
    EXPECT_EQ(r.last_column, c.last_column);
    EXPECT_EQ(r.text, c.a1);
  }
}

TEST(SheetRange, TextQuotesNamesWithBlanksOrCommas) {
  SheetRange r;
  ASSERT_TRUE(r.parse("=Sheet 2!B3:D10"));
  // The quotes come from the blank in the name, not from the input, which had none.
  EXPECT_EQ(r.to_text(), "\"Sheet 2\"!$B$3:$D$10");
  ASSERT_TRUE(r.parse("Data!C4"));
  EXPECT_EQ(r.to_text(), "Data!$C$4");
  // Two cell references keep the two-part text for one cell.
  ASSERT_TRUE(r.parse("A1:A1"));
  EXPECT_EQ(r.text, "$A$1:$A$1");
  r.clear();
  EXPECT_EQ(r.to_text(), "");
}

TEST(SheetRange, SheetNames) {
  SheetRange r;
  EXPECT_FALSE(r.set_sheet_name("#REF"));
  EXPECT_FALSE(r.set_sheet_name("a/b"));
  EXPECT_FALSE(r.set_sheet_name("'quoted'"));
  // The limit is 255 characters, so 256 fails and 255 passes.
  EXPECT_FALSE(r.set_sheet_name(std::string(256, 'x').c_str()));
  EXPECT_TRUE(r.set_sheet_name(std::string(255, 'x').c_str()));
  EXPECT_TRUE(r.set_sheet_name("Données 2020"));
  EXPECT_EQ(r.sheet_name, "Données 2020");
}

TEST(SheetRange, FormatsReferences) {
  EXPECT_EQ(format_cell_reference(1048575, 16383, true), "$XFD$1048576");
  // Row comes first, then column, both from 0. Column letters count in 26s without a zero digit:
  // 25 is Z, 26 is AA, 26 + 676 - 1 = 701 is ZZ, and 702 starts the three-letter names.
  EXPECT_EQ(format_cell_reference(0, 25, false), "Z1");
  EXPECT_EQ(format_cell_reference(0, 26, false), "AA1");
  EXPECT_EQ(format_cell_reference(0, 701, false), "ZZ1");
  EXPECT_EQ(format_cell_reference(0, 702, false), "AAA1");
  std::string t;
  // Row index 1048576 is one past the last row, and the refusal leaves the output text empty.
  EXPECT_FALSE(format_range_reference(t, 0, 0, 1048576, 0, false));
  EXPECT_TRUE(t.empty());
  // Transposed, the row and column limits change places.
  EXPECT_TRUE(format_range_reference(t, 0, 0, 16383, 1048575, false, true));
  EXPECT_FALSE(format_range_reference(t, 0, 0, 16384, 0, false, true));
  SheetRange r;
  EXPECT_TRUE(r.set("S", 1, 1, 1, 1));
  EXPECT_EQ(r.text, "$B$2");
  SheetRange o;
  // All four numbers are offsets from B2, not sizes: the first corner is 1 row down and 2 columns
  // right, D3, and the last is 3 down and 4 right, F5.
  EXPECT_TRUE(o.offset_from(r, 1, 2, 3, 4));
  EXPECT_EQ(o.text, "$D$3:$F$5");
}

TEST(SpreadsheetDates, SerialsAndDayNumbers) {
  // 1900-03-01 is day 693654 (0 = 0001-01-01); the fictitious 1900-02-29 (serial 60) and
  // 1900-02-28 (serial 59) are the same day.
  EXPECT_EQ(serial_to_day_number(0.5, false), 0.5);
  // From serial 61 on, the day number is the serial plus 693593. Below 60 it is the serial plus
  // 693594, because the fictitious leap day has not been counted yet.
  EXPECT_EQ(serial_to_day_number(61, false), 693654);
  EXPECT_EQ(serial_to_day_number(59, false), 693653);
  EXPECT_EQ(serial_to_day_number(60, false), 693653);
  EXPECT_EQ(serial_to_day_number(1, false), 693595);  // 1900-01-01
  EXPECT_EQ(serial_to_day_number(0, true), 0);
  EXPECT_EQ(serial_to_day_number(1, true), 695056);  // 1904-01-02
  EXPECT_EQ(day_number_to_serial(693654, false), 61);
  EXPECT_EQ(day_number_to_serial(695056, true), 1);
  // A day this far before 1900 has no serial, which is reported as NaN.
  EXPECT_TRUE(std::isnan(day_number_to_serial(-3, false)));
  // 2020-01-31 is serial 43861 (the value a spreadsheet program stores).
  EXPECT_EQ(day_number_to_serial(serial_to_day_number(43861, false), false), 43861);
}

}  // namespace
}  // namespace tabrix::io
