/*
 * Checks that text is read back into numbers as a format string asks, and that the lower-level
 * scanners consume and clamp input as expected. The first test drives num_scan from a table,
 * parsing the format into a spec and then comparing the return code and value. The later tests
 * call the integer, Roman, fraction and text_to_double scanners directly, where the return value
 * is the count of characters consumed and 0 means nothing was read. The last test feeds num_format
 * output back into num_scan.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

#include "libs/common/numfmt/num_format.h"

namespace tc = tabrix::common;

namespace {

// One row gives a format, a text and the expected outcome. In the table rc 0 means the text fits
// the format, 1 that a number was read although its notation differs, 4 that no number was found,
// and 3 goes with the format "z".
struct ScanCase {
  const char* format;
  const char* text;
  double value;  // NaN: no number
  int rc;
};

// Neighbouring rows vary one thing at a time. "12%" gives 0.12 under both f.2 and f.2%, but rc is
// 1 where the format has no percent sign. Under s.2 the text "123" has no point, so two decimals
// are implied and it reads as 1.23, while "1.5" keeps its own point.
const ScanCase kCases[] = {
    {"ft.2", "1,234.5", 1234.5, 0},
    {"ft.2", "1234.5", 1234.5, 1},
    {"ft.2", "1,23", NAN, 4},
    {"f(.0)", "(12)", -12, 0},
    {"f.0", "(12)", -12, 1},
    {"f(.0)", "(12", NAN, 4},
    {"f.2", "12%", 0.12, 1},
    {"f.2%", "12%", 0.12, 0},
    {"p.2", "12%", 0.12, 0},
    {"g", "1.5D3", 1500, 0},
    {"g", "abc", NAN, 4},
    {"g", "  -0.25  ", -0.25, 0},
    {"g", "0", 0, 0},
    {"g", "0e5", 0, 0},
    {"g", ".5", 0.5, 0},
    {"g", "0.000123", 0.000123, 0},
    {"g", "12 x", NAN, 4},
    {"e", "12", NAN, 4},
    {"e", "1.2e1", 12, 0},
    {"f..2", "1,5", 1.5, 0},
    {"s.2", "123", 1.23, 0},
    {"s.2", "1.5", 1.5, 0},
    {"h", "FF", 255, 0},
    {"b", "101", 5, 0},
    {"r", "1 1/2", 1.5, 0},
    {"r", "-2 1/4", -2.25, 0},
    {"r", "3/4", 0.75, 0},
    {"z", "1", NAN, 3},
    {"g", "$5", 5, 1},
    {"f$.0", "$5", 5, 0},
    {"g", "0.1", 0.1, 0},
    {"g", "123456789012345678901", 1.2345678901234567e20, 0},  // 17 significant digits kept
    {"g", "2.2250738585072014e-308", 2.2250738585072014e-308, 0},
};

}  // namespace

TEST(NumScan, TableOfCases) {
  for (const ScanCase& c : kCases) {
    tc::NumFormatSpec spec;
    ASSERT_TRUE(tc::numfmt_parse_type(c.format, &spec, 0)) << c.format;
    double v = 0;
    int failed = 0;
    const int rc = tc::num_scan(spec, c.text, -1, nullptr, &v, &failed);
    EXPECT_EQ(rc, c.rc) << c.format << " '" << c.text << "'";
    // NaN compares unequal to itself, so these rows need isnan rather than EXPECT_EQ.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(v)) << c.text;
      EXPECT_EQ(failed, 1);
    } else {
      EXPECT_EQ(v, c.value) << c.format << " '" << c.text << "'";
    }
  }
}

// Overflow gives infinity with ERANGE, while underflow gives zero and leaves errno alone. errno is
// cleared before both calls because a successful call need not reset it.
TEST(NumScan, OverflowAndUsedCount) {
  tc::NumFormatSpec g;
  double v = 0;
  int failed = 0, used = 0;
  errno = 0;
  EXPECT_EQ(tc::num_scan(g, "1e400", -1, nullptr, &v, &failed), 0);
  EXPECT_TRUE(std::isinf(v) && v > 0);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  tc::num_scan(g, "1e-400", -1, nullptr, &v, &failed);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(tc::num_scan(g, "12.5abc", -1, &used, &v, &failed), 0);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(v, 12.5);
  // A counted text stops at its length.
  EXPECT_EQ(tc::num_scan(g, "12345", 3, nullptr, &v, &failed), 0);
  EXPECT_EQ(v, 123);
}

// Values out of range clamp to the nearest limit and still count as read. Separators count as
// consumed, so "1,234,567" returns 9. In base 36, "-zz" is -(35*36 + 35) = -1295.
TEST(NumScan, IntegerScanners) {
  int i = 0;
  unsigned u = 0;
  EXPECT_GT(tc::scan_int(&i, "-3000000000", -1, 10, 0), 0);
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_GT(tc::scan_int(&i, "3000000000", -1, 10, 0), 0);
  EXPECT_EQ(i, INT32_MAX);
  EXPECT_GT(tc::scan_u32(&u, "99999999999", -1, 10, 0), 0);
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(tc::scan_u32(&u, "1,234,567", -1, 10, tc::kNumThousands), 9);
  EXPECT_EQ(u, 1234567u);
  EXPECT_EQ(tc::scan_u32(&u, "1,23", -1, 10, tc::kNumThousands), 0);
  EXPECT_EQ(tc::scan_int(&i, "(12)", -1, 10, tc::kNumParens), 4);
  EXPECT_EQ(i, -12);
  uint64_t w = 0;
  EXPECT_EQ(tc::scan_u64(&w, "ffffffffffffffff", -1, 16, 0), 16);
  EXPECT_EQ(w, ~0ull);
  double d = 0;
  EXPECT_EQ(tc::num_scan_base(&d, "-zz", -1, 36), 3);
  EXPECT_EQ(d, -1295);
}

// Leading blanks are part of the count: " xlii" returns 5. A zero denominator consumes the text
// but yields NaN.
TEST(NumScan, RomanAndFractions) {
  unsigned u = 0;
  EXPECT_EQ(tc::roman_scan(&u, "MCMXCIX", -1), 7);
  EXPECT_EQ(u, 1999u);
  EXPECT_EQ(tc::roman_scan(&u, " xlii", -1), 5);
  EXPECT_EQ(u, 42u);
  EXPECT_EQ(tc::roman_scan(&u, "abc", -1), 0);
  double d = 0;
  EXPECT_GT(tc::scan_fraction(&d, "1/0", -1), 0);
  EXPECT_TRUE(std::isnan(d));
  EXPECT_GT(tc::scan_fraction(&d, "2.5", -1), 0);
  EXPECT_EQ(d, 2.5);
}

TEST(NumScan, TextToDoubleFromParts) {
  struct Case { const char* text; int length; double value; int used; } cases[] = {
      {"  -1.25e2xyz", -1, -125, 9},
      {"3.5d-1", -1, 0.35, 6},   // Fortran-style exponent letter
      {"2D+2", -1, 200, 4},
      {"12345", 3, 123, 3},      // the run need not end in a NUL
      {".5", -1, 0.5, 2},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(tc::text_to_double(&v, c.text, c.length, 'g', 0, tc::kNumPrecisionAbsent), c.used) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  double v = 0;
  // The exponent's leading zero must not hide its size: 01000 is 1000, beyond the range of a
  // double.
  EXPECT_GT(tc::text_to_double(&v, "1e01000", -1, 'g', 0, tc::kNumPrecisionAbsent), 0);
  EXPECT_TRUE(std::isinf(v));
  EXPECT_EQ(tc::text_to_double(&v, "abc", -1, 'g', 0, tc::kNumPrecisionAbsent), 0);
}

TEST(NumScan, FormatThenScanRoundTrips) {
  // Seventeen significant digits identify every double.
  const double values[] = {0.1, 1.0 / 3.0, -2.718281828459045, 1e-300, 6.02214076e23, 4.9406564584124654e-324};
  tc::NumFormatSpec g17;
  g17.precision = 17;
  for (double x : values) {
    char b[64];
    int len = 0;
    tc::num_format(x, g17, b, sizeof b, nullptr, &len, 17);
    double back = 0;
    int failed = 0;
    EXPECT_EQ(tc::num_scan(g17, b, len, nullptr, &back, &failed), 0) << b;
    // The comparison is exact on purpose, since a tolerance would hide a lost last digit.
    EXPECT_EQ(back, x) << b;
  }
}
