/*
 * Checks conversions between work strings and numbers, the widening of floats, hashing, and
 * reading back what was written to a memory stream.
 */
#include "libs/common/text/work_string_conv.h"

#include <gtest/gtest.h>

#include "libs/common/hash/hash.h"
#include "libs/common/streams/ram_file.h"

namespace tabrix::common {
namespace {

TEST(WorkStringConv, NumbersToText) {
  // At least three digits, right-aligned in six columns: two blanks, the sign and 005.
  EXPECT_EQ(work_string_format_int(-5, 3, 6).str(), "  -005");
  EXPECT_EQ(work_string_format_int(42, 0, 0).str(), "42");
  EXPECT_EQ(work_string_format_uint(4294967295u, 12, 0).str(), "04294967295");  // at most 11 digits
  EXPECT_EQ(work_string_format_int64(-1234567890123LL, 16).str(), "  -1234567890123");
  EXPECT_EQ(work_string_format_double(0.1, 15).str(), "0.1");
  EXPECT_EQ(work_string_format_double(1.0 / 3.0, 4).str(), "0.3333");
}

TEST(WorkStringConv, TextToNumbers) {
  EXPECT_EQ(work_string_to_int(work_string("-17")), -17);
  // Trailing characters make the whole text invalid; the leading 12 is not used.
  EXPECT_EQ(work_string_to_int(work_string("12x")), 0);
  EXPECT_EQ(work_string_to_uint_radix(work_string("ff"), 16), 255u);
  EXPECT_EQ(work_string_to_double(work_string("2.5e3")), 2500.0);
  EXPECT_EQ(work_string_to_double(work_string("abc")), 0.0);
}

TEST(WorkStringConv, FloatArrays) {
  const float f[] = {0.1f, 1.0f / 3.0f, 0.0f, -2.5f};
  double d[4];
  work_array_double_from_float(d, f, 4);
  // A plain cast of 0.1f gives about 0.1000000015, so this expects the double for the short
  // decimal instead.
  EXPECT_EQ(d[0], 0.1);
  EXPECT_EQ(d[1], static_cast<double>(1.0f / 3.0f));  // 0.3333333 lies beyond the float's precision
  EXPECT_EQ(d[2], 0.0);
  EXPECT_EQ(d[3], -2.5);
  float back[4];
  work_array_float_from_double(back, d, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], f[i]);
}

TEST(WorkStringConv, HashAndStreamTransfer) {
  const work_string t("abc");
  // The length of 4 shows that the terminating NUL is hashed along with the three letters.
  EXPECT_EQ(work_string_hash(t, 7), hash_bytes("abc", 4, 7));
  ram_file f(work_string("mem"), 0, 1);
  work_string_write_counted(f, t);
  const std::string long_line(600, 'L');
  f.write(long_line.data(), 600);
  // The first line ends in CR LF and the second in CR CR LF; neither ending may show up in the
  // lines read.
  f.write("\r\nx\r\r\n", 6);
  f.seek_to(0);
  EXPECT_EQ(work_string_read_counted(f).str(), "abc");
  EXPECT_EQ(work_string_read_line(f).str(), long_line);
  EXPECT_EQ(work_string_read_line(f).str(), "x");
}

}  // namespace
}  // namespace tabrix::common
