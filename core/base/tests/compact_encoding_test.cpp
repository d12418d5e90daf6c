/*
 * Sends doubles and fixed-width texts through encoder and decoder and demands the same bits back.
 * Where the chosen form matters, the tests also read the block's length and header word. A length
 * of -1 means the encoder declined the values, which is a valid answer: it may refuse, but it may
 * not return something different.
 */
#include "core/base/compact_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/matrix/na.h"

namespace {

struct Encoded {
  std::vector<uint8_t> block;
  int length;
};

Encoded encode(const std::vector<double>& v) {
  Encoded e;
  // The encoder is told no buffer size, so the block must first be given the room that
  // numeric_block_room asks for.
  e.block.resize(static_cast<size_t>(numeric_block_room(static_cast<int>(v.size()))));
  e.length = encode_numeric_block(e.block.data(), v.data(), static_cast<int>(v.size()));
  return e;
}

void expect_bit_exact_round_trip(const std::vector<double>& v) {
  const Encoded e = encode(v);
  ASSERT_GT(e.length, 0);
  std::vector<double> back(v.size(), 12345.0);
  ASSERT_TRUE(decode_numeric_block(e.block.data(), e.length, back.data(), static_cast<int>(v.size())));
  // Compares bits because NaN is unequal to itself and 0.0 == -0.0: a value test would fail on a
  // correct NA and miss a lost sign.
  for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(double_bits(back[i]), double_bits(v[i])) << i;
}

// The tests read these fields of the word: the low 16 bits as a signed power of ten, six bits from
// bit 22 for run groups, bit 30, clear in the decimal form, and bit 31, set in the block with an
// NA.
uint32_t header_of(const Encoded& e) {
  uint32_t h;
  std::memcpy(&h, e.block.data(), 4);
  return h;
}

}  // namespace

TEST(CompactEncoding, ConstantsTakeTheShortForms) {
  const Encoded five = encode(std::vector<double>(10, 5.0));
  EXPECT_EQ(five.length, 8);
  const Encoded half = encode(std::vector<double>(10, 2.5));
  EXPECT_EQ(half.length, 8);
  const Encoded pi = encode(std::vector<double>(10, 3.14159265358979));
  EXPECT_EQ(pi.length, 16);
  EXPECT_TRUE(header_of(pi) & (1u << 30));
  expect_bit_exact_round_trip(std::vector<double>(10, 3.14159265358979));
  expect_bit_exact_round_trip(std::vector<double>(1, 5.0));
}

TEST(CompactEncoding, DecimalFormWithNa) {
  const std::vector<double> v = {1.25, 1.5, na_value(), 1.75};
  const Encoded e = encode(v);
  ASSERT_GT(e.length, 0);
  const uint32_t h = header_of(e);
  // At exponent -2 the values are 125, 150 and 175 hundredths, so the base of 125 stands for 1.25.
  EXPECT_EQ(static_cast<int16_t>(h & 0xFFFF), -2);
  EXPECT_TRUE(h & (1u << 31));
  EXPECT_FALSE(h & (1u << 30));
  int32_t base;
  std::memcpy(&base, e.block.data() + 4, 4);
  EXPECT_EQ(base, 125);
  expect_bit_exact_round_trip(v);
}

TEST(CompactEncoding, DictionaryAndRuns) {
  std::vector<double> v;
  const double vals[] = {3.14159265358979, 2.71828182845905, 1.41421356237310};
  // Each value comes seven times in a row before the next, so 1000 places hold only three distinct
  // values.
  for (int i = 0; i < 1000; ++i) v.push_back(vals[(i / 7) % 3]);
  const Encoded e = encode(v);
  EXPECT_TRUE(header_of(e) & (1u << 30));
  expect_bit_exact_round_trip(v);

  // 4998 equal values lie between two different ends: 40000 bytes as plain doubles, expected here
  // in under 40.
  std::vector<double> run(5000, 7.0);
  run[0] = 1, run[4999] = 2;
  const Encoded r = encode(run);
  EXPECT_GT((header_of(r) >> 22) & 0x3F, 0u);  // run groups in use
  EXPECT_LT(r.length, 40);
  expect_bit_exact_round_trip(run);
}

