/*
 * Checks the number engine against fixed texts, round trips and guard bytes. Most formatting tests
 * go through fmt, which parses a format text, formats into a buffer prefilled with 'Z' and returns
 * text, result code and status together. Other tests call the writers, scanners and power
 * functions directly. Texts are built from the returned length, because a terminator is written
 * only when there is room.
 */
#include "libs/common/numfmt/num_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace tc = tabrix::common;

namespace {

struct Formatted {
  std::string text;
  int rc;
  int status;
};

// size is the room offered to num_format, while the real buffer has 128 bytes, so a write past
// size lands on a 'Z' and can be seen.
Formatted fmt(double x, const char* format, int size = 64, int digits = 15) {
  tc::NumFormatSpec spec;
  EXPECT_TRUE(tc::numfmt_parse_type(format, &spec, 0)) << format;
  char buf[128];
  std::memset(buf, 'Z', sizeof buf);
  int status = -1, length = -1;
  const int rc = tc::num_format(x, spec, buf, size, &status, &length, digits);
  EXPECT_LE(length, size);
  // This matters when the text fills size exactly: the byte right after it must still be 'Z'.
  EXPECT_EQ(buf[size < 128 ? size : 127] == 'Z' || length < size, true) << "wrote past the size";
  return {std::string(buf, static_cast<size_t>(length)), rc, status};
}

struct Case {
  double x;
  const char* format;
  const char* text;
};

// Texts from the format rules; the rounding cases agree with Python's decimal module rounding
// the shortest decimal form half up (Decimal(repr(x)).quantize(..., ROUND_HALF_UP)), and the
// exponent cases with Python's '%.3e' / '%g'.
const Case kCases[] = {
    {1234.5, "ft.2", "1,234.50"},
    {1234.5, "ft..2", "1.234,50"},
    {1234.5, "f..2", "1234,50"},
    {1234.5, "g.3", "1.23e+03"},
    {1234.5, "f.0", "1235"},
    {1234.5, "f#.0", "1235."},
    {-0.5, "f(.1)", "(0.5)"},
    {0.5, "f(.1)", "0.5 "},
    {0.006, "f.2", "0.01"},
    {0.001, "f.2", "0.00"},
    {0.0001, "f.2", "0.00"},
    {9.99, "f.1", "10.0"},
    {99.96, "g.3", "100"},
    {9.999, "g.3", "10"},
    {255, "h", "FF"},
    {255, "h04", "00FF"},
    {42, "i05", "00042"},
    {1.5, "r.2", "1 1/2"},
    {0.75, "r.2", "3/4"},
    {3, "r.2", "3"},
    {0.1, "g.6", "0.1"},
    {0.1, "z.6", "0.100000"},
    {1e-5, "g.6", "1e-05"},
    {1e-5, "G.6", "1E-05"},
    {1e100, "g.6", "1e+100"},
    {0.125, "p.1", "12.5"},
    {0.125, "p.1%", "12.5%"},
    {1.23, "s.2", "123"},
    {-3.5, "f010.2", "-000003.50"},
    {-3.5, "g(10.2)", "     (3.5)"},
    {3.5, "g(10.2)", "      3.5 "},
    {7, "i5", "    7"},
    // Hard cases: zero, negative zero, extremes, rounding at .5.
    {0.0, "f.2", "0.00"},
    {-0.0, "f.2", "0.00"},
    {0.0, "g", "0"},
    {0.0, "e.2", "0.00e+00"},
    {1e300, "e.3", "1.000e+300"},
    {1e-300, "e.3", "1.000e-300"},
    {-1e-100, "e.3", "-1.000e-100"},
    {1e300, "g", "1e+300"},
    {1e-300, "g", "1e-300"},
    {0.125, "f.2", "0.13"},
    {2.675, "f.2", "2.68"},
    {1.005, "f.2", "1.01"},
    {0.045, "f.2", "0.05"},
    {0.5, "f.0", "1"},
    {1.5, "f.0", "2"},
    {2.5, "f.0", "3"},
    {-2.5, "f.0", "-3"},
    {-0.0049, "f.2", "-0.00"},
    {1e-7, "f.9", "0.000000100"},
    {123456.789, "f.2", "123456.79"},
    {0.1 + 0.2, "g", "0.3"},
    {123456, "g.4", "1.235e+05"},
    {1e21, "f.2", "1000000000000000000000.00"},
    {1.0 / 3.0, "f", "0.333333333333333"},
    {5e-324, "g", "4.94065645841247e-324"},
};

}  // namespace

// Rounding works on the 15-digit decimal form, not on the binary value. The double 1.005 lies
// slightly below 1.005, yet "f.2" must give 1.01.
TEST(NumFormat, TableOfCases) {
  for (const Case& c : kCases) EXPECT_EQ(fmt(c.x, c.format).text, c.text) << c.format << " of " << c.x;
}

