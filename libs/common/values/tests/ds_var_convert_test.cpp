/*
 * Runs single values through ds_var_convert and checks the result code, the status and the stored
 * bytes separately, since they can disagree: a cut text has a result of 7 but a normal status.
 * Groups cover texts, integers, single precision, missing values, foreign floats, timestamps and
 * decimals. Several tests feed one conversion's output into the next, so their order matters.
 */
#include "libs/common/values/ds_var_convert.h"

#include "libs/common/mpint/odbc_numeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace tabrix::common {
namespace {

// Leaves decimals at -1; the decimal helper further down sets them.
ds_var_type type(int32_t code, int32_t width = -1, const char* format = "") {
  ds_var_type t;
  t.type = code;
  t.width = width;
  t.set_format(format);
  return t;
}

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

TEST(DsVarConvert, TextWidths) {
  const char src[] = "  42  ";
  char out[16];
  int32_t status = -1;
  // The filler shows up in the comparison if fewer than three characters are written.
  std::memset(out, 'z', sizeof out);
  EXPECT_EQ(ds_var_convert(type(1, 6), src, 0, type(2, 3), out, &status), 7);
  EXPECT_EQ(std::string(out, 3), "  4");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ds_var_convert(type(1, 6), src, 0, type(2, 10), out, &status), 0);
  EXPECT_STREQ(out, "  42");
  EXPECT_EQ(ds_var_convert(type(2, 10), "abcdef", 0, type(1, 8), out, &status), 0);
  EXPECT_EQ(std::string(out, 8), "abcdef  ");
  EXPECT_EQ(ds_var_convert(type(2, 10), "abcdef", 0, type(2, 4), out, &status), 7);
  EXPECT_STREQ(out, "abc");
  // Dropping only trailing blanks is not a cut, so the result is 0 and not 7.
  EXPECT_EQ(ds_var_convert(type(33, 4), "ab  ", 0, type(33, 2), out, &status), 0);
  EXPECT_EQ(std::string(out, 2), "ab");
}

// Out of range outranks a lost fraction: 300.5 reports 5, not 8, and stores the limit 255.
// Fractions are cut toward zero, so -12.75 becomes -12.
TEST(DsVarConvert, IntegerRangesAndFractions) {
  const struct {
    double v;
    int32_t type, result, status;
    int64_t stored;
  } cases[] = {
      {300.5, 8, 5, 5, 255},  {-1, 8, 5, 6, 0},       {12.75, 9, 8, 0, 12},    {-12.75, 9, 8, 0, -12},
      {127, 7, 0, 0, 127},    {128, 7, 5, 5, 127},    {-129, 7, 5, 6, -128},   {65535, 10, 0, 0, 65535},
      {3e9, 11, 5, 5, 2147483647}, {3e9, 12, 0, 0, 3000000000LL}, {1, 6, 0, 0, 1}, {2, 6, 5, 5, 0},
  };
  for (const auto& c : cases) {
    uint8_t out[8] = {};
    int32_t status = -1;
    EXPECT_EQ(ds_var_convert(type(20), &c.v, 0, type(c.type), out, &status), c.result) << c.v << " " << c.type;
    EXPECT_EQ(status, c.status) << c.v;
    int64_t got = 0;
    // Reads back just the bytes the type occupies, with its signedness; memcpy avoids alignment
    // trouble in the byte buffer.
    switch (c.type) {
      case 6: case 8: got = out[0]; break;
      case 7: got = static_cast<int8_t>(out[0]); break;
      case 9: { int16_t s; std::memcpy(&s, out, 2); got = s; break; }
      case 10: { uint16_t s; std::memcpy(&s, out, 2); got = s; break; }
      case 11: { int32_t s; std::memcpy(&s, out, 4); got = s; break; }
      case 12: { uint32_t s; std::memcpy(&s, out, 4); got = s; break; }
    }
    // For type 6 the stored byte is checked only when the status is normal.
    if (c.type != 6 || c.status == 0) EXPECT_EQ(got, c.stored) << c.v << " " << c.type;
  }
}

// 1e-40 lies below the smallest normal float, about 1.18e-38, yet is still stored as a subnormal
// next to result 6. 1e40 is held at FLT_MAX.
TEST(DsVarConvert, SinglePrecisionLimits) {
  float f;
  int32_t status;
  const double tiny = 1e-40, huge = 1e40;
  EXPECT_EQ(ds_var_convert(type(20), &tiny, 0, type(19), &f, &status), 6);
  EXPECT_EQ(f, static_cast<float>(1e-40));
  EXPECT_EQ(ds_var_convert(type(20), &huge, 0, type(19), &f, &status), 5);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(f, FLT_MAX);
}

// A non-zero incoming status wins over the bytes: the readable text 1.50 is ignored and NaN is
// written.
TEST(DsVarConvert, IncomingStatusWritesTheMissingValue) {
  double out = 1;
  int32_t status;
  EXPECT_EQ(ds_var_convert(type(4, 8, "f.2"), "   1.50 ", 9, type(20), &out, &status), 0);
  EXPECT_EQ(status, 9);
  EXPECT_EQ(bits_of(out), 0xFFF8000000000000ull);
  uint8_t b = 0;
  ds_var_convert(type(20), &out, 1, type(7), &b, &status);
  // 0x80 is -128, which a too small value also stores, so only the status tells the two apart.
  EXPECT_EQ(b, 0x80);
  EXPECT_EQ(ds_var_convert(type(1, 4), "abcd", 0, type(20), &out, &status), 2);  // text to number: classes differ
  EXPECT_EQ(status, 1);
}

