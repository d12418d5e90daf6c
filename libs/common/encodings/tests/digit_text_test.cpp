/*
 * Checks the digit and base-30 conversions in both directions against fixed texts. Most cases
 * format a value, compare the text with the returned length, and parse that text back. The rest
 * cover short output space, stopping at a foreign character, partial digit groups and rounding.
 */
#include "libs/common/encodings/digit_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace tabrix::common {
namespace {

TEST(DigitText, BytesToDigitsByBitsPerDigit) {
  const uint8_t byte = 0xA5;
  // 0xA5 is 10100101 in binary. Octal splits it as 10 100 101, so its first digit covers two bits
  // alone.
  const struct {
    int bits;
    const char* digits;
  } cases[] = {{4, "A5"}, {3, "245"}, {2, "2211"}, {1, "10100101"}};
  for (const auto& c : cases) {
    char out[16] = {};
    const int32_t n = bytes_to_digits(out, 16, &byte, 1, c.bits);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.digits);
    uint8_t back = 0;
    EXPECT_EQ(digits_to_bytes(&back, 1, c.digits, static_cast<int32_t>(std::strlen(c.digits)), c.bits, false),
              static_cast<int32_t>(std::strlen(c.digits)));
    EXPECT_EQ(back, 0xA5);
  }
  const uint8_t two[2] = {0x12, 0xEF};
  // Exactly three characters of room and no space for a terminator, hence the explicit length
  // below. The returned 4 counts the digits the two bytes need, not those stored.
  char out[3] = {};
  EXPECT_EQ(bytes_to_digits(out, 3, two, 2, 4), 4);  // the fourth digit is left out
  EXPECT_EQ(std::string(out, 3), "12E");
}

TEST(DigitText, DigitsToBytesStopsAndPadsPartialGroups) {
  uint8_t out[4] = {};
  // Reading stops at 'z' after one full byte; lower-case digits are accepted.
  EXPECT_EQ(digits_to_bytes(out, 4, "1fz", 3, 4, false), 2);
  EXPECT_EQ(out[0], 0x1F);
  // A lone digit fills the high half of the byte when partial groups are allowed; otherwise it is
  // not consumed.
  EXPECT_EQ(digits_to_bytes(out, 4, "A", 1, 4, true), 1);
  EXPECT_EQ(out[0], 0xA0);
  EXPECT_EQ(digits_to_bytes(out, 4, "A", 1, 4, false), 0);
  EXPECT_EQ(digits_to_bytes(out, 4, "12", 2, 1, false), 0);  // 2 is no binary digit
}

TEST(Base30, FormatsAndParsesBack) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {30.0, "10"},
      {0.5, ".F"},
      {-900.25, "-100.7F"},     // 900 + 7/30 + 15/900
      {1.0 / 900.0, ".01"},
      {24300000.0, "1+5"},      // 30^5
      {1.0 / 810000.0, "1-4"},  // 30^-4
      {7.0, "7"},
      {29.5, "T.F"},
  };
  for (const auto& c : cases) {
    char out[32];
    const int32_t n = base30_format(out, c.value, 12);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.text) << c.value;
    double back = 0;
    EXPECT_EQ(base30_parse(&back, c.text), static_cast<int32_t>(std::strlen(c.text)));
    // Values such as 1/900 have no exact binary form, so the comparison allows a relative error.
    EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-15) << c.text;
  }
  char out[32];
  base30_format(out, 1.0 / 3.0, 12);  // exactly A/30
  EXPECT_STREQ(out, ".A");
  // Two digits reach at most .TT, or 899/900, so the nearest two-digit result is 1.
  base30_format(out, 0.999999999999999, 2);  // rounds up with carry into a new digit
  EXPECT_STREQ(out, "1");
}

TEST(Base30, ScalePow30) {
  EXPECT_EQ(scale_pow30(1.0, 3), 27000.0);
  EXPECT_EQ(scale_pow30(27000.0, -3), 1.0);
  // 30^20 needs more than 53 bits, so a few units in the last place are tolerated here, while
  // 27000 must be exact.
  EXPECT_DOUBLE_EQ(scale_pow30(1.0, 20), std::pow(30.0, 20));
}

}  // namespace
}  // namespace tabrix::common
