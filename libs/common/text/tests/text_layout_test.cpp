// Display widths of UTF-8 texts and padding by them. Expected widths follow the East Asian Width
// property of Unicode (Python's unicodedata.east_asian_width: W and F take two columns).
#include <gtest/gtest.h>

#include "libs/common/text/text_layout.h"

namespace {

using namespace tabrix::common;

TEST(TextLayout, DisplayWidths) {
  const struct {
    const char* text;
    size_t width;
  } cases[] = {
      {"", 0},
      {"GDP", 3},
      {"Z\xC3\xBCrich", 6},                            // Zürich: ü is two bytes, one column
      {"\xE6\x9D\xB1\xE4\xBA\xAC", 4},                 // 東京: wide
      {"\xEF\xBC\xA1", 2},                             // fullwidth A
      {"\xEF\xBD\xB1", 1},                             // halfwidth katakana A
      {"e\xCC\x81", 1},                                // e and a combining acute accent
      {"\xF0\x9F\x98\x80", 2},                         // an emoji
      {"\xE2\x82\xAC" "5", 2},                         // €5
      {"a\xFF" "b", 3},                                // a stray byte counts as one
      {"ab\xC3", 3},                                   // so does a cut sequence
      {"\xC3(", 2},                                    // a lead byte without its continuation
  };
  for (const auto& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.text;
}

TEST(TextLayout, PaddingByColumns) {
  EXPECT_EQ(pad_to_width("Z\xC3\xBCrich", 8, false), "Z\xC3\xBCrich  ");
  EXPECT_EQ(pad_to_width("\xE6\x9D\xB1", 4, true), "  \xE6\x9D\xB1");
  EXPECT_EQ(pad_to_width("toolong", 3, true), "toolong");
}

// Every kind of break becomes the one asked for; a break at the very end counts once.
TEST(TextLayout, LineEnds) {
  EXPECT_EQ(with_line_ends("a\r\nb\rc\nd\r\n", kTextLineEnd), "a\nb\nc\nd\n");
  EXPECT_EQ(with_line_ends("a\nb\n\n", kCsvLineEnd), "a\r\nb\r\n\r\n");
  EXPECT_EQ(with_line_ends("\r\r\n", kTextLineEnd), "\n\n");
  EXPECT_EQ(with_line_ends("", kTextLineEnd), "");
}

}  // namespace
