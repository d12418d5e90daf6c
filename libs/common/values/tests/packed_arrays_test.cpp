/*
 * Packs small columns, checks the header fields and byte counts against hand-computed layouts,
 * then decodes and compares. The columns are built to steer the encoder into the scaled form, the
 * table form, run coding or refusal. The code-level functions are tested directly at the end.
 */
#include "libs/common/values/packed_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tabrix::common {
namespace {

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

double na() {
  const uint64_t b = 0xFFF8000000000000ull;
  double v;
  std::memcpy(&v, &b, 8);
  return v;
}

// Reads the header independently of the decoder, so a layout change made on both sides still fails
// here.
struct packed {
  std::vector<uint32_t> words;
  int32_t bytes;
  uint32_t header() const { return words[0]; }
  int bits() const { return (header() >> 16) & 0x3F; }
  int run_digits() const { return (header() >> 22) & 0x3F; }
  int scale() const { return static_cast<int16_t>(header() & 0xFFFF); }
};

// The buffer exceeds the size the encoder demands for any count. The filler catches code that
// relies on zeroed memory.
packed pack(const std::vector<double>& v) {
  packed p;
  p.words.assign(2 + v.size() + 2 * 1000 + 2, 0xDEADBEEF);
  p.bytes = packed_doubles_encode(p.words.data(), v.data(), static_cast<int32_t>(v.size()));
  return p;
}

void expect_round_trip(const packed& p, const std::vector<double>& v) {
  std::vector<double> back(v.size());
  packed_doubles_decode(p.words.data(), back.data(), static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    // NaN never equals itself, so its bits are compared.
    if (std::isnan(v[i])) {
      EXPECT_EQ(bits_of(back[i]), 0xFFF8000000000000ull) << i;
    } else {
      EXPECT_EQ(back[i], v[i]) << i;
    }
  }
}

// At scale -2 the values are 150 and 225; the range 75 takes 7 bits. Two repeats are too few for
// run coding, which needs one digit + 2 = 3.
TEST(PackedDoubles, ScaledFormWithBaseAndScale) {
  const std::vector<double> v = {1.5, 1.5, 1.5, 2.25};
  const packed p = pack(v);
  ASSERT_GT(p.bytes, 0);
  EXPECT_EQ(p.scale(), -2);
  EXPECT_EQ(static_cast<int32_t>(p.words[1]), 150);
  EXPECT_EQ(p.bits(), 7);
  EXPECT_EQ(p.run_digits(), 0);
  EXPECT_EQ(p.header() & (3u << 30), 0u);
  EXPECT_EQ(p.bytes, 8 + 4);  // 4 codes of 7 bits in one word
  expect_round_trip(p, v);
}

TEST(PackedDoubles, ConstantColumnIsTheHeaderAlone) {
  const std::vector<double> v(1000, 42.0);
  const packed p = pack(v);
  EXPECT_EQ(p.bytes, 8);
  EXPECT_EQ(p.bits(), 0);
  expect_round_trip(p, v);
}

// The range 1 to 8 plus a missing code takes 4 bits, with 15 as missing.
TEST(PackedDoubles, MissingValuesGetTheMissingCode) {
  const std::vector<double> v = {1, na(), 3, 4, na(), 6, 7, 8};
  const packed p = pack(v);
  ASSERT_GT(p.bytes, 0);
  EXPECT_NE(p.header() & (1u << 31), 0u);
  expect_round_trip(p, v);
}

// Indexes 0 to 9 plus an escape take 4 bits. The 99 repeats need 7 bits, so two digits, 3 and 6.
TEST(PackedDoubles, TableFormWithRunCoding) {
  std::vector<double> v;
  for (int k = 0; k < 10; ++k) v.insert(v.end(), 100, std::sqrt(2.0 + k));
  const packed p = pack(v);
  ASSERT_GT(p.bytes, 0);
  EXPECT_NE(p.header() & (1u << 30), 0u);
  EXPECT_EQ(p.bits(), 4);
  EXPECT_EQ(p.run_digits(), 2);
  // 10 runs of code, escape and two digits: 40 codes of 4 bits in 5 words, then 10 doubles.
  EXPECT_EQ(p.words[1], 5u);
  EXPECT_EQ(p.bytes, 8 + 4 * 5 + 8 * 10);
  expect_round_trip(p, v);
}

// 100 values allow 50 table entries, and these square roots are not all short decimals, so neither
// form works.
TEST(PackedDoubles, TooManyDistinctUnscaledValuesCannotPack) {
  std::vector<double> v;
  for (int i = 0; i < 100; ++i) v.push_back(std::sqrt(2.0 + i));
  EXPECT_EQ(pack(v).bytes, -1);
  // Many distinct values that are decimal-scaled still pack in scaled form.
  std::vector<double> w;
  for (int i = 0; i < 3000; ++i) w.push_back(i * 0.25);
  const packed p = pack(w);
  ASSERT_GT(p.bytes, 0);
  EXPECT_EQ(p.header() & (1u << 30), 0u);
  expect_round_trip(p, w);
}

// The sign of zero is lost in packing; the comparison accepts either zero.
TEST(PackedDoubles, NegativeZeroAndZeroAreOneValue) {
  const std::vector<double> v = {0.0, -0.0, 0.0, 5.0};
  const packed p = pack(v);
  ASSERT_GT(p.bytes, 0);
  std::vector<double> back(4);
  packed_doubles_decode(p.words.data(), back.data(), 4);
  EXPECT_EQ(back[1], 0.0);
  EXPECT_EQ(back[3], 5.0);
}

// Four texts allow two distinct ones, exactly what is used. The second column has 2001 distinct
// texts against a limit of 1000.
TEST(PackedStrings, TableOfTextsAndLimit) {
  const char texts[] = "a\0\0\0b\0\0\0a\0\0\0a\0\0\0";
  std::vector<uint32_t> out(64);
  const int32_t bytes = packed_strings_encode(out.data(), texts, 4, 4);
  EXPECT_EQ(bytes, 8 + 4 + 4 * 2);  // codes 0 1 0 0 in one word, a 2-entry table
  char back[16];
  packed_strings_decode(out.data(), back, 4, 4);
  EXPECT_EQ(std::memcmp(back, texts, 16), 0);

  std::vector<char> many(4000 * 8, '\0');
  for (int i = 0; i < 4000; ++i) std::snprintf(&many[i * 8], 8, "t%d", i % 2001);
  std::vector<uint32_t> big(20000);
  EXPECT_EQ(packed_strings_encode(big.data(), many.data(), 8, 4000), -1);
}

TEST(PackCodes, CodesStraddleWordsAndIntsDecode) {
  std::vector<int32_t> codes;
  // 37 and 101 share no factor, so the 50 codes are all different and no runs form. They span 0 to
  // 100 above 1000, hence 7 bits; the code at index 4 crosses a word boundary.
  for (int i = 0; i < 50; ++i) codes.push_back(1000 + (i * 37) % 101);
  const std::vector<int32_t> original = codes;
  int32_t r, b, m;
  const int32_t words = pack_codes(&r, &b, &m, codes.data(), 50);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(words, (50 * 7 + 31) / 32);
  std::vector<int32_t> back(50);
  packed_ints_decode(r, b, m, reinterpret_cast<uint32_t*>(codes.data()), back.data(), 50);
  EXPECT_EQ(back, original);
  // Width 32 takes its own path, where each code is a whole word.
  uint32_t w[2] = {0, 0};
  put_code(w, 32, 1, 0xFFFFFFFFu);
  EXPECT_EQ(get_code(w, 32, 1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tabrix::common
