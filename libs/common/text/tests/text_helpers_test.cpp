/*
 * Tests the text helpers together with the Roman numeral functions of the number formats. Most
 * cases are tables of inputs and expected texts, run through one loop. Functions that write into a
 * caller's buffer return a length or fill a fixed width, so the tests build strings from explicit
 * lengths instead of relying on a NUL. The accent test changes the shared code page and has to put
 * it back.
 */
#include "libs/common/text/text_helpers.h"

#include "libs/common/numfmt/num_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tabrix::common {
namespace {

// The size passed on may be smaller than the real buffer, which lets a test provoke the "does not
// fit" result without risking the array.
std::string roman(uint32_t v, bool lower = false, int32_t size = 32) {
  char buf[32];
  return std::string(buf, static_cast<size_t>(roman_format(buf, size, static_cast<int>(v), lower)));
}

// Roman numerals come from the number formats; the cases are the ones dates rely on.
TEST(Roman, FormatsAndParses) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {{1994, "MCMXCIV"}, {4, "IV"}, {9, "IX"}, {3999, "MMMCMXCIX"}, {0, ""}, {48, "XLVIII"}, {2024, "MMXXIV"}};
  for (const auto& c : cases) {
    EXPECT_EQ(roman(c.value), c.text);
    // Zero formats as an empty text, so there is no numeral to scan back.
    if (c.value) {
      unsigned v = 0;
      EXPECT_EQ(roman_scan(&v, c.text, static_cast<int32_t>(std::strlen(c.text))),
                static_cast<int32_t>(std::strlen(c.text)));
      EXPECT_EQ(v, c.value);
    }
  }
  EXPECT_EQ(roman(1994, true), "mcmxciv");
  EXPECT_EQ(roman(1994, false, 6), "");  // does not fit
  // 3999 in the table still formats; 4000 yields no text.
  EXPECT_EQ(roman(4000), "");
  unsigned v = 0;
  // The two leading spaces count as consumed: 2 + 7 letters = 9.
  EXPECT_EQ(roman_scan(&v, "  mcmxciv", 9), 9);
  EXPECT_EQ(v, 1994u);
  EXPECT_EQ(roman_scan(&v, "XIIII", 5), 4);
  EXPECT_EQ(v, 13u);
  // Without a numeral the result is overwritten with 0, not left at the earlier 13.
  EXPECT_EQ(roman_scan(&v, "abc", 3), 0);
  EXPECT_EQ(v, 0u);
}

TEST(NumberWords, EnglishWords) {
  const struct {
    uint32_t value;
    const char* words;
  } cases[] = {{115, "one hundred and fifteen"},
               {21, "twenty-one"},
               {1000005, "one million and five"},
               {2000000000, "two billion"},
               {0, "zero"},
               {300, "three hundred"},
               {1234, "one thousand two hundred and thirty-four"},
               {4294967295u, "four billion two hundred and ninety-four million nine hundred and sixty-seven "
                             "thousand two hundred and ninety-five"}};
  for (const auto& c : cases) {
    char buf[200];
    EXPECT_EQ(std::string(buf, static_cast<size_t>(number_words(buf, 200, c.value))), c.words);
  }
  char small[5];
  // "one" fits in five bytes but " hundred" does not, so the result is 0 even though three letters
  // were written.
  EXPECT_EQ(number_words(small, 5, 115), 0);
}

TEST(TextCase, AsciiOnlyAndAccents) {
  char text[] = "Mixed \xC3\xA9 Case";
  EXPECT_STREQ(str_upper_inplace(text), "MIXED \xC3\xA9 CASE");
  EXPECT_STREQ(str_lower_inplace(text), "mixed \xC3\xA9 case");
  EXPECT_EQ(fold_accent_1252(0xE9), 0xE9);  // UTF-8 texts: nothing folded
  // The code page is global state; without the reset below, later tests in the same process would
  // fold accents too.
  set_ansi_code_page(1252);
  const struct {
    unsigned char in, out;
  } cases[] = {{0xE9, 'e'}, {0x8A, 'S'}, {0xDF, 's'}, {0xC6, 0xC6}, {0xFF, 'y'}, {0xD8, 'O'}, {'q', 'q'}};
  // The cast makes a failure print the byte's number instead of a raw character.
  for (const auto& c : cases) EXPECT_EQ(fold_accent_1252(c.in), c.out) << int(c.in);
  set_ansi_code_page(65001);
  EXPECT_EQ(hex_byte_text(10), "0a");
  EXPECT_EQ(hex_byte_text(255), "ff");
}

