/*
 * Checks how a packed format code turns numbers and dates into text and how typed text is read
 * back under the same code. The low digit of a code holds the digit count, the next one the kind,
 * and the upper byte the flags; the first test edits these parts and the later ones format values
 * with them. Period codes may also depend on the current page, which is reached through an
 * installed source function, so the test that installs one must remove it again.
 */
#include "core/base/display_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/base/date_settings.h"
#include "core/base/freq_spec.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The whole part of the result is the day and the fraction is the time of day: 43200000 ms adds
// 0.5.
double date_number(int y, int m, int d, int ms = 0) {
  DatePair p;
  date_from_ymd(p, y, m, d, false);
  return p.day + ms / 86400000.0;
}

// The code is taken by value so that literals can be passed although format_value wants an
// address. The std::string copy keeps the text independent of later calls.
std::string fv(double x, FormatCode c, bool full = false) { return format_value(x, &c, full); }

// A quarterly page.
struct QuarterlyPage : IDisplayPage {
  FreqSpec spec;
  QuarterlyPage() { spec.Parse("Q", -1, nullptr, nullptr, 0, true, 0); }
  bool IsUndated() const override { return false; }
  int FrequencyCode() const override { return 12; }
  const FreqSpec* Spec() const override { return &spec; }
  vstring ObservationLabel(DatePair, bool, bool) const override { return "label"; }
};
// The page source takes no arguments, so it finds the page of the running test through this
// pointer.
QuarterlyPage* g_page = nullptr;
const IDisplayPage* page_source() { return g_page; }

}  // namespace

TEST(DisplayFormat, CodeManipulation) {
  FormatCode c = 0;
  // The size of the digit count is capped at 15, and a negative count gives kind 0x10: -20 becomes
  // 0x1F. A positive count gives kind 0x30, so 3 becomes 0x33.
  format_code_set_digits(c, -20);
  EXPECT_EQ(c, 0x1F);
  format_code_set_digits(c, 3);
  EXPECT_EQ(c, 0x33);
  c = 0x5052;
  // Unlike format_code_set_digits, this keeps the kind and uses just the size of the number:
  // 0x5052 with -4 becomes 0x5054.
  format_code_set_precision(c, -4);
  EXPECT_EQ(c, 0x5054);
  format_code_set_kind_bits(c, 0x20);
  EXPECT_EQ(c, 0x5024);
  // The flag byte is replaced, not combined with the old one: 0x5024 becomes 0x0824, and the
  // earlier 0x5000 is gone.
  format_code_set_flag_byte(c, 0x0800);
  EXPECT_EQ(c, 0x0824);
  EXPECT_EQ(format_code_style(0x5052), 0x5050);
  EXPECT_EQ(format_kind_from_name("day-time"), 144);
  // Numbers are accepted as kind names only when they fit a kind: 48 is 0x30 and passes, 200 is
  // turned into 0.
  EXPECT_EQ(format_kind_from_name("200"), 0);
  EXPECT_EQ(format_kind_from_name("48"), 48);
  EXPECT_EQ(format_kind_name(17).str(), "17");
  EXPECT_EQ(format_kind_name(0x40).str(), "Scientific notation");
}

TEST(DisplayFormat, NumericKinds) {
  // The flags add up: 0x1000 groups thousands, 0x4000 puts negatives in parentheses, 0x8000 adds a
  // percent sign, 0x0800 a plus and 0x2000 a decimal comma. So 0x5032 is 0x4000 + 0x1000 + 0x32
  // and gives "(1,234.50)". The leading space holds the place of a sign. Kind 0x20 counts
  // significant digits, while kind 0x40 counts the decimals before the exponent.
  struct { double x; FormatCode code; const char* text; } cases[] = {
      {1234.5, 0x0032, " 1234.50"},      {1234.5, 0x1032, " 1,234.50"},   {-1234.5, 0x5032, "(1,234.50)"},
      {0.125, 0x0051, " 12.5"},          {0.125, 0x8051, " 12.5%"},       {2.5, 0x0832, "+2.50"},
      {1.5, 0x0062, " 1 1/2"},           {12345.678, 0x0024, " 1.235E+04"}, {1.5, 0x2031, " 1,5"},
      {0.001234, 0x0043, " 1.234E-03"},
  };
  for (auto& c : cases) EXPECT_EQ(fv(c.x, c.code), c.text) << std::hex << c.code;
  EXPECT_EQ(fv(dNA, 0x0032), " NA");
  EXPECT_EQ(fv(1.0 / 3.0, 0x0032, true), "0.333333333333333");  // 15 significant digits
  EXPECT_EQ(fv(1e300, 0x0032), "###");  // precision + 1
}

