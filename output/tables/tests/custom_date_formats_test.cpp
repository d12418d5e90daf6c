// Custom date display patterns and the codes they read into.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/custom_date_formats.h"

namespace {

// A pattern and the code it must give. Flags are added to the base code: "YYYY:Q" is 0x74, and the
// two-digit year in "YY:Q" adds 0x100.
struct Case {
  const char* text;
  uint16_t code;  // kind | subtype | flags
};

TEST(CustomDateFormats, Patterns) {
  // Day before month adds 0x2000 to the 0x80 of mm/dd/yyyy. Quotes around a pattern are dropped,
  // and the case of the hour letters matters.
  const Case cases[] = {
      {"YYYY-MM-DD", 0x83},        {"dd/mm/yyyy", 0x80 | 0x2000}, {"mm/dd/yyyy", 0x80},
      {"Mon dd, YYYY", 0x85},      {"Month dd YYYY", 0x86},       {"YYYY Month DD", 0x89},
      {"YYYY[Q]Q", 0x75},          {"YY:Q", 0x74 | 0x100},        {"YYYY-Mon", 0x79},
      {"YYYY:Q", 0x74},            {"YYYY", 0x71},                {"YYYY-MM", 0x76},
      {"YYYY[M]MM", 0x77},         {"Mon YYYY", 0x7A},            {"WF", 0x70},
      {"HH:MI:SS.SSS", 0xA5},      {"HH:MI", 0xA3},               {"hh:MI:SS", 0xA1},
      {"hm:MI am", 0xA6},          {"hm:MI:SS am", 0xA7},         {"YYYY-MM-DD HH:MI", 0x96},
      {"YYYY-MM-DD HH:MI:SS", 0x97}, {"mm/dd/yyyy hh:MI", 0x90},  {"\"YYYY-MM-DD\"", 0x83},
  };
  for (const Case& c : cases) {
    ClearError();
    // No pattern here expects 9, so a parser that returns true without setting the code is caught.
    uint16_t code = 9;
    ASSERT_TRUE(ParseCustomDateFormat(c.text, code)) << c.text << " " << ErrorCode();
    EXPECT_EQ(code, c.code) << c.text;
  }
}

TEST(CustomDateFormats, Rejected) {
  // "hm:MI" fails for want of the "am" that the accepted patterns carry.
  for (const char* text : {"hm:MI", "YYYY.Q", "YYYY xx", "abc", "mm-YYYY-dd HH"}) {
    ClearError();
    uint16_t code = 9;
    EXPECT_FALSE(ParseCustomDateFormat(text, code)) << text;
    EXPECT_EQ(ErrorCode(), kErrInvalidDisplayFormat) << text;
  }
  ClearError();
  uint16_t code = 9;
  // An empty text is refused as well, but leaves no error pending.
  EXPECT_FALSE(ParseCustomDateFormat("", code));
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(CustomDateFormats, FindFirstToken) {
  size_t pos = 99;
  int index = -1;
  // The search is case-sensitive: "yyyy" and "yy" are absent, so "YYYY" at position 6 wins;
  // ignoring case would find "yy" at 3.
  EXPECT_TRUE(FindFirstToken({"yyyy", "YYYY", "yy"}, "dd YY YYYY", pos, index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(pos, 6u);
  EXPECT_FALSE(FindFirstToken({"Q"}, "YYYY", pos, index));
  // A miss leaves the earlier position as it was.
  EXPECT_EQ(pos, 6u);
}

}  // namespace