TEST(CompactEncoding, RandomRoundTripsAreBitExact) {
  // The fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 3000);
    std::vector<double> v(static_cast<size_t>(n));
    const int kind = trial % 4;
    for (double& x : v) {
      const int r = static_cast<int>(rng() % 100000);
      // The four kinds are hundredths, five multiples of a million, whole numbers with about one
      // NA in ten, and thirteen multiples of 1/7.
      if (kind == 0) x = r / 100.0;
      else if (kind == 1) x = (r % 5) * 1e6;
      else if (kind == 2) x = rng() % 10 == 0 ? na_value() : r - 50000;
      else x = (r % 13) / 7.0;
    }
    const Encoded e = encode(v);
    if (e.length < 0) continue;
    expect_bit_exact_round_trip(v);
  }
}

TEST(CompactEncoding, DeclinesWhatCannotComeBack) {
  std::mt19937 rng(9);
  std::vector<double> many(3000);
  // Below 2^32 times 2^-40 is less than 1/256, so the values crowd between 1/3 and 0.338 with long
  // fractions, leaving few repeats and no short decimals to use.
  for (double& x : many) x = std::ldexp(static_cast<double>(rng()), -40) + 1.0 / 3.0;
  EXPECT_EQ(encode(many).length, -1);
  // 0.1 + 0.2 is not the decimal 0.3: it must not be stored as one.
  const std::vector<double> near = {0.1 + 0.2, 0.3, 0.3, 0.1 + 0.2};
  const Encoded e = encode(near);
  if (e.length > 0) expect_bit_exact_round_trip(near);
  // The two zeros compare equal but differ in the sign bit, so this mix is declined.
  EXPECT_EQ(encode({0.0, -0.0, 1.0, 1.0}).length, -1);
}

TEST(CompactEncoding, CorruptBlocksAreRefused) {
  const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8};
  Encoded e = encode(v);
  ASSERT_GT(e.length, 8);
  std::vector<double> out(8);
  // The first call is four bytes short and asks for 64 values from a block of 8; the second offers
  // the header word alone.
  EXPECT_FALSE(decode_numeric_block(e.block.data(), e.length - 4, out.data(), 64));
  EXPECT_FALSE(decode_numeric_block(e.block.data(), 4, out.data(), 8));
}

TEST(CompactEncoding, AlphaRoundTrip) {
  const int width = 6, n = 12;
  std::vector<char> texts(static_cast<size_t>(width * n), 0);
  const char* words[] = {"red", "green", "", "blue6x"};
  // strncpy fills short words up to width with zeros and writes no NUL after "blue6x", which takes
  // all six bytes. The memcmp below covers that padding too.
  for (int i = 0; i < n; ++i) std::strncpy(&texts[static_cast<size_t>(i * width)], words[i % 4], width);
  std::vector<uint8_t> block(static_cast<size_t>(alpha_block_room(n, width)));
  const int len = encode_alpha_block(block.data(), texts.data(), width, n);
  ASSERT_GT(len, 0);
  std::vector<char> back(texts.size(), 'z');
  ASSERT_TRUE(decode_alpha_block(block.data(), len, back.data(), width, n));
  EXPECT_EQ(std::memcmp(back.data(), texts.data(), texts.size()), 0);
}

TEST(CompactEncoding, BitStreamsAndHelpers) {
  std::vector<uint32_t> words(4, 0);
  // k * 9 reaches 99, within the 127 that seven bits hold, and twelve such fields need 84 of the
  // 128 bits.
  for (int k = 0; k < 12; ++k) bit_put(words.data(), 7, k, static_cast<uint32_t>(k * 9 % 128));
  for (int k = 0; k < 12; ++k) EXPECT_EQ(bit_get(words.data(), 7, k), static_cast<uint32_t>(k * 9 % 128));
  EXPECT_EQ(bit_length(0), 0);
  EXPECT_EQ(bit_length(1), 1);
  EXPECT_EQ(bit_length(255), 8);
  int m = 0, e = 0;
  // Trailing zeros move into the exponent: 1200 is 12 x 10^2, and -0.0125 is -125 x 10^-4.
  EXPECT_EQ(decimal_split(&m, &e, 1200.0), 0.0);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(e, 2);
  decimal_split(&m, &e, -0.0125);
  EXPECT_EQ(m, -125);
  EXPECT_EQ(e, -4);
  // 0.1f widened to double is about 0.10000000149; the helper must give the double nearest the
  // short decimal instead.
  EXPECT_EQ(float_to_decimal7(0.1f), 0.1);
  EXPECT_EQ(float_to_decimal7(123456.7f), 123456.7);
}
