// Expected bytes were worked out by hand from the published layouts (IBM: sign, excess-64 base-16
// exponent, 56-bit fraction; MBF: bias-129 exponent byte, sign in the top mantissa byte) and
// checked with an exact rational encoder, not taken from this code.
#include "libs/common/encodings/foreign_floats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "libs/common/encodings/ebcdic.h"

namespace tabrix::common {
namespace {

// Comparing bits tells NaN payloads apart, which == cannot do since a NaN is unequal even to
// itself.
uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

TEST(IbmDouble, EncodesAndDecodesPublishedLayout) {
  // As an example, -118.625 is -76.A in hexadecimal, or -0.76A * 16^2. The exponent is 64 + 2 =
  // 0x42, the sign bit makes it 0xC2, and the fraction digits follow as 76A000.
  const struct {
    double value;
    uint32_t hi, lo;
  } cases[] = {
      {1.0, 0x41100000u, 0},
      {-118.625, 0xC276A000u, 0},
      {0.1, 0x40199999u, 0x9999999Au},
      {3.141592653589793, 0x413243F6u, 0xA8885A30u},
      {1e10, 0x492540BEu, 0x40000000u},
      {-2.5e-5, 0xBD1A36E2u, 0xEB1C432Du},
      {65536.0, 0x45100000u, 0},
      {0.0, 0, 0},
      // All 53 bits kept: log(2) and a value whose half is below a float's precision.
      {0.6931471805599453, 0x40B17217u, 0xF7D1CF78u},
      {1000000000.5, 0x483B9ACAu, 0x00800000u},
  };
  for (const auto& c : cases) {
    uint32_t w[2];
    double_to_ibm(c.value, w);
    // The words are checked separately so that a failure shows whether the exponent side or the
    // low fraction bits went wrong.
    EXPECT_EQ(w[0], c.hi) << c.value;
    EXPECT_EQ(w[1], c.lo) << c.value;
    // Starting from a value absent from the table exposes a decoder that writes nothing, including
    // in the 0.0 case.
    double back = -1;
    ibm_to_double(w, &back);
    EXPECT_EQ(back, c.value);
  }
}

// A 56-bit hexadecimal fraction holds any 53-bit mantissa at every one of its four shifts, so
// each double of the IBM range [16^-65, 16^63) comes back bit for bit.
TEST(IbmDouble, EveryDoubleOfTheRangeRoundTrips) {
  // A fixed seed makes each run test the same values, so a failure can be repeated.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  // 2^-260 is 16^-65 and 2^252 is 16^63, so these 512 binary exponents use each of the 128 IBM
  // exponents with all four shifts.
  for (int e = -260; e <= 251; ++e) {
    for (int i = 0; i < 8; ++i) {
      // Unsigned overflow wraps modulo 2^64, which this generator relies on.
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The top 52 bits divided by 2^52 give a fraction in [0, 1). Adding 1 is exact, so the
      // random bits fill the whole mantissa; odd i makes the value negative.
      const double v = std::ldexp(1.0 + static_cast<double>(state >> 12) / 4503599627370496.0, e) * (i % 2 ? -1 : 1);
      uint32_t w[2];
      double_to_ibm(v, w);
      double back = 0;
      ibm_to_double(w, &back);
      // The comparison is on bits, so a lost low bit or sign counts as a failure.
      ASSERT_EQ(bits_of(back), bits_of(v)) << v;
    }
  }
}

TEST(IbmDouble, MissingInfiniteAndOutOfRangeValues) {
  uint32_t w[2];
  double v;
  // 0x2E is the ASCII period, the code of the plain missing value.
  const uint32_t na_words[2] = {0x2E000000u, 0};
  ibm_to_double(na_words, &v);
  EXPECT_EQ(bits_of(v), 0xFFF8000000000000ull);
  double_to_ibm(v, w);
  EXPECT_EQ(w[0], 0x2E000000u);

  const uint32_t b_words[2] = {0x42000000u, 0};  // lettered missing value 'B'
  ibm_to_double(b_words, &v);
  EXPECT_EQ(bits_of(v), 0x7FF8000000000001ull);
  // The letter must survive in the NaN's low word: index 1 has to come back as 'B'.
  double_to_ibm(v, w);
  EXPECT_EQ(w[0], 0x42000000u);
  // The underscore follows the 26 letters, so its index is 26.
  const uint32_t underscore[2] = {0x5F000000u, 0};
  ibm_to_double(underscore, &v);
  EXPECT_EQ(bits_of(v) & 0xFFFFFFFFu, 26u);

  double_to_ibm(HUGE_VAL, w);
  EXPECT_EQ(w[0], 0x7FFFFFFFu);
  EXPECT_EQ(w[1], 0xFFFFFFFFu);
  // The saturated words must decode to infinity rather than to the large finite number their
  // fields would spell.
  ibm_to_double(w, &v);
  EXPECT_EQ(v, HUGE_VAL);
  double_to_ibm(-1e300, w);  // beyond 16^63: saturates with its sign
  EXPECT_EQ(w[0], 0xFFFFFFFFu);
  double_to_ibm(std::ldexp(1.0, 252), w);  // 16^63 itself is the first value beyond
  EXPECT_EQ(w[0], 0x7FFFFFFFu);
  double_to_ibm(1e-300, w);  // below 16^-65: zero
  // The OR is zero just when both words are.
  EXPECT_EQ(w[0] | w[1], 0u);
}

TEST(IbmDouble, UnnormalisedFractionIsNormalised) {
  // The highest fraction bit is bit 48 instead of 52 or above, so the decoder shifts left by 4.
  // The exponent works out as 48 + 4 * 66 + 711 = 1023, that of 1.0.
  const uint32_t w[2] = {0x42010000u, 0};  // 0.01 hex * 16^2 = 1
  double v;
  ibm_to_double(w, &v);
  EXPECT_EQ(v, 1.0);
}

// -3.5 is -1.75 * 2^1: the exponent byte is 129 + 1 = 0x82, the fraction .75 gives 0x60, and the
// sign bit turns that into 0xE0. Likewise 0.15625 is 1.25 * 2^-3, giving 0x7E and 0x20.
TEST(MbfSingle, HandEncodedBytes) {
  const struct {
    uint8_t mbf[4];
    float value;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x81}, 1.0f},
      {{0x00, 0x00, 0xE0, 0x82}, -3.5f},
      {{0x00, 0x00, 0x20, 0x7E}, 0.15625f},
      {{0x00, 0x00, 0x00, 0x00}, 0.0f},
  };
  for (const auto& c : cases) {
    float v = -1;
    mbf_single_to_ieee(c.mbf, &v);
    EXPECT_EQ(v, c.value);
    uint8_t back[4];
    // ASSERT ends the test on failure, because back would then be unset and not fit to compare.
    ASSERT_EQ(ieee_single_to_mbf(reinterpret_cast<const uint8_t*>(&c.value), back), 0);
    EXPECT_EQ(std::memcmp(back, c.mbf, 4), 0) << c.value;
  }
  // 3e38 lies above 2^127, so its exponent field is 254 and the MBF byte would have to be 256.
  const float big = 3e38f;
  uint8_t out[4];
  EXPECT_EQ(ieee_single_to_mbf(reinterpret_cast<const uint8_t*>(&big), out), 1);
}

