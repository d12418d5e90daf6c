/*
 * Converts between IEEE values and foreign layouts, mostly by moving sign, exponent and fraction
 * fields as integers, so no rounding mode is involved there. Lettered missing values travel as
 * NaNs whose low 32 bits hold the letter's index, which lets the two IBM functions undo each
 * other. The byte-array functions take index 0 of an IEEE value as its least significant byte,
 * which matches a little-endian host. No state is kept between calls.
 */
#include "libs/common/encodings/foreign_floats.h"

#include <cmath>
#include <cstring>

namespace tabrix::common {
namespace {

// The NaN for the missing value '.', told apart from the lettered ones by its set sign bit.
constexpr uint64_t kNaBits = 0xFFF8000000000000ull;

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

double double_of(uint64_t b) {
  double v;
  std::memcpy(&v, &b, 8);
  return v;
}

// The argument must not be zero, for which the builtin is undefined; ibm_to_double handles a zero
// fraction before calling.
int highest_bit(uint64_t v) { return 63 - __builtin_clzll(v); }

// Fills out from its most significant end, out[N - 1], and leaves the absent low bytes zero.
// Big-endian 40 59 00 puts 0x40 in out[7] and 0x59 in out[6], giving 100.0. With more than N
// source bytes the N most significant are used; a length of zero or less yields all zeros.
template <int N>
void load_truncated(uint8_t* out, const uint8_t* source, int32_t length, int little_endian) {
  std::memset(out, 0, N);
  const int n = length < 0 ? 0 : (length > N ? N : length);
  for (int i = 0; i < n; ++i) {
    out[N - 1 - i] = little_endian ? source[length - 1 - i] : source[i];
  }
}

// The inverse of load_truncated: low bytes are cut off without rounding, and a length above N
// leaves zeros at the least significant end. The early return also keeps a negative length from
// turning into a huge memset size.
template <int N>
void store_truncated(const uint8_t* in, uint8_t* destination, int32_t length, int little_endian) {
  if (length <= 0) return;
  const int n = length > N ? N : length;
  std::memset(destination, 0, static_cast<size_t>(length));
  for (int i = 0; i < n; ++i) {
    if (little_endian) {
      destination[length - 1 - i] = in[N - 1 - i];
    } else {
      destination[i] = in[N - 1 - i];
    }
  }
}

}  // namespace

void double_to_ibm(double value, uint32_t words[2]) {
  const uint64_t b = bits_of(value);
  const uint32_t hi = static_cast<uint32_t>(b >> 32), lo = static_cast<uint32_t>(b);
  const uint32_t sign = hi & 0x80000000u;
  const int e = static_cast<int>((b >> 52) & 0x7FF);
  if (e == 0x7FF) {
    if ((b & 0xFFFFFFFFFFFFFull) == 0) {  // infinity
      // The largest magnitude doubles as infinity, and ibm_to_double recognises this exact pair of
      // words.
      words[0] = sign | 0x7FFFFFFFu;
      words[1] = 0xFFFFFFFFu;
    } else if (b == kNaBits || lo > 26) {
      // The test on kNaBits is needed because its low word is 0, which would otherwise encode as
      // 'A'.
      words[0] = 0x2E000000u;
      words[1] = 0;
    } else {
      // Low words 0 to 25 give 'A' to 'Z' in the top byte. The fraction stays zero, which marks
      // the words as a missing value.
      words[0] = static_cast<uint32_t>(lo == 26 ? '_' : 'A' + lo) << 24;
      words[1] = 0;
    }
    return;
  }
  // A biased exponent of 763 is 2^-260 = 16^-65, the smallest value with IBM exponent 0. Anything
  // smaller, and negative zero, becomes plain zero without a sign.
  if ((b & 0x7FFFFFFFFFFFFFFFull) == 0 || e < 763) {
    words[0] = words[1] = 0;
    return;
  }
  // 16^63 = 2^252 bounds the range: exponents up to 1274 still fit exponent 127 with a shift.
  if (e > 1274) {
    words[0] = sign | 0x7FFFFFFFu;
    words[1] = 0xFFFFFFFFu;
    return;
  }
  // One IBM exponent step is four binary ones, so the remainder becomes a left shift of 0 to 3.
  // For 1.0, e is 1023: 260 / 4 gives exponent 65 (0x41) with shift 0, and the high word is
  // 0x41100000. The 53-bit mantissa grows to at most 56 bits and so stays clear of the exponent
  // byte.
  const int shift = (e - 763) % 4;
  const uint32_t exponent = static_cast<uint32_t>((e - 763) / 4);
  const uint64_t fraction = ((b & 0xFFFFFFFFFFFFFull) | (1ull << 52)) << shift;
  words[0] = sign | (exponent << 24) | static_cast<uint32_t>(fraction >> 32);
  words[1] = static_cast<uint32_t>(fraction);
}

void ibm_to_double(const uint32_t words[2], double* value) {
  const uint32_t hi = words[0], lo = words[1];
  if (hi == 0 && lo == 0) {
    *value = 0.0;
    return;
  }
  // Has to precede the ordinary decoding, which would turn these words into a finite number just
  // below 16^63.
  if ((hi == 0x7FFFFFFFu || hi == 0xFFFFFFFFu) && lo == 0xFFFFFFFFu) {
    *value = hi == 0x7FFFFFFFu ? HUGE_VAL : -HUGE_VAL;
    return;
  }
  const uint64_t fraction = (static_cast<uint64_t>(hi & 0x00FFFFFFu) << 32) | lo;
  // A zero fraction under a non-zero top byte marks a missing value: 0x42 ('B') becomes a NaN with
  // low word 1.
  if (fraction == 0) {
    const uint32_t code = hi >> 24;
    if (code == 0x2E) {
      *value = double_of(kNaBits);
    } else {
      *value = double_of((0x7FF80000ull << 32) | (code == '_' ? 26u : code - 'A'));
    }
    return;
  }
  // An unnormalised fraction (leading hex digit 0) is normalised here too.
  const int p = highest_bit(fraction);
  const int exponent = static_cast<int>((hi >> 24) & 0x7F);
  // 711 is 1023 - 4 * 64 - 56: the IEEE bias less the IBM excess and the fraction width. For 1.0,
  // p = 52 and exponent = 65 give 1023. The result lies between 711 and 1274, so it needs no range
  // check.
  const uint64_t ieee_exp = static_cast<uint64_t>(p + 4 * exponent + 711);
  // The mask drops the leading 1, which IEEE leaves implicit. With p above 52 up to three low bits
  // are cut off; words from double_to_ibm have zeros there.
  const uint64_t mantissa = (p >= 52 ? fraction >> (p - 52) : fraction << (52 - p)) & 0xFFFFFFFFFFFFFull;
  *value = double_of((static_cast<uint64_t>(hi & 0x80000000u) << 32) | (ieee_exp << 52) | mantissa);
}

void mbf_single_to_ieee(const uint8_t mbf[4], float* value) {
  const int exponent = mbf[3];
  // A zero exponent byte means zero whatever the mantissa and sign bytes hold.
  if (exponent == 0) {
    *value = 0.0f;
    return;
  }
  const uint32_t mantissa = (static_cast<uint32_t>(mbf[2] & 0x7F) << 16) | (mbf[1] << 8) | mbf[0];
  const bool negative = (mbf[2] & 0x80) != 0;
  // Subtracting 2 would leave an exponent field of -1 or 0 here, which no normal single has.
  if (exponent <= 2) {  // below the normal single range: the exact (subnormal) value
    const float v = std::ldexp(static_cast<float>(mantissa | 0x800000u), exponent - 129 - 23);
    *value = negative ? -v : v;
    return;
  }
  // The exponent bytes differ by 2 for the same value: 0x81 becomes 127, the field of 1.0f.
  const uint32_t bits = (negative ? 0x80000000u : 0u) | (static_cast<uint32_t>(exponent - 2) << 23) | mantissa;
  std::memcpy(value, &bits, 4);
}

int ieee_single_to_mbf(const uint8_t ieee[4], uint8_t mbf[4]) {
  uint32_t bits;
  std::memcpy(&bits, ieee, 4);
  const uint32_t exponent = (bits >> 23) & 0xFF;
  // 254 + 2 no longer fits in a byte, and 255 marks infinities and NaNs.
  if (exponent >= 254) return 1;
  if (exponent == 0) {  // zero and the subnormals, far below the MBF range
    std::memset(mbf, 0, 4);
    return 0;
  }
  mbf[0] = static_cast<uint8_t>(bits);
  mbf[1] = static_cast<uint8_t>(bits >> 8);
  // The sign moves from bit 31 to the top of byte 2, the place of the lowest exponent bit in the
  // IEEE layout.
  mbf[2] = static_cast<uint8_t>(((bits >> 16) & 0x7F) | ((bits >> 24) & 0x80));
  mbf[3] = static_cast<uint8_t>(exponent + 2);
  return 0;
}

int mbf_double_to_ieee(const uint8_t mbf[8], double* value) {
  if (mbf[7] == 0) {
    *value = 0.0;
    return 0;
  }
  uint64_t mantissa = static_cast<uint64_t>(mbf[6] & 0x7F) << 48;
  for (int i = 0; i < 6; ++i) mantissa |= static_cast<uint64_t>(mbf[i]) << (8 * i);
  const uint64_t sign = static_cast<uint64_t>(mbf[6] & 0x80) << 56;
  // 894 is 1023 - 129, so 0x81 becomes 1023. The largest sum is 1149, so the result cannot
  // overflow.
  const uint64_t exponent = static_cast<uint64_t>(mbf[7]) + 894;
  *value = double_of(sign | (exponent << 52) | (mantissa >> 3));
  // Three of the 55 stored mantissa bits do not fit in 52. They are cut off, not rounded, and the
  // value is written even when 1 is returned.
  return (mantissa & 7) != 0 ? 1 : 0;
}

int ieee_double_to_mbf(const uint8_t ieee[8], uint8_t mbf[8]) {
  uint64_t bits;
  std::memcpy(&bits, ieee, 8);
  if (bits == 0) {
    std::memset(mbf, 0, 8);
    return 0;
  }
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 894;
  // Exponent byte 0 is reserved for zero. Infinities and NaNs, with field 2047, are refused here
  // too.
  if (exponent < 1 || exponent > 255) return 1;
  // Widening from 52 to 55 bits adds zeros, so this direction is exact.
  const uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) << 3;
  for (int i = 0; i < 6; ++i) mbf[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  mbf[6] = static_cast<uint8_t>(((mantissa >> 48) & 0x7F) | ((bits >> 56) & 0x80));
  mbf[7] = static_cast<uint8_t>(exponent);
  return 0;
}

void load_truncated_double(uint8_t out[8], const uint8_t* source, int32_t length, int little_endian) {
  load_truncated<8>(out, source, length, little_endian);
}

void store_truncated_double(double value, uint8_t* destination, int32_t length, int little_endian) {
  uint8_t in[8];
  std::memcpy(in, &value, 8);
  store_truncated<8>(in, destination, length, little_endian);
}

void load_truncated_float(uint8_t out[4], const uint8_t* source, int32_t length, int little_endian) {
  load_truncated<4>(out, source, length, little_endian);
}

void store_truncated_float(float value, uint8_t* destination, int32_t length, int little_endian) {
  uint8_t in[4];
  std::memcpy(in, &value, 4);
  store_truncated<4>(in, destination, length, little_endian);
}

}  // namespace tabrix::common
