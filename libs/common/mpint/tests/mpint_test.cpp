/*
 * Checks the multi-precision integers from text, radix, byte, double, packed and zoned forms to
 * words and back, then the ODBC structure built on them. Most expectations sit on a boundary: the
 * last value that fits, the first that does not, or a tie in rounding. Failure cases also check
 * what is left in the output, since saturated values and partly valid results are part of the
 * contract. Tests share no state, but within a test the word arrays are often reused, so the order
 * of statements matters there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "libs/common/mpint/mpint.h"
#include "libs/common/mpint/odbc_numeric.h"

using namespace tabrix::common;

namespace {

// Takes the words by value because the conversion consumes them; callers can print the same number
// twice. A returned length of 0 becomes "<fail>", which no successful conversion can produce.
std::string to_text(std::vector<uint32_t> words, int scale, bool isSigned = false, size_t capacity = 200) {
  std::string buffer(capacity, '#');
  const size_t n = isSigned ? mpint_to_signed_decimal(words.data(), static_cast<int>(words.size()), buffer.data(), capacity, scale)
                            : mpint_to_decimal(words.data(), static_cast<int>(words.size()), buffer.data(), capacity, scale);
  return n ? buffer.substr(0, n) : std::string("<fail>");
}

TEST(Mpint, WordCountsForDigits) {
  struct Case {
    int digits, unsignedWords, signedWords;
  } cases[] = {{1, 1, 1}, {9, 1, 1}, {10, 2, 2}, {18, 2, 2}, {19, 2, 3}, {20, 3, 3}, {28, 3, 3},
               {38, 4, 4}, {39, 5, 5}, {40, 5, 5}, {77, 8, 9}, {80, 9, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(mpint_words_for_digits(c.digits), c.unsignedWords) << c.digits;
    EXPECT_EQ(mpint_words_for_signed_digits(c.digits), c.signedWords) << c.digits;
  }
  EXPECT_EQ(mpint_words_for_digits(0), 0);
  EXPECT_EQ(mpint_words_for_digits(81), 0);
}

TEST(Mpint, DecimalTextIn) {
  struct Case {
    const char* text;
    int scale;
    size_t consumed;
    // The value is the text times 10^scale: "12" at scale 2 gives 1200, and "12.345" gives 1234.5,
    // rounded up to 1235. Parsing stops at the first character that does not belong, such as the
    // second point in "1.2.3", while skipped blanks count as consumed.
    uint32_t value;
  } cases[] = {
      {"   ", 0, 3, 0},      {"", 0, 0, 0},        {"+5", 0, 0, 0},       {"1.2.3", 1, 3, 12},
      {"12.345", 2, 6, 1235}, {"12", 2, 2, 1200},  {"12.344", 2, 6, 1234}, {" 0042x", 0, 5, 42},
  };
  for (const Case& c : cases) {
    // Nonzero starting words prove that the conversion clears both of them, even when the text is
    // empty.
    uint32_t w[2] = {7, 7};
    EXPECT_EQ(mpint_from_decimal(w, 2, c.text, std::strlen(c.text), c.scale), c.consumed) << c.text;
    EXPECT_EQ(w[0], c.value) << c.text;
    EXPECT_EQ(w[1], 0u) << c.text;
  }
}

TEST(Mpint, DecimalRoundTripOfLargeNumbers) {
  const std::string digits = "123456789012345678901234567890123456789";  // 39 digits: 5 words
  std::vector<uint32_t> w(5);
  ASSERT_EQ(mpint_from_decimal(w.data(), 5, digits.c_str(), digits.size(), 0), digits.size());
  EXPECT_EQ(to_text(w, 0), digits);
  EXPECT_EQ(to_text(w, 5), "1234567890123456789012345678901234.56789");
  // 10^39 - 1 needs more than the 128 bits of 4 words: all ones.
  const std::string nines(39, '9');
  std::vector<uint32_t> four(4);
  EXPECT_EQ(mpint_from_decimal(four.data(), 4, nines.c_str(), nines.size(), 0), 0u);
  for (uint32_t x : four) EXPECT_EQ(x, 0xFFFFFFFFu);
}

TEST(Mpint, DecimalTextOutAndScalePlacement) {
  EXPECT_EQ(to_text({0xFFFFFFFFu}, 0), "4294967295");
  // Ten digits at scale 12 need two zeros after the point and one before it, 14 characters in all.
  // The capacities 14 and 13 below are therefore the exact fit and one too few.
  EXPECT_EQ(to_text({0xFFFFFFFFu}, 12), "0.004294967295");
  EXPECT_EQ(to_text({5}, 3), "0.005");
  EXPECT_EQ(to_text({0}, 2), "0.00");
  EXPECT_EQ(to_text({0}, 0), "0");
  EXPECT_EQ(to_text({1000000000u}, 0), "1000000000");
  EXPECT_EQ(to_text({12345}, 2), "123.45");
  // A negative scale appends zeros: 12 x 10^3.
  EXPECT_EQ(to_text({12}, -3), "12000");
  EXPECT_EQ(to_text({0xFFFFFFFFu}, 12, false, 14), "0.004294967295");
  EXPECT_EQ(to_text({0xFFFFFFFFu}, 12, false, 13), "<fail>");
  EXPECT_EQ(to_text({0xFFFFFFFFu, 0xFFFFFFFFu}, 0, true), "-1");
  EXPECT_EQ(to_text({0xFFFFFFFFu}, 0, true, 0), "<fail>");
}

TEST(Mpint, FailedOutputWritesNothingPastCapacity) {
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  uint32_t w[1] = {0xFFFFFFFFu};
  // The value has ten digits and the stated capacity is nine, so index 9 is the first byte that
  // must stay untouched although the array goes on.
  EXPECT_EQ(mpint_to_decimal(w, 1, buffer, 9, 0), 0u);
  EXPECT_EQ(buffer[9], '#');
}

TEST(Mpint, SignedDecimalSaturatesAndNegates) {
  uint32_t w[2];
  EXPECT_EQ(mpint_from_signed_decimal(w, 2, " -123", 5, 0), 5u);
  EXPECT_EQ(to_text({w[0], w[1]}, 0, true), "-123");
  // Saturation still reports all ten characters, so the count alone does not tell a caller that
  // the value was clipped.
  EXPECT_EQ(mpint_from_signed_decimal(w, 1, "3000000000", 10, 0), 10u);  // over the signed maximum
  EXPECT_EQ(w[0], 0x7FFFFFFFu);
  EXPECT_EQ(mpint_from_signed_decimal(w, 1, "-99999999999", 12, 0), 1u);  // unsigned overflow: blanks and sign
}

TEST(Mpint, ScaleByPowersOfTen) {
  uint32_t w[2] = {15, 0};
  EXPECT_EQ(mpint_scale_pow10(w, 2, -1), 0);
  EXPECT_EQ(w[0], 2u);  // 1.5 rounds half up
  uint32_t big[1] = {1};
  // 10^10 is above 2^32, so one word overflows.
  EXPECT_EQ(mpint_scale_pow10(big, 1, 10), 1);
  EXPECT_EQ(big[0], 0xFFFFFFFFu);
  uint32_t exact[2] = {1, 0};
  EXPECT_EQ(mpint_scale_pow10(exact, 2, 19), 0);  // 10^19 < 2^64
  EXPECT_EQ(to_text({exact[0], exact[1]}, 0), "10000000000000000000");
}

TEST(Mpint, ArithmeticHelpers) {
  uint32_t w[2] = {0xFFFFFFFFu, 0};
  EXPECT_EQ(mpint_add_small(w, 2, 1), 0u);
  EXPECT_EQ(w[1], 1u);
  uint32_t full[1] = {0xFFFFFFFFu};
  EXPECT_EQ(mpint_add_small(full, 1, 1), 1u);
  // With no words to add to, the addend itself is the carry.
  EXPECT_EQ(mpint_add_small(full, 0, 7), 7u);
  uint32_t m[1] = {0x80000001u};
  // 0x80000001 x 4 is 0x200000004: the 2 leaves as the carry word and the 4 stays.
  EXPECT_EQ(mpint_mul_small(m, 1, 4), 2u);
  EXPECT_EQ(m[0], 4u);
  uint32_t d[2] = {1, 1};  // 2^32 + 1
  EXPECT_EQ(mpint_div_small(d, 2, 10), (4294967297ull % 10));
  EXPECT_EQ(d[0], static_cast<uint32_t>(4294967297ull / 10));
  uint32_t s[2] = {0x80000000u, 0};
  EXPECT_EQ(mpint_shift_left(s, 2, 33), 1u);  // 2^31 << 33 = 2^64: the word above the top
  EXPECT_EQ(s[0], 0u);
  EXPECT_EQ(s[1], 0u);
  // The words hold 3 x 2^32; shifting by 33 moves one whole word and one more bit, and 1.5 is cut
  // to 1.
  uint32_t r[2] = {0, 3};
  mpint_shift_right(r, 2, 33);
  EXPECT_EQ(r[0], 1u);
  EXPECT_EQ(r[1], 0u);
  // Inverting and adding one carries through the zero low word into the 5, where the carry ends,
  // so the top word is only inverted.
  uint32_t neg[3] = {0, 5, 0};
  mpint_negate(neg, 3);
  EXPECT_EQ(neg[0], 0u);
  EXPECT_EQ(neg[1], 0u - 5u);
  EXPECT_EQ(neg[2], 0xFFFFFFFFu);
  EXPECT_EQ(floor_log2(0), 255);
  EXPECT_EQ(floor_log2(1), 0);
  EXPECT_EQ(floor_log2(0x80000000u), 31);
  uint32_t digits[2] = {0, 1};  // 2^32: 10 digits
  EXPECT_EQ(mpint_decimal_digits(digits, 2), 10);
  uint32_t zero[1] = {0};
  EXPECT_EQ(mpint_decimal_digits(zero, 1), 0);
}

TEST(Mpint, RadixText) {
  struct Case {
    const char* text;
    int k;
    size_t consumed;
    // Each character supplies k bits. In "ff" the letter is worth 15 at k = 4 but 41 at k = 6,
    // giving 41 x 64 + 41 = 2665. The '+' is digit 62 at k = 6 and ends the number at k = 4.
    uint32_t value;
  } cases[] = {{"ff", 4, 2, 255}, {"ff", 6, 2, 2665}, {"1+", 6, 2, 126}, {"1+", 4, 1, 1}, {" 00101", 1, 6, 5}};
  for (const Case& c : cases) {
    uint32_t w[2];
    EXPECT_EQ(mpint_from_radix(w, 2, c.text, std::strlen(c.text), c.k), c.consumed) << c.text;
    EXPECT_EQ(w[0], c.value) << c.text;
  }
  uint32_t w[1];
  EXPECT_EQ(mpint_from_radix(w, 1, "1FFFFFFFF", 9, 4), 0u);  // 33 bits
  char out[16];
  uint32_t v[2] = {255, 0};
  EXPECT_EQ(mpint_to_radix(v, 2, out, sizeof out, 4), 2u);
  EXPECT_STREQ(out, "FF");
  uint32_t v6[1] = {126};
  EXPECT_EQ(mpint_to_radix(v6, 1, out, sizeof out, 6), 2u);
  EXPECT_STREQ(out, "1+");
  // Two digits do not fit in one character.
  EXPECT_EQ(mpint_to_radix(v, 2, out, 1, 4), 0u);
  uint32_t z[1] = {0};
  // Zero produces no digits, so its length of 0 looks the same as a failure and callers must test
  // for zero themselves.
  EXPECT_EQ(mpint_to_radix(z, 1, out, sizeof out, 4), 0u);
}

TEST(Mpint, ByteImages) {
  const uint8_t le[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
  uint32_t w[2];
  ASSERT_TRUE(mpint_from_bytes(w, 2, le, 5, 1, 0));
  EXPECT_EQ(w[0], 0x04030201u);
  EXPECT_EQ(w[1], 0x05u);
  // The same bytes read from the other end: the last four form the low word and the first is left
  // for the high word.
  ASSERT_TRUE(mpint_from_bytes(w, 2, le, 5, 2, 0));  // big-endian
  EXPECT_EQ(w[0], 0x02030405u);
  EXPECT_EQ(w[1], 0x01u);
  uint32_t one[1];
  EXPECT_FALSE(mpint_from_bytes(one, 1, le, 5, 1, 0));  // the fifth byte is not the fill
  const uint8_t minus2[2] = {0xFE, 0xFF};
  ASSERT_TRUE(mpint_from_signed_bytes(w, 2, minus2, 2, 1));
  EXPECT_EQ(w[0], 0xFFFFFFFEu);
  EXPECT_EQ(w[1], 0xFFFFFFFFu);

  uint8_t out[3];
  uint32_t small[2] = {0x0000ABCDu, 0};
  // Narrowing succeeds because the dropped byte equals the fill 0; in the wide value below the
  // dropped byte is 0x01, so it fails.
  EXPECT_TRUE(mpint_to_bytes(small, 2, out, 3, 1, 0));
  EXPECT_EQ(out[0], 0xCD);
  EXPECT_EQ(out[2], 0x00);
  uint32_t wide[2] = {0x01ABCDEFu, 0};
  EXPECT_FALSE(mpint_to_bytes(wide, 2, out, 3, 1, 0));
  uint8_t six[6];
  // One word supplies four bytes, and the two extra leading ones take the fill: FF FF 00 00 AB CD.
  EXPECT_TRUE(mpint_to_bytes(small, 1, six, 6, 2, -1));  // longer buffer: filled above
  EXPECT_EQ(six[0], 0xFF);
  EXPECT_EQ(six[5], 0xCD);
  uint32_t m1[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  uint8_t b1[1];
  // Seven of the eight bytes are dropped, which is allowed since they only repeat the sign.
  EXPECT_TRUE(mpint_to_signed_bytes(m1, 2, b1, 1, 1));
  EXPECT_EQ(b1[0], 0xFF);
  // 128 in one signed byte would read back as -128.
  uint32_t v128[1] = {128};
  EXPECT_FALSE(mpint_to_signed_bytes(v128, 1, b1, 1, 1));
}

TEST(Mpint, Doubles) {
  uint32_t w[4];
  ASSERT_TRUE(mpint_from_double(w, 4, 0.5, 0));
  EXPECT_EQ(w[0], 1u);
  // Four words end at 2^128, about 3.4 x 10^38. Too large a value leaves all ones, whereas a
  // negative one leaves zero.
  EXPECT_FALSE(mpint_from_double(w, 4, 1e40, 0));
  for (uint32_t x : w) EXPECT_EQ(x, 0xFFFFFFFFu);
  EXPECT_FALSE(mpint_from_double(w, 4, -1.0, 0));
  EXPECT_TRUE(mpint_is_zero(w, 4));
  ASSERT_TRUE(mpint_from_double(w, 4, 123.456, 2));
  EXPECT_EQ(w[0], 12346u);
  // A double near 10^30 is a whole number with 53 significant bits, so the round trip can be
  // compared exactly.
  ASSERT_TRUE(mpint_from_double(w, 4, 1e30, 0));
  double back = 0;
  mpint_to_double(w, 4, &back, 0);
  EXPECT_EQ(back, 1e30);
  ASSERT_TRUE(mpint_from_signed_double(w, 2, -2.25, 2));
  mpint_to_signed_double(w, 2, &back, 2);
  EXPECT_EQ(back, -2.25);
  // Truncation, not rounding, of bits below the top 53: 2^53 + 1 reads as 2^53.
  uint32_t odd[2] = {1, 0x00200000u};
  mpint_to_double(odd, 2, &back, 0);
  EXPECT_EQ(back, 9007199254740992.0);
  EXPECT_EQ(scale_by_pow10(1.5, 400), INFINITY);
  // 10^600 is beyond the range of a double although the result is not, so the power cannot be
  // applied in one step.
  EXPECT_DOUBLE_EQ(scale_by_pow10(1e300, -600), 1e-300);
  EXPECT_DOUBLE_EQ(scale_by_pow10(3.0, 17), 3e17);
}

TEST(Mpint, PackedDecimal) {
  struct Case {
    std::vector<uint8_t> bytes;
    int code;
    bool ok;
    long long value;
  } cases[] = {
      {{0x12, 0x3C}, 2, true, 123},   {{0x12, 0x3D}, 2, true, -123}, {{0x12, 0x35}, 2, false, 123},
      {{0xD1, 0x23}, 1, true, -123},  {{0x01, 0x23}, 0, true, 123},  {{0x80, 0x01, 0x23}, 3, true, -123},
      {{0x01, 0x23, 0x00}, 4, true, 123}, {{0x1A, 0x3C}, 2, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t w[2];
    const bool ok = mpint_from_signed_packed(w, 2, c.bytes.data(), c.bytes.size(), c.code);
    EXPECT_EQ(ok, c.ok) << c.code << " " << c.value;
    if (c.ok || c.value) {
      // Joining both words before the signed cast makes a negative result compare correctly at 64
      // bits.
      const long long got = static_cast<long long>(static_cast<uint64_t>(w[1]) << 32 | w[0]);
      EXPECT_EQ(got, c.value) << c.code;
    }
  }
  uint32_t w[1] = {123};
  uint8_t out[2];
  ASSERT_TRUE(mpint_to_signed_packed(w, 1, out, 2, 2));
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x3C);
  w[0] = 0u - 123u;
  ASSERT_TRUE(mpint_to_signed_packed(w, 1, out, 2, 2));
  EXPECT_EQ(out[1], 0x3D);
  w[0] = 12345;  // five digits in three digit nibbles
  EXPECT_FALSE(mpint_to_packed(w, 1, out, 2, 2, 0xC));
  // On overflow the digit nibbles are filled with nines and the sign nibble is still written.
  EXPECT_EQ(out[0], 0x99);
  EXPECT_EQ(out[1], 0x9C);
  uint8_t sep[3];
  w[0] = 0u - 7u;
  ASSERT_TRUE(mpint_to_signed_packed(w, 1, sep, 3, 3));
  EXPECT_EQ(sep[0], 0x80);
  EXPECT_EQ(sep[2], 0x07);
  const uint8_t unsignedF[2] = {0x12, 0x3F};
  uint32_t u[1];
  // With the sign checked, the unsigned reader accepts the nibble F and refuses the C that marks a
  // signed positive.
  EXPECT_TRUE(mpint_from_packed(u, 1, unsignedF, 2, 2, true));
  EXPECT_FALSE(mpint_from_packed(u, 1, (const uint8_t[]){0x12, 0x3C}, 2, 2, true));
}

TEST(Mpint, ZonedDecimal) {
  uint32_t w[1];
  // The low nibble of each byte is the digit; the high nibble of the last one, D, makes the number
  // negative.
  const uint8_t neg[3] = {0xF1, 0xF2, 0xD3};
  ASSERT_TRUE(mpint_from_signed_zoned(w, 1, neg, 3, 2));
  EXPECT_EQ(static_cast<int32_t>(w[0]), -123);
  const uint8_t ascii[3] = {0x31, 0x32, 0x33};
  EXPECT_FALSE(mpint_from_zoned(w, 1, ascii, 3, 0, false));
  EXPECT_EQ(w[0], 123u);  // formed, but the zones are not valid
  const uint8_t separate[4] = {0x60, 0xF1, 0xF2, 0xF3};
  ASSERT_TRUE(mpint_from_signed_zoned(w, 1, separate, 4, 3));
  EXPECT_EQ(static_cast<int32_t>(w[0]), -123);
  // Only the separate sign byte differs from the valid case above, so the failure must come from
  // it.
  const uint8_t badSign[4] = {0x2B, 0xF1, 0xF2, 0xF3};
  EXPECT_FALSE(mpint_from_signed_zoned(w, 1, badSign, 4, 3));

  uint8_t out[4];
  w[0] = 0u - 45u;
  ASSERT_TRUE(mpint_to_signed_zoned(w, 1, out, 4, 2));
  EXPECT_EQ(out[0], 0xF0);
  EXPECT_EQ(out[2], 0xF4);
  EXPECT_EQ(out[3], 0xD5);
  w[0] = 45;
  // The trailing sign takes one of the four bytes, leaving three digits: F0 F4 F5, then 0x4E for
  // plus.
  ASSERT_TRUE(mpint_to_signed_zoned(w, 1, out, 4, 4));
  EXPECT_EQ(out[3], 0x4E);
  EXPECT_EQ(out[2], 0xF5);
  w[0] = 12345;
  EXPECT_FALSE(mpint_to_zoned(w, 1, out, 3, 1, 0xC));
  // Nines again on overflow, with the sign zone C in the first byte as code 1 asks.
  EXPECT_EQ(out[0], 0xC9);
  EXPECT_EQ(out[2], 0xF9);
}

TEST(OdbcNumeric, Conversions) {
  OdbcNumeric n;
  n.scale = 2;
  n.sign = 0;
  // 12345 is 0x3039, stored low byte first.
  n.magnitude[0] = 12345 & 0xFF;
  n.magnitude[1] = 12345 >> 8;
  char text[32];
  EXPECT_EQ(odbc_numeric_to_text(n, text, sizeof text), 7u);
  EXPECT_STREQ(text, "-123.45");
  EXPECT_DOUBLE_EQ(odbc_numeric_to_double(n), -123.45);
  EXPECT_EQ(odbc_numeric_to_text(n, text, 0), 0u);
  // Sign and scale play no part in the digit count.
  EXPECT_EQ(odbc_numeric_digits(n), 5);

  OdbcNumeric m;
  m.scale = 3;
  EXPECT_EQ(odbc_numeric_from_text(m, " -1.5", 5), 5u);
  EXPECT_EQ(m.sign, 0);
  EXPECT_EQ(m.magnitude[0] | m.magnitude[1] << 8, 1500);
  uint32_t words[2];
  // Going from scale 3 to 1 divides 1500 by 100, and the sign is applied last, giving -15.
  ASSERT_TRUE(odbc_numeric_to_mpint(m, words, 2, 1));
  EXPECT_EQ(static_cast<int32_t>(words[0]), -15);

  OdbcNumeric d;
  d.scale = 1;
  odbc_numeric_from_double(d, -0.0);
  EXPECT_EQ(d.sign, 1);
  odbc_numeric_from_double(d, 2.25);
  EXPECT_EQ(d.magnitude[0], 23);  // 22.5 rounds half up

  OdbcNumeric f;
  f.scale = 2;
  const uint32_t minus7[1] = {0u - 7u};
  // The scale rises from 0 to 2, so 7 becomes 700, which spans two magnitude bytes, 0xBC and 0x02.
  ASSERT_TRUE(odbc_numeric_from_mpint(f, minus7, 1, 0));
  EXPECT_EQ(f.sign, 0);
  EXPECT_EQ(f.magnitude[0], 700 & 0xFF);
  EXPECT_EQ(f.magnitude[1], 700 >> 8);
}

}  // namespace