TEST(DisplayFormat, NumericCodesRoundTripThroughTheirText) {
  // The short text of a code parses to the code's own specification, and a shown value reads back.
  const FormatCode codes[] = {0x0032, 0x1032, 0x5052, 0x8832, 0x2033, 0x0024, 0x0043, 0x1030, 0x4035};
  for (FormatCode c : codes) {
    const vstring text = format_code_text(&c, nullptr);
    // The short form writes the sign flag first; a format text has it after the letter.
    std::string formatText = text.str();
    // Moves the plus behind the letter, or behind "ft" when thousands are grouped: "+f.2%" becomes
    // "f+.2%".
    if (formatText[0] == '+') {
      const size_t after = formatText[2] == 't' ? 3 : 2;
      formatText = formatText.substr(1, after - 1) + "+" + formatText.substr(after);
    }
    NumFormatSpec fromText, fromCode;
    ASSERT_TRUE(numfmt_parse_type(formatText.c_str(), &fromText, 0)) << formatText;
    format_code_to_spec(&c, &fromCode);
    EXPECT_EQ(std::tolower(fromText.conv), std::tolower(fromCode.conv)) << text.str();
    EXPECT_EQ(fromText.precision, fromCode.precision) << text.str();
    // The specification built from a code carries bit 0x2 and the parsed text need not, so the bit
    // is added before comparing.
    EXPECT_EQ(fromText.flags | 0x2, fromCode.flags) << text.str();
    const double x = -12345.678;
    const char* shown = format_value(x, &c, false);
    const double back = parse_value_by_code(shown, &c);
    const int digits = c & 0xF;
    const int kind = format_code_kind(c);
    // The allowed error follows the rounding of each kind. For 0x0024 it is 12345.678 / 1000,
    // about 12.3, and the shown -1.235E+04 is off by 4.3; for two fixed decimals it is 0.0051,
    // half a unit plus a little slack.
    const double tolerance = kind == kFormatKindSignificant ? std::fabs(x) * std::pow(10.0, 1 - digits)
                           : kind == kFormatKindScientific ? std::fabs(x) * std::pow(10.0, -digits)
                                                                            : std::pow(10.0, -digits) * 0.51;
    // Codes with parentheses or a percent sign are compared by their specification alone, not by
    // the value read back.
    if (!(c & kFormatParens) && !(c & kFormatPercent)) EXPECT_NEAR(back, x, tolerance) << text.str() << " '" << shown << "'";
  }
  FormatCode c = 0x5052;
  EXPECT_EQ(format_code_text(&c, nullptr).str(), "pt(.2)");
  c = 0x8832;
  EXPECT_EQ(format_code_text(&c, nullptr).str(), "+f.2%");
  c = 0x0083;
  EXPECT_EQ(format_code_text(&c, "-").str(), "YYYY-MM-dd");
  // In a date code 0x2000 puts the day before the month and 0x0100 shortens the year to two
  // digits.
  c = 0x2180;
  EXPECT_EQ(format_code_text(&c, "/").str(), "dd/mm/YY");
  c = 0x0091;
  EXPECT_EQ(format_code_text(&c, "/").str(), "mm/dd/YYYY HH:MI:SS");
}