TEST(TextCase, OutsideQuotesOnly) {
  const struct {
    const char* in;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"if x = \"ab\"", "IF X = \"ab\"", "if x = \"ab\""},
      {"Say \"Hi\" and \"Bye\" Now", "SAY \"Hi\" AND \"Bye\" NOW", "say \"Hi\" and \"Bye\" now"},
      {"open \"Quote", "OPEN \"Quote", "open \"Quote"},  // an unclosed quote runs to the end
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upper_outside_quotes(c.in), c.upper) << c.in;
    EXPECT_EQ(lower_outside_quotes(c.in), c.lower) << c.in;
  }
}

// Each trim takes its own set of blanks: what one removes another keeps as data.
TEST(Trims, EachRemovesItsOwnBlanks) {
  const struct {
    const char* in;
    const char* white_space;
    const char* spaces_and_tabs;
    const char* line_ends;
    const char* spaces;
  } cases[] = {
      {"  a b  ", "a b", "a b", "a b", "a b"},
      {"\t a\t", "a", "a", "a", "\t a\t"},
      {"\r\n a \r\n", "a", "\r\n a \r\n", "a", "\r\n a \r\n"},
      {"\v\f a \f", "a", "\v\f a \f", "\v\f a \f", "\v\f a \f"},
      {" \t ", "", "", "", "\t"},
      {"", "", "", "", ""},
  };
  // The vertical tab and form feed row separates isspace trimming from the explicit sets, which
  // keep both characters.
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.in), c.white_space) << c.in;
    EXPECT_EQ(trim_spaces_and_tabs(c.in), c.spaces_and_tabs) << c.in;
    EXPECT_EQ(trim_blanks_and_line_ends(c.in), c.line_ends) << c.in;
    EXPECT_EQ(trim_spaces(c.in), c.spaces) << c.in;
  }
}

TEST(TextCase, ComparisonsFoldAsciiLettersOnly) {
  EXPECT_TRUE(equal_ignoring_case("Smpl @All", "SMPL @all"));
  EXPECT_FALSE(equal_ignoring_case("\xC3\x89", "\xC3\xA9"));  // É and é stay different
  // '[' and '{' differ by 0x20, just as 'A' and 'a' do, so folding by flipping that bit without a
  // range check would fail here.
  EXPECT_FALSE(equal_ignoring_case("[", "{"));               // the bytes beside the letters
  EXPECT_FALSE(equal_ignoring_case("ab", "abc"));
  EXPECT_TRUE(starts_with_ignoring_case("Group g1", "GROUP"));
  EXPECT_TRUE(starts_with_ignoring_case("x", ""));
  EXPECT_FALSE(starts_with_ignoring_case("GR", "GROUP"));
  EXPECT_EQ(char_lower('Q'), 'q');
  EXPECT_EQ(char_lower('\xC9'), '\xC9');
  EXPECT_EQ(lower_ascii("MiXeD \xC3\x89"), "mixed \xC3\x89");
  EXPECT_EQ(upper_ascii("MiXeD \xC3\xA9"), "MIXED \xC3\xA9");
}

TEST(QuotedFields, QuoteAndUnquote) {
  char field[8];
  quote_field(field, 8, "a\"b", 3, '"', false);
  // The quotes, two letters and the doubled inner quote take six bytes, and blanks fill the other
  // two.
  EXPECT_EQ(std::string(field, 8), "\"a\"\"b\"  ");
  quote_field(field, 1, "abc", 3, '"', false);
  EXPECT_EQ(field[0], ' ');
  quote_field(field, 5, "  abcdef ", 9, '\'', true);
  // Trimming comes first, then the two quotes leave room for three of the six letters.
  EXPECT_EQ(std::string(field, 5), "'abc'");

  char out[5];
  unquote_field(out, 5, "'it''s'", 7, false);
  EXPECT_EQ(std::string(out, 5), "it's ");
  unquote_field(out, 5, "abc", 3, false);
  EXPECT_EQ(std::string(out, 5), "abc  ");
  unquote_field(out, 5, "  \"x\"  ", 7, true);
  // Only after trimming do the quotes stand at both ends, where they are recognised and removed.
  EXPECT_EQ(std::string(out, 5), "x    ");
}

}  // namespace
}  // namespace tabrix::common