TEST(MbfDouble, HandEncodedBytesAndDroppedBits) {
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0x00, 0x81};
  // 10 is 1.25 * 2^3, so the exponent byte is 129 + 3 = 0x84 and the fraction .25 gives 0x20.
  const uint8_t ten[8] = {0, 0, 0, 0, 0, 0, 0x20, 0x84};
  // The lowest MBF mantissa bit weighs 2^-55 here, below the 2^-52 step of a double at 1. The
  // value comes back as 1.0 and the return of 1 reports the loss.
  const uint8_t one_plus[8] = {0x01, 0, 0, 0, 0, 0, 0x00, 0x81};  // 1 + 2^-55
  double v;
  EXPECT_EQ(mbf_double_to_ieee(one, &v), 0);
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(mbf_double_to_ieee(ten, &v), 0);
  EXPECT_EQ(v, 10.0);
  EXPECT_EQ(mbf_double_to_ieee(one_plus, &v), 1);
  EXPECT_EQ(v, 1.0);
  uint8_t out[8];
  const double minus_ten = -10.0;
  EXPECT_EQ(ieee_double_to_mbf(reinterpret_cast<const uint8_t*>(&minus_ten), out), 0);
  // Differs from ten in the sign bit alone: 0x20 becomes 0xA0.
  const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0xA0, 0x84};
  EXPECT_EQ(std::memcmp(out, expected, 8), 0);
  const double huge = 1e300;
  EXPECT_EQ(ieee_double_to_mbf(reinterpret_cast<const uint8_t*>(&huge), out), 1);
}

