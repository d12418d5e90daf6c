/*
 * Checks how a typed format text becomes a format code. Text that reads as a numeric format is
 * translated directly; other text is handed to a date reader, if one is installed, and the
 * caller's code changes only when that reader accepts it. The reader and the pending error are
 * shared between tests, so the fixture clears the error before a test and resets both afterwards.
 */
#include "core/base/display_format_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

struct TextCase {
  const char* text;
  FormatCode code;
};

class DisplayFormatText : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override {
    set_date_display_format_reader(nullptr);
    ClearError();
  }
};

TEST_F(DisplayFormatText, NumericTextsGiveTheirCodes) {
  // The parts of a text add up: in "ft+(..2%)" the t gives 0x1000, the plus 0x0800, the
  // parentheses 0x4000, the double point 0x2000 and the percent sign 0x8000, together 0xF800 over
  // 0x32. Digits stop at 15, so "f.40" and a bare "F" both end in F.
  const TextCase cases[] = {
      {"f.0", 0x0030},   {"f.4", 0x0034},  {"F", 0x003F},     {"g.3", 0x0023},  {"fT.2", 0x1032},
      {"f(.2)", 0x4032}, {"f.2%", 0x8032}, {"f..2", 0x2032},  {"f+.2", 0x0832}, {"\"e.5\"", 0x0045},
      {"c.9", 0x0019},   {"y.9", 0x0019},  {"p.1", 0x0051},   {"r.3", 0x0063},  {"f.40", 0x003F},
      {"ft+(..2%)", 0xF832}, {"+f.2", 0x0832},  {"+ft(.3)", 0x5833},
  };
  for (const TextCase& c : cases) {
    // Starting from a nonzero code shows that no old bits survive.
    FormatCode code = 0x1234;
    EXPECT_EQ(parse_display_format(code, c.text), c.code) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(ErrorCode(), 0) << c.text;
  }
}

TEST_F(DisplayFormatText, PadWidthIsRefusedAndLeavesTheCode) {
  FormatCode code = 0x0034;
  parse_display_format(code, "f12.2");
  EXPECT_EQ(ErrorCode(), kErrFormatPadWidth);
  EXPECT_EQ(code, 0x0034);
}

TEST_F(DisplayFormatText, TypeWithoutDisplayKindKeepsOnlyTheDigits) {
  FormatCode code = 0x0034;
  parse_display_format(code, "h.2");
  EXPECT_EQ(ErrorCode(), kErrNamedMessage);
  // Here the error comes with a changed code: the kind is cleared and the 2 is kept, whereas a
  // refused pad width leaves the code alone.
  EXPECT_EQ(code, 0x0002);
}

TEST_F(DisplayFormatText, UnreadableTextWithoutDateReaderChangesNothing) {
  FormatCode code = 0x0034;
  parse_display_format(code, "not a format");
  EXPECT_EQ(code, 0x0034);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(DisplayFormatText, NonNumericTextGoesToTheDateReaderWithTheTextAsTyped) {
  // Static, so that the lambda can write to it without a capture.
  static std::string seen;
  set_date_display_format_reader([](const char* text, FormatCode& code) {
    seen = text;
    if (std::strcmp(text, "YYYY-MM-dd") != 0) return false;
    EXPECT_EQ(code, 0x0019);  // the reader starts from nine fixed characters
    code = 0x0083;
    return true;
  });
  FormatCode code = 0x0034;
  EXPECT_EQ(parse_display_format(code, "YYYY-MM-dd"), 0x0083);
  EXPECT_EQ(seen, "YYYY-MM-dd");
  code = 0x0034;
  parse_display_format(code, "xyz");
  // The reader refused the text, so its starting value 0x0019 must not leak into the caller's
  // code.
  EXPECT_EQ(code, 0x0034);
}

TEST_F(DisplayFormatText, NumericCodesSurviveTheirOwnText) {
  const FormatCode codes[] = {0x0030, 0x0034, 0x1032, 0x4032, 0x8032, 0x2032, 0x0832, 0x0045, 0x0023, 0x0063};
  for (FormatCode original : codes) {
    const vstring text = format_code_text(&original, nullptr);
    FormatCode back = 0;
    parse_display_format(back, text.str().c_str());
    EXPECT_EQ(back, original) << text.str();
  }
}

}  // namespace