TEST(NumFormat, SeventeenDigitsShowTheBinaryValue) {
  // Python: '%.17g' % (0.1 + 0.2) == '0.30000000000000004'.
  EXPECT_EQ(fmt(0.1 + 0.2, "g.17", 64, 17).text, "0.30000000000000004");
  // The digit limit wins over the precision: at 15 digits the sum is 0.300000000000000, and 'g'
  // drops the zeros.
  EXPECT_EQ(fmt(0.1 + 0.2, "g.17", 64, 15).text, "0.3");
}

TEST(NumFormat, SeventeenDigitsAreExactAcrossTheRange) {
  // Python: repr(1.7976931348623157e308) and '%.17g' of the smallest subnormal.
  EXPECT_EQ(fmt(1.7976931348623157e308, "g.17", 64, 17).text, "1.7976931348623157e+308");
  EXPECT_EQ(fmt(4.9406564584124654e-324, "g.17", 64, 17).text, "4.9406564584124654e-324");
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 rng(3);
  tc::NumFormatSpec g17, any;
  g17.precision = 17;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns spread over the whole exponent range, unlike random values from an
    // interval. NaNs and infinities among them are skipped.
    const uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    char b[64];
    int len = 0;
    tc::num_format(x, g17, b, sizeof b, nullptr, &len, 17);
    double back = 0;
    int failed = 0;
    // Without a used pointer the scan must consume the whole text. 17 significant digits identify
    // any finite double, so the value read back must be equal, not just close.
    ASSERT_EQ(tc::num_scan(any, b, len, nullptr, &back, &failed), 0) << b;
    ASSERT_EQ(back, x) << std::string(b, static_cast<size_t>(len));
  }
}

TEST(NumFormat, NoRoomFillsHashes) {
  // Seven integer digits cannot fit in six columns, so hashes fill the width; status tells the
  // sign of the number, 5 here and 6 for the negative one below.
  Formatted r = fmt(1234567.5, "f=6.2");
  EXPECT_EQ(r.text, "######");
  EXPECT_EQ(r.rc, tc::kNumNoRoom);
  EXPECT_EQ(r.status, 5);
  r = fmt(-1234567.5, "f=6.2");
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(fmt(1234567.5, "f10.2").text, "1234567.50");
  // "12345678.90" needs 11 characters. Dropping one decimal makes it fit in 10, which is reported
  // as fewer digits rather than no room.
  r = fmt(12345678.9, "f=10.2");
  EXPECT_EQ(r.text, "12345678.9");
  EXPECT_EQ(r.rc, tc::kNumFewerDigits);
}

// The result code is the same for all non-finite values; only status tells NaN, +inf and -inf
// apart.
TEST(NumFormat, NotFiniteGivesBlanks) {
  const double inf = std::numeric_limits<double>::infinity();
  Formatted r = fmt(std::nan(""), "f8.2");
  EXPECT_EQ(r.text, "        ");
  EXPECT_EQ(r.rc, tc::kNumNotFinite);
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(fmt(inf, "f8.2").status, 7);
  EXPECT_EQ(fmt(-inf, "f8.2").status, 8);
}

TEST(NumFormat, NeverWritesBeyondTheSize) {
  const double values[] = {1e300, -1e-300, 123456789.125, 0.5, -7};
  const char* formats[] = {"g", "f.2", "e.10", "ft.2", "r.3", "h", "p.1%", "f(.3)", "i08"};
  // Starting at 0 covers a buffer without any room, where even a terminator would be a write too
  // far.
  for (int size = 0; size < 12; ++size)
    for (double v : values)
      for (const char* f : formats) {
        tc::NumFormatSpec spec;
        ASSERT_TRUE(tc::numfmt_parse_type(f, &spec, 0));
        char buf[32];
        std::memset(buf, 'Z', sizeof buf);
        int length = -1;
        tc::num_format(v, spec, buf, size, nullptr, &length, 15);
        for (int k = size; k < 32; ++k) ASSERT_EQ(buf[k], 'Z') << f << " size " << size;
        ASSERT_LE(length, size);
      }
}

TEST(NumFormat, ParseRejectsAndAccepts) {
  tc::NumFormatSpec s;
  // Three ways to fail: a precision of 0 under 'g', a parenthesis left open, and a leftover
  // character.
  EXPECT_FALSE(tc::numfmt_parse_type("g.0", &s, 0));
  EXPECT_FALSE(tc::numfmt_parse_type("f(10.2", &s, 0));
  EXPECT_FALSE(tc::numfmt_parse_type("f.2x", &s, 0));
  ASSERT_TRUE(tc::numfmt_parse_type("12.3", &s, 0));
  EXPECT_EQ(s.conv, 'g');
  EXPECT_EQ(s.width, 12);
  EXPECT_EQ(s.precision, 3);
  ASSERT_TRUE(tc::numfmt_parse_type("", &s, 0));
  EXPECT_EQ(s.precision, tc::kNumPrecisionAbsent);
  ASSERT_TRUE(tc::numfmt_parse_type("y.5", &s, 0));
  EXPECT_EQ(s.conv, 'c');
  // Parsing and writing back must give the same text, with zero padding, width, precision and
  // percent sign kept.
  ASSERT_TRUE(tc::numfmt_parse_type("ft010.2%", &s, 0));
  char text[32];
  ASSERT_TRUE(tc::numfmt_to_text(s, text, sizeof text, nullptr));
  EXPECT_STREQ(text, "ft010.2%");
}