TEST(TruncatedDouble, BigAndLittleEndianForms) {
  // 100.0 is 0x4059000000000000, so its leading three bytes already hold it exactly.
  const uint8_t be[3] = {0x40, 0x59, 0x00};
  uint8_t out[8];
  load_truncated_double(out, be, 3, 0);
  double v;
  // The loaded bytes are in the order of a little-endian double, ready to be copied as they are.
  std::memcpy(&v, out, 8);
  EXPECT_EQ(v, 100.0);
  const uint8_t le[3] = {0x00, 0x59, 0x40};
  load_truncated_double(out, le, 3, 1);
  std::memcpy(&v, out, 8);
  EXPECT_EQ(v, 100.0);

  uint8_t dest[5];
  store_truncated_double(100.0, dest, 3, 0);
  EXPECT_EQ(dest[0], 0x40);
  EXPECT_EQ(dest[1], 0x59);
  EXPECT_EQ(dest[2], 0x00);
  store_truncated_double(-3.5, dest, 5, 1);  // c0 0c 00 00 00 at the end, most significant last
  const uint8_t expected_le[5] = {0x00, 0x00, 0x00, 0x0C, 0xC0};
  EXPECT_EQ(std::memcmp(dest, expected_le, 5), 0);
  // With no source bytes, all eight output bytes are zero, which reads as 0.0.
  load_truncated_double(out, be, 0, 0);
  std::memcpy(&v, out, 8);
  EXPECT_EQ(v, 0.0);

  uint8_t fb[2];
  store_truncated_float(-6.25f, fb, 2, 0);  // -6.25f is c0 c8 00 00
  EXPECT_EQ(fb[0], 0xC0);
  EXPECT_EQ(fb[1], 0xC8);
  uint8_t f4[4];
  // The two dropped bytes were zero, so loading restores the value exactly.
  load_truncated_float(f4, fb, 2, 0);
  float f;
  std::memcpy(&f, f4, 4);
  EXPECT_EQ(f, -6.25f);
}

TEST(Ebcdic, TranslatesBothWays) {
  const uint8_t text[] = "Hello, World!";
  const uint8_t expected[] = {0xC8, 0x85, 0x93, 0x93, 0x96, 0x6B, 0x40, 0xE6, 0x96, 0x99, 0x93, 0x84, 0x5A};
  // Thirteen characters without the literal's terminator, so nothing here depends on how a NUL is
  // translated.
  uint8_t e[13], back[13];
  ascii_to_ebcdic(e, text, 13);
  EXPECT_EQ(std::memcmp(e, expected, 13), 0);
  ebcdic_to_ascii(back, e, 13);
  EXPECT_EQ(std::memcmp(back, text, 13), 0);

  // Covers both codes of the bar, codes that read as a period, and low codes such as 0x25 and 0x0A
  // that pass through unchanged.
  const uint8_t specials[] = {0x7D, 0x4F, 0x6A, 0x30, 0x3E, 0x25, 0xFF, 0x0A};
  uint8_t a[8];
  ebcdic_to_ascii(a, specials, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(a), 8), std::string("'||..%.\n"));
  // The first two bytes lie outside ASCII and must become the EBCDIC period, 0x4B.
  const uint8_t high[] = {0x80, 0xE9, '`'};
  uint8_t h[3];
  ascii_to_ebcdic(h, high, 3);
  EXPECT_EQ(h[0], 0x4B);
  EXPECT_EQ(h[1], 0x4B);
  EXPECT_EQ(h[2], 0x7D);
}

}  // namespace
}  // namespace tabrix::common