TEST(DsVarConvert, ForeignFloatsAndNumericText) {
  const uint8_t mbf[4] = {0x00, 0x00, 0xE0, 0x82};
  double out;
  int32_t status;
  EXPECT_EQ(ds_var_convert(type(21), mbf, 0, type(20), &out, &status), 0);
  EXPECT_EQ(out, -3.5);
  const double v = -118.625;
  uint8_t ibm[8];
  ds_var_convert(type(20), &v, 0, type(23), ibm, &status);
  // Comparing the bytes before reading them back keeps matching errors in both directions from
  // cancelling out.
  EXPECT_EQ(std::memcmp(ibm, "\xC2\x76\xA0\x00\x00\x00\x00\x00", 8), 0);
  EXPECT_EQ(ds_var_convert(type(23), ibm, 0, type(20), &out, &status), 0);
  EXPECT_EQ(out, v);

  EXPECT_EQ(ds_var_convert(type(5, 10, "g"), "2.5", 0, type(20), &out, &status), 0);
  EXPECT_EQ(out, 2.5);
  // Eight characters fill the field with no room for a terminator, hence the comparison by length.
  char text[8];
  const double two = 2.25;
  EXPECT_EQ(ds_var_convert(type(20), &two, 0, type(4, 8, "f.2"), text, &status), 0);
  EXPECT_EQ(std::string(text, 8), "    2.25");
  EXPECT_EQ(ds_var_convert(type(20), &two, 0, type(5, 8, "?bad"), text, &status), 3);
  EXPECT_EQ(status, 1);
}

// Type 30 holds days with a fraction, type 26 whole days. 13:45:30.25 is 49530250 ms of 86400000,
// or about 0.57327 of a day.
TEST(DsVarConvert, TimestampToDayNumberAndBack) {
  struct {
    int16_t y, mo, d, h, mi, s;
    uint32_t fraction;
  } ts{2024, 2, 29, 13, 45, 30, 250000000u};
  double day = 0;
  int32_t status = -1;
  EXPECT_EQ(ds_var_convert(type(32), &ts, 0, type(30), &day, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(day, 738944.5732667824, 1e-9);  // day number of 2024-02-29 plus 49530250 / 86400000
  decltype(ts) back{};
  EXPECT_EQ(ds_var_convert(type(30), &day, 0, type(32), &back, &status), 0);
  // Near 738944 a double steps by about 10 microseconds, so an exact match needs rounding on the
  // way back. The struct has no padding: six 2-byte fields and a 4-byte one make 16 bytes.
  EXPECT_EQ(std::memcmp(&back, &ts, 16), 0);
  int32_t day_number = 0;
  ds_var_convert(type(32), &ts, 0, type(26), &day_number, &status);
  EXPECT_EQ(day_number, 738944);
}

// The width field carries the number of digits here.
ds_var_type decimal(int32_t code, int32_t digits, int32_t decimals) {
  ds_var_type t = type(code, digits);
  t.decimals = decimals;
  return t;
}

TEST(DsVarConvert, DecimalIntegersAndOdbcNumerics) {
  int32_t status = 0;
  uint32_t words[3] = {};
  const double v = -1234.5678;
  // 12 signed digits: 2 words; four decimals.
  EXPECT_EQ(ds_var_convert(type(20), &v, 0, decimal(15, 12, 4), words, &status), 0);
  // The low word comes first and the pair is two's complement: -1234.5678 with four decimals is
  // -12345678.
  EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(words[1]) << 32 | words[0]), -12345678);
  double back = 0;
  EXPECT_EQ(ds_var_convert(decimal(15, 12, 4), words, 0, type(20), &back, &status), 0);
  EXPECT_DOUBLE_EQ(back, v);

  // A value the field cannot hold is reported.
  const double big = 1e12;
  // Reset so that a status left by the previous call cannot satisfy the check.
  status = 0;
  EXPECT_EQ(ds_var_convert(type(20), &big, 0, decimal(16, 5, 0), words, &status), 5);
  EXPECT_EQ(status, 5);
  const double negative = -1;
  status = 0;
  // Type 16 takes no negative values, so -1 counts as too small, with the same result code as too
  // large.
  EXPECT_EQ(ds_var_convert(type(20), &negative, 0, decimal(16, 5, 0), words, &status), 5);
  EXPECT_EQ(status, 6);

  OdbcNumeric numeric;
  const double price = 19.99;
  status = 0;
  EXPECT_EQ(ds_var_convert(type(20), &price, 0, decimal(17, 10, 2), &numeric, &status), 0);
  // The low byte comes first: 1999 is 207 + 7 * 256.
  EXPECT_EQ(numeric.magnitude[0] | numeric.magnitude[1] << 8, 1999);
  EXPECT_EQ(ds_var_convert(decimal(17, 10, 2), &numeric, 0, type(20), &back, &status), 0);
  EXPECT_DOUBLE_EQ(back, 19.99);

  // Same-type copies move every word.
  uint32_t copy[3] = {};
  EXPECT_EQ(ds_var_convert(decimal(15, 12, 4), words, 0, decimal(15, 12, 4), copy, &status), 0);
  EXPECT_EQ(copy[0], words[0]);
  EXPECT_EQ(copy[1], words[1]);
}

}  // namespace
}  // namespace tabrix::common