TEST(NumFormat, IntegerWriters) {
  char b[16];
  // 11 and 12 take "th" although 21 and 22 take "st" and "nd", so the last digit alone does not
  // decide.
  struct { unsigned v; const char* text; } ordinals[] = {{11, "11th"}, {22, "22nd"}, {101, "101st"}, {21, "21st"}, {12, "12th"}, {3, "3rd"}};
  for (auto& o : ordinals) {
    const int n = tc::format_uint_digits(b, sizeof b, o.v, 10, 0, tc::kNumOrdinal);
    EXPECT_EQ(std::string(b, static_cast<size_t>(n)), o.text);
  }
  EXPECT_EQ(tc::format_uint_digits(b, 2, 12345, 10, 0, 0), 0);
  // The return value is 0 here, so the hashes are read by the buffer size instead.
  EXPECT_EQ(std::string(b, 2), "##");
  int n = tc::format_int_base(b, 8, -42, 10, 6, 0);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "   -42");
  // The value is 2^36, or 16^9, beyond 32 bits: a one and nine zeros in hexadecimal.
  n = tc::format_whole_base(b, 16, 4294967296.0 * 16, 16, 0, 0);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "1000000000");
  // The 16 digits fill the buffer exactly and leave no room for a terminator.
  n = tc::format_whole_base(b, 16, 1e15, 10, 0, 0);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "1000000000000000");
}

TEST(NumFormat, RomanNumerals) {
  char b[16];
  int n = tc::roman_format(b, sizeof b, 4, false);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "IV");
  n = tc::roman_format(b, sizeof b, 4, true);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "iv");
  n = tc::roman_format(b, sizeof b, 1999, false);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "MCMXCIX");
  EXPECT_EQ(tc::roman_format(b, sizeof b, 0, false), 0);
  // "MCMXCIX" needs seven characters; with three the writer returns 0.
  EXPECT_EQ(tc::roman_format(b, 3, 1999, false), 0);
}

TEST(NumFormat, PowersAndExponents) {
  EXPECT_EQ(tc::pow10(0), 1.0);
  EXPECT_EQ(tc::pow10(22), 1e22);
  // Exact equality holds because a negative power is computed as this same division.
  EXPECT_EQ(tc::pow10(-3), 1.0 / 1000.0);
  EXPECT_TRUE(std::isinf(tc::pow10(512)));
  EXPECT_EQ(tc::decimal_exponent(999.0), 2);
  EXPECT_EQ(tc::decimal_exponent(1000.0), 3);
  EXPECT_EQ(tc::decimal_exponent(0.001), -3);
  EXPECT_EQ(tc::decimal_exponent(0.0), -309);
  double m = 0;
  int c = 0;
  tc::decimal_normalize(&m, &c, -1234.5, 15);
  // 1234.5 scaled to 15 digits is 1.2345e14 with the sign kept; the count is the 4 digits before
  // the point.
  EXPECT_EQ(m, -123450000000000.0);
  EXPECT_EQ(c, 4);
  // 400 is past the table's 308, so the scaling takes a step of 1e308 first and then overflows.
  EXPECT_EQ(tc::pow10_scale(1.0, 400), std::numeric_limits<double>::infinity());
}

TEST(NumFormat, FractionApproximation) {
  double w, n, d;
  tc::fraction_approx(&w, &n, &d, 3.14159265358979, 999, 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(n, 16);  // 355/113 = 3 16/113, the best approximation below 1000
  EXPECT_EQ(d, 113);
  // 0.375 in sixteenths is 6/16, which the reduce flag turns into 3/8.
  tc::fraction_approx(&w, &n, &d, 2.375, 16, tc::kNumFixedDenominator | tc::kNumReduceFraction);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(d, 8);
}

TEST(NumFormat, IntervalText) {
  char b[32];
  // Digits of a positive upper bound are cut off, not rounded. One digit gives 1, not above
  // 1.2345; two give 1.3, which is.
  EXPECT_TRUE(tc::interval_text_into(b, sizeof b, 1.2345, 1.3, 1, 10, 15));
  EXPECT_STREQ(b, "1.3");
  // Three digits give 1.23, still too low, and four give 1.239. Rounding would have given 1.24,
  // above the upper bound 1.2399.
  EXPECT_TRUE(tc::interval_text_into(b, sizeof b, 1.2345, 1.2399, 1, 10, 15));
  EXPECT_STREQ(b, "1.239");
}

TEST(NumFormat, TypeCodeClasses) {
  // The pairs sit on the edges of the code ranges, where a wrong comparison would show.
  const int expected[][2] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {23, 2}, {24, 3}, {32, 3}, {33, 4}, {35, 4}, {36, 5}};
  for (auto& e : expected) EXPECT_EQ(tc::type_code_class(e[0]), e[1]) << e[0];
}