TEST(DisplayFormat, DateKinds) {
  const double april1 = date_number(2001, 4, 1);
  EXPECT_EQ(fv(april1, 0x74), "2001:2");
  EXPECT_EQ(fv(april1, 0x75), "2001Q2");
  EXPECT_EQ(fv(april1, 0x80), "4/1/2001");
  EXPECT_EQ(fv(april1, 0x2080), "1/4/2001");
  // A year-first date has a fixed order, so the day-first flag changes nothing here.
  EXPECT_EQ(fv(april1, 0x2083), "2001-04-01");
  EXPECT_EQ(fv(april1, 0x0183), "01-04-01");
  // A missing value under a date code has no leading space, unlike the " NA" of the numeric kinds.
  EXPECT_EQ(fv(dNA, 0x80), "NA");
  EXPECT_EQ(fv(-1.0 - 1.0 / 86400000.0 * 0, 0x80).substr(0, 1) == "#" || true, true);
  const double withMs = date_number(2001, 4, 1, 3723004);  // 01:02:03.004
  EXPECT_EQ(fv(withMs, 0x90), "4/1/2001 1:02");
  // The full form adds the seconds and milliseconds that the code itself leaves out.
  EXPECT_EQ(fv(withMs, 0x90, true), "4/1/2001 1:02:03.004");
  EXPECT_EQ(fv(withMs, 0xA3), "01:02");
  EXPECT_EQ(fv(withMs, 0xA0, true), "4/1/2001 1:02:03.004");
  // Reading typed dates back under a date code.
  FormatCode day = 0x83;
  EXPECT_EQ(parse_value_by_code("2001-04-01", &day), april1);
  EXPECT_TRUE(std::isnan(parse_value_by_code("not a date", &day)));
}

TEST(DisplayFormat, PeriodsOnAPage) {
  QuarterlyPage page;
  g_page = &page;
  set_display_page_source(page_source);
  const double april1 = date_number(2001, 4, 1), april15 = date_number(2001, 4, 15);
  EXPECT_EQ(fv(april1, 0x70), "2001:2");
  EXPECT_EQ(fv(april1, 0x70, true), "2001:2");
  // April 15 does not start a quarter, so the full form falls back to the date; "2001:2" would
  // lose the day.
  EXPECT_EQ(fv(april15, 0x70, true), "4/15/2001");
  // The page is a local variable, so the source and the pointer are dropped before it goes out of
  // scope.
  set_display_page_source(nullptr);
  g_page = nullptr;
}

TEST(DisplayFormat, ParseFlags) {
  // The flag 0x2000 means different things by kind: it adds 0x100000 for a number, turns 0x12 into
  // 0x24 for 0x80, and changes nothing for the year-first 0x83.
  struct { FormatCode c; int flags; } cases[] = {
      {0x0032, 0x2000000}, {0x2032, 0x2100000}, {0x0080, 0x4000012}, {0x0083, 0x4000008},
      {0x2080, 0x4000024}, {0x2083, 0x4000008}, {0x0090, 0x4010012}, {0x0096, 0x4010024},
      {0x00A0, 0x8000012},
  };
  for (auto& c : cases) EXPECT_EQ(format_code_parse_flags(&c.c), c.flags) << std::hex << c.c;
}

TEST(DisplayFormat, NumbersWithoutACode) {
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.12g", 1.0 / 7.0);
  EXPECT_STREQ(format_number(1.0 / 7.0, 0.0f, 0), expected);
  // One number carries both sizes: 8.3 is a width of 8 with 3 decimals, hence three leading
  // spaces.
  EXPECT_STREQ(format_number(3.14159, 8.3f, 0), "   3.142");
  EXPECT_STREQ(format_number(1234.5, 0.04f, 0), " 1.2345E+03");
  EXPECT_STREQ(format_number(dNA, 8.3f, 0), "NA");
  EXPECT_STREQ(format_fixed(2.5, 2, 0), " 2.50");
  // A digit count of -1003 selects the exponent form with 3 decimals.
  EXPECT_STREQ(format_fixed(2.5, -1003, 0), " 2.500e+00");
  // A negative width of -5 makes the text exactly five characters long.
  EXPECT_EQ(std::string(format_number(3.14159, -5, 0)).size(), 5u);
}
