/*
 * Does arithmetic on integers held in caller-supplied arrays of n 32-bit words, least significant
 * first, and converts them to and from text, raw bytes, doubles, and packed and zoned decimal
 * fields. The signed decimal and double variants work on the magnitude: they negate before writing
 * and apply the sign after reading. Decimal conversions move nine digits at a time through the
 * small multiply, add and divide steps. Writing decimal digits divides the words down, so the
 * caller loses the value. A magnitude that overflows on reading is left as all ones, which
 * apply_sign turns into the largest positive value.
 */
#include "libs/common/mpint/mpint.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tabrix::common {

namespace {

constexpr uint32_t kChunk = 1000000000u;  // 10^9: nine decimal digits per 32-bit step
constexpr int kChunkDigits = 9;
// Index k holds 10^k. 10^9 is the last power of ten that fits in 32 bits, so callers step by at
// most nine digits.
constexpr uint32_t kPow10[10] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
constexpr char kRadixAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void set_zero(uint32_t* words, int n) {
  for (int i = 0; i < n; ++i) words[i] = 0;
}

// Gives 0 for 0, so a zero value counts as having no digits.
int digit_count(uint32_t v) {
  int d = 0;
  while (v) {
    ++d;
    v /= 10;
  }
  return d;
}

// Accumulates decimal digits nine at a time: the first chunk is stored, later chunks multiply
// the value by 10^k and add. False (value all ones) on overflow.
class DigitAccumulator {
public:
  DigitAccumulator(uint32_t* words, int n) : words_(words), n_(n) { set_zero(words, n); }
  bool Add(int digit) {
    // The ninth digit triggers a flush, so chunk_ stays below 10^9 and this step cannot overflow.
    chunk_ = chunk_ * 10 + static_cast<uint32_t>(digit);
    return ++length_ < kChunkDigits || Flush();
  }
  // Must also be called after the last Add, as up to eight digits may still wait in chunk_. The
  // power comes from the number of digits, not the chunk's size, to keep zeros: 12345678901 is
  // stored as 123456789, then becomes 123456789 * 100 + 1.
  bool Flush() {
    if (length_ == 0) return true;
    if (first_) {
      // The array is still zero here, so a plain store is enough; it needs n of at least 1.
      words_[0] = chunk_;
      first_ = false;
    } else if (mpint_mul_small(words_, n_, kPow10[length_]) != 0 || mpint_add_small(words_, n_, chunk_) != 0) {
      mpint_set_all_ones(words_, n_);
      return false;
    }
    chunk_ = 0;
    length_ = 0;
    return true;
  }

private:
  uint32_t* words_;
  int n_;
  uint32_t chunk_ = 0;
  int length_ = 0;
  bool first_ = true;
};

// Minimal byte count of p decimal digits: 10^p is never a power of two, so 10^p - 1 < 2^k holds
// exactly when p log2(10) < k; the fractional parts for p <= 80 are far from integers.
int bytes_for_digits(int p, bool isSigned) {
  // The sign takes one more bit. Nineteen digits need 63.1 bits and 8 bytes unsigned, but 64.1
  // bits and 9 bytes signed.
  const double bits = p * 3.321928094887362 + (isSigned ? 1.0 : 0.0);
  return static_cast<int>(std::floor(bits / 8)) + 1;
}

// j counts from the least significant byte whatever the order: order 1 stores that byte first,
// other orders store it last.
uint8_t byte_at(const uint8_t* bytes, size_t length, size_t j, int order) {
  return order == 1 ? bytes[j] : bytes[length - 1 - j];
}
uint8_t& byte_ref(uint8_t* bytes, size_t length, size_t j, int order) {
  return order == 1 ? bytes[j] : bytes[length - 1 - j];
}

// Packed nibbles: index i is the high nibble of byte i/2 when i is even.
int nibble(const uint8_t* bytes, size_t i) { return (i % 2 == 0) ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F; }
// Keeps the neighbouring nibble, so a digit and the sign can share a byte.
void set_nibble(uint8_t* bytes, size_t i, int v) {
  uint8_t& b = bytes[i / 2];
  b = (i % 2 == 0) ? static_cast<uint8_t>((b & 0x0F) | (v << 4)) : static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
}

// The digit nibbles of a packed field: [first, last] inclusive; empty when first > last.
void packed_digit_range(size_t length, int code, size_t& first, size_t& count) {
  // Code 1 leaves out the first nibble and code 2 the last, which hold the sign. Three bytes with
  // code 2 have 6 nibbles, so first is 0 and count is 5.
  const size_t nibbles = 2 * length;
  first = code == 1 ? 1 : 0;
  const size_t end = (code == 2 && nibbles > 0) ? nibbles - 1 : nibbles;
  // An empty field with code 1 has first beyond end, and the unsigned difference would wrap
  // without this test.
  count = end > first ? end - first : 0;
}

// -1 negative, 1 positive, 0 invalid.
int sign_of_code(int v) {
  if (v == 0xB || v == 0xD) return -1;
  if (v == 0xA || v == 0xC || v == 0xE || v == 0xF) return 1;
  return 0;
}

// Writes the value's digits right-aligned into count slots ending at slot first + count - 1;
// false (nothing about the slots promised) when they need more. Consumes.
template <class Put>
bool write_digits_right_aligned(uint32_t* words, int n, size_t count, Put put) {
  // A value of zero writes nothing, so callers fill the slots with zero digits beforehand.
  size_t written = 0;
  while (!mpint_is_zero(words, n)) {
    uint32_t r = mpint_div_small(words, n, kChunk);
    const bool last = mpint_is_zero(words, n);
    for (int t = 0; t < kChunkDigits; ++t) {
      // Lower chunks must give all nine digits, zeros included; only the last one stops at its
      // leading zeros. 12000000345 splits into 345, written as 000000345, and then 12.
      if (last && r == 0) break;
      if (written == count) return false;
      put(count - 1 - written, static_cast<int>(r % 10));
      r /= 10;
      ++written;
    }
  }
  return true;
}

void apply_sign(uint32_t* words, int n, bool negative) {
  // The words hold an unsigned magnitude here, so a set top bit means it is beyond the largest
  // positive signed value or was saturated to all ones.
  if (mpint_is_negative(words, n)) {
    mpint_set_max(words, n);  // saturated magnitudes stay positive
    return;
  }
  if (negative) mpint_negate(words, n);
}

using UnsignedReader = bool (*)(uint32_t*, int, const uint8_t*, size_t, int, bool);
using UnsignedWriter = bool (*)(uint32_t*, int, uint8_t*, size_t, int, int);

// A signed packed or zoned field: the sign in the first or last digit's nibble or zone (codes 1,
// 2; embeddedSign reads it) or in a separate first or last byte (codes 3, 4; separateSign reads
// it), -1 negative, 1 positive, 0 invalid. A saturated magnitude stays positive.
template <class EmbeddedSign, class SeparateSign>
bool read_signed_field(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code, UnsignedReader read,
                       EmbeddedSign embeddedSign, SeparateSign separateSign) {
  // The sign is read from a byte of the field, so an empty field is settled first: it gives zero
  // and is valid only for code 0.
  if (length == 0) {
    set_zero(words, n);
    return code == 0;
  }
  int sign = 1;
  const uint8_t* digits = bytes;
  size_t digitLength = length;
  int digitCode = code;
  if (code == 1 || code == 2) {
    sign = embeddedSign();
  } else if (code == 3 || code == 4) {
    sign = separateSign(code == 3 ? bytes[0] : bytes[length - 1]);
    if (code == 3) ++digits;
    --digitLength;
    // With the sign byte cut off, only plain digits remain, hence digit code 0.
    digitCode = 0;
  }
  // An invalid sign does not stop the digits from being read; it only makes the result false.
  bool ok = sign != 0;
  if (!read(words, n, digits, digitLength, digitCode, false)) ok = false;
  apply_sign(words, n, sign < 0);
  return ok;
}

// Writes a signed field (consumes): the magnitude with the sign in a separate first or last byte
// (codes 3, 4) or in the digits' own nibble or zone (codes 1, 2).
bool write_signed_field(uint32_t* words, int n, uint8_t* buffer, size_t length, int code, UnsignedWriter write,
                        uint8_t separatePositive, uint8_t separateNegative, int embeddedPositive,
                        int embeddedNegative) {
  const bool negative = mpint_is_negative(words, n);
  // Negating the lowest value, such as 0x80000000 in one word, gives the same bits, which read as
  // unsigned are the right magnitude 2^31.
  if (negative) mpint_negate(words, n);
  if (code == 3 || code == 4) {
    if (length == 0) return false;
    const uint8_t sign = negative ? separateNegative : separatePositive;
    if (code == 3) {
      buffer[0] = sign;
      return write(words, n, buffer + 1, length - 1, 0, 0);
    }
    buffer[length - 1] = sign;
    return write(words, n, buffer, length - 1, 0, 0);
  }
  return write(words, n, buffer, length, code, negative ? embeddedNegative : embeddedPositive);
}

}  // namespace

bool mpint_is_negative(const uint32_t* words, int n) { return n > 0 && (words[n - 1] & 0x80000000u) != 0; }

bool mpint_is_zero(const uint32_t* words, int n) {
  for (int i = 0; i < n; ++i)
    if (words[i] != 0) return false;
  return true;
}

// Two's complement without a running carry: low zero words stay, the lowest nonzero word is
// negated and the words above it are inverted. {0, 1} becomes {0, 0xFFFFFFFF}.
void mpint_negate(uint32_t* words, int n) {
  int i = 0;
  while (i < n && words[i] == 0) ++i;
  if (i == n) return;
  words[i] = 0u - words[i];
  for (++i; i < n; ++i) words[i] = ~words[i];
}

void mpint_set_max(uint32_t* words, int n) {
  mpint_set_all_ones(words, n);
  if (n > 0) words[n - 1] = 0x7FFFFFFFu;
}

void mpint_set_all_ones(uint32_t* words, int n) {
  for (int i = 0; i < n; ++i) words[i] = 0xFFFFFFFFu;
}

// Returns the carry out of the top word and stops as soon as no carry is left. With no words the
// whole addend is the overflow.
uint32_t mpint_add_small(uint32_t* words, int n, uint32_t a) {
  if (n <= 0) return a;
  uint64_t carry = a;
  for (int i = 0; i < n && carry; ++i) {
    const uint64_t s = static_cast<uint64_t>(words[i]) + carry;
    words[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  return carry ? 1u : 0u;
}

// Returns the part that did not fit above the top word, so nonzero means overflow.
uint32_t mpint_mul_small(uint32_t* words, int n, uint32_t m) {
  uint64_t carry = 0;
  for (int i = 0; i < n; ++i) {
    // The largest sum here is (2^32 - 1)^2 + 2^32 - 1, which still fits in 64 bits.
    const uint64_t p = static_cast<uint64_t>(words[i]) * m + carry;
    words[i] = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
  return static_cast<uint32_t>(carry);
}

// Long division from the top word down; the quotient replaces the value and the remainder is
// returned. d must not be zero.
uint32_t mpint_div_small(uint32_t* words, int n, uint32_t d) {
  int top = n - 1;
  while (top >= 0 && words[top] == 0) --top;
  uint64_t r = 0;
  for (int i = top; i >= 0; --i) {
    // r is below d, so each step's quotient fits in one word.
    const uint64_t cur = (r << 32) | words[i];
    words[i] = static_cast<uint32_t>(cur / d);
    r = cur % d;
  }
  return static_cast<uint32_t>(r);
}

uint32_t mpint_shift_left(uint32_t* words, int n, int bits) {
  if (n <= 0 || bits <= 0) return 0;
  // A shift of 36 moves by one whole word and 4 bits, so a target combines two neighbouring source
  // words.
  const int wordShift = bits / 32, bitShift = bits % 32;
  // The word just above the top after the shift: bits [32n, 32n + 32) of value << bits.
  auto source_word = [&](long k) -> uint32_t { return k >= 0 && k < n ? words[k] : 0u; };
  auto shifted = [&](long target) -> uint32_t {
    const long src = target - wordShift;
    const uint32_t low = source_word(src);
    // Without this exit the right shift below would be by 32 bits, which is undefined for a 32-bit
    // word.
    if (bitShift == 0) return low;
    return (low << bitShift) | (source_word(src - 1) >> (32 - bitShift));
  };
  // Taken before the loop overwrites the top words it is made from.
  const uint32_t above = shifted(n);
  // Runs downward because a target reads from its own or lower positions, which must still be
  // unshifted.
  for (long i = n - 1; i >= 0; --i) words[i] = shifted(i);
  return above;
}

void mpint_shift_right(uint32_t* words, int n, int bits) {
  if (n <= 0 || bits <= 0) return;
  const int wordShift = bits / 32, bitShift = bits % 32;
  auto source_word = [&](long k) -> uint32_t { return k >= 0 && k < n ? words[k] : 0u; };
  // Runs upward, as a target reads from its own or higher positions; those past the top supply
  // zeros.
  for (long i = 0; i < n; ++i) {
    const long src = i + wordShift;
    uint32_t v = source_word(src) >> bitShift;
    if (bitShift != 0) v |= source_word(src + 1) << (32 - bitShift);
    words[i] = v;
  }
}

// Multiplies by 10^e, or divides and rounds half up when e is negative; overflow leaves all ones
// and returns 1. 12345 with e = -1 leaves quotient 1234 and remainder 5, so it becomes 1235.
int mpint_scale_pow10(uint32_t* words, int n, int e) {
  if (e > 0) {
    for (; e > kChunkDigits; e -= kChunkDigits)
      if (mpint_mul_small(words, n, kChunk) != 0) {
        mpint_set_all_ones(words, n);
        return 1;
      }
    if (mpint_mul_small(words, n, kPow10[e]) != 0) {
      mpint_set_all_ones(words, n);
      return 1;
    }
  } else if (e < 0) {
    // These steps only truncate. Rounding here as well could push a value up twice, and the last
    // remainder alone tells whether the dropped part reaches one half.
    for (; e < -kChunkDigits; e += kChunkDigits) mpint_div_small(words, n, kChunk);
    const uint32_t d = kPow10[-e];
    if (mpint_div_small(words, n, d) >= (d >> 1) && mpint_add_small(words, n, 1) != 0) {
      mpint_set_all_ones(words, n);
      return 1;
    }
  }
  return 0;
}

// Divides the value away while counting. 12000000345 counts nine for its low chunk and two for the
// remaining 12, so 11; zero gives 0.
int mpint_decimal_digits(uint32_t* words, int n) {
  int count = 0;
  while (true) {
    const uint32_t r = mpint_div_small(words, n, kChunk);
    if (mpint_is_zero(words, n)) return count + digit_count(r);
    count += kChunkDigits;
  }
}

// Bytes are rounded up to whole words: nine digits need 4 bytes and one word, ten need 5 bytes and
// two words. Digit counts outside 1 to 80 give 0.
int mpint_words_for_digits(int p) { return p < 1 || p > 80 ? 0 : (bytes_for_digits(p, false) + 3) / 4; }
// The sign bit can cost a word: 19 digits take two words unsigned but three here.
int mpint_words_for_signed_digits(int p) { return p < 1 || p > 80 ? 0 : (bytes_for_digits(p, true) + 3) / 4; }

int floor_log2(uint32_t word) {
  // Zero has no highest set bit, and 255 marks that; the callers here pass a nonzero top word.
  if (word == 0) return 255;
  int b = 31;
  while (!(word & (1u << b))) --b;
  return b;
}

double scale_by_pow10(double x, int e) {
  if (e == 0 || !std::isfinite(x)) return x;
  int a = e < 0 ? -e : e;
  // Brings a into 1 to 308, so the power built below stays finite. An e of 400 scales once by
  // 1e308 and leaves 92.
  if (a > 308) {
    const int times = (a - 309) / 308 + 1;
    for (int t = 0; t < times; ++t) {
      x = e > 0 ? x * 1e308 : x / 1e308;
      a -= 308;
    }
  }
  static const double kSmall[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  static const double kLarge[5] = {1e16, 1e32, 1e64, 1e128, 1e256};
  // The low four bits of a pick from kSmall and each higher bit adds a factor. 92 is 64 + 16 + 12,
  // so p is 1e12 * 1e16 * 1e64.
  double p = kSmall[a & 15];
  for (int bit = 0; bit < 5; ++bit)
    if (a & (16 << bit)) p *= kLarge[bit];
  // Negative exponents divide by the positive power, since 0.1, 0.01 and the like have no exact
  // double.
  return e > 0 ? x * p : x / p;
}

// Returns the characters used, leading blanks included, or 0 on overflow. Digits after the point
// are counted and taken off scale: "12.345" with scale 2 reads 12345, then scales by 10^-1 and
// rounds to 1235.
size_t mpint_from_decimal(uint32_t* words, int n, const char* text, size_t length, int scale) {
  size_t i = 0;
  while (i < length && is_space(text[i])) ++i;
  DigitAccumulator acc(words, n);
  bool point = false;
  int fraction = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (!acc.Add(c - '0')) return 0;
      if (point) ++fraction;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      // Another character, a second point included, ends the number without an error; the returned
      // count shows the caller where.
      break;
    }
  }
  if (!acc.Flush()) return 0;
  if (mpint_scale_pow10(words, n, scale - fraction) != 0) return 0;
  return i;
}

size_t mpint_from_signed_decimal(uint32_t* words, int n, const char* text, size_t length, int scale) {
  size_t i = 0;
  while (i < length && is_space(text[i])) ++i;
  const bool negative = i < length && text[i] == '-';
  if (negative) ++i;
  const size_t used = mpint_from_decimal(words, n, text + i, length - i, scale);
  // The sign comes after scaling, so rounding works on the magnitude: "-2.5" with scale 0 becomes
  // -3.
  apply_sign(words, n, negative);
  return i + used;
}

// A positive scale puts a point that many digits from the right, a negative one appends zeros.
// Returns the length, or 0 when capacity is too small; no NUL is written.
size_t mpint_to_decimal(uint32_t* words, int n, char* buffer, size_t capacity, int scale) {
  // Digits least significant first, then reversed.
  size_t j = 0;
  while (true) {
    uint32_t r = mpint_div_small(words, n, kChunk);
    const bool last = mpint_is_zero(words, n);
    for (int t = 0; t < kChunkDigits; ++t) {
      // The extra test lets a zero value write one '0', so j is at least 1 and j - 1 below cannot
      // wrap.
      if (last && r == 0 && (t > 0 || j > 0)) break;
      if (j == capacity) return 0;
      buffer[j++] = static_cast<char>('0' + r % 10);
      r /= 10;
    }
    if (last) break;
  }
  for (size_t a = 0, b = j - 1; a < b; ++a, --b) std::swap(buffer[a], buffer[b]);
  if (scale == 0) return j;
  if (scale > 0 && static_cast<size_t>(scale) < j) {
    if (j + 1 > capacity) return 0;
    const size_t s = static_cast<size_t>(scale);
    // Moves the decimals up by one to make room for the point: 12345 with scale 2 shifts "45" and
    // becomes "123.45".
    std::memmove(buffer + j - s + 1, buffer + j - s, s);
    buffer[j - s] = '.';
    return j + 1;
  }
  if (scale > 0) {
    // There are at least as many decimals as digits. 5 with scale 3 takes 3 + 2 = 5 characters,
    // "0.005"; the digits move to the right end before the front is overwritten.
    const size_t s = static_cast<size_t>(scale), total = s + 2;
    if (total > capacity) return 0;
    std::memmove(buffer + total - j, buffer, j);
    buffer[0] = '0';
    buffer[1] = '.';
    for (size_t k = 2; k < total - j; ++k) buffer[k] = '0';
    return total;
  }
  const size_t zeros = static_cast<size_t>(-static_cast<long>(scale)), total = j + zeros;
  if (total > capacity) return 0;
  for (size_t k = j; k < total; ++k) buffer[k] = '0';
  return total;
}

size_t mpint_to_signed_decimal(uint32_t* words, int n, char* buffer, size_t capacity, int scale) {
  if (capacity == 0) return 0;
  if (!mpint_is_negative(words, n)) return mpint_to_decimal(words, n, buffer, capacity, scale);
  buffer[0] = '-';
  mpint_negate(words, n);
  const size_t written = mpint_to_decimal(words, n, buffer + 1, capacity - 1, scale);
  // A failed write must stay 0 and not count the minus sign as a result.
  return written ? written + 1 : 0;
}

// k is the number of bits per digit: the value shifts up by k and the digit fills the freed low
// bits. "1F" with k = 4 gives 1, then 16 + 15 = 31. Returns the characters used, or 0 on overflow.
size_t mpint_from_radix(uint32_t* words, int n, const char* text, size_t length, int k) {
  size_t i = 0;
  while (i < length && is_space(text[i])) ++i;
  while (i < length && text[i] == '0') ++i;
  set_zero(words, n);
  const int base = 1 << k;
  for (; i < length; ++i) {
    const char c = text[i];
    // Up to base 32 small letters mean the same as capitals; with k = 6 they are the separate
    // values 36 to 61.
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') v = c - 'a' + (k <= 5 ? 10 : 36);
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else break;
    if (v >= base) break;
    if (mpint_shift_left(words, n, k) != 0) {
      mpint_set_all_ones(words, n);
      return 0;
    }
    words[0] |= static_cast<uint32_t>(v);
  }
  return i;
}

// Returns the number of digits; 0 stands both for a zero value, written as an empty string, and
// for a buffer that is too small.
size_t mpint_to_radix(const uint32_t* words, int n, char* buffer, size_t capacity, int k) {
  int top = n - 1;
  while (top >= 0 && words[top] == 0) --top;
  if (top < 0) {
    if (capacity > 0) buffer[0] = '\0';
    return 0;
  }
  const long bits = 32L * top + floor_log2(words[top]) + 1;
  // Rounds up to whole digits: 300 has 9 bits, so k = 4 needs 3 digits and gives "12C".
  const size_t digits = static_cast<size_t>((bits + k - 1) / k);
  if (digits > capacity) return 0;
  auto bit = [&](long b) -> int { return b < 32L * n ? (words[b / 32] >> (b % 32)) & 1 : 0; };
  for (size_t d = 0; d < digits; ++d) {
    int v = 0;
    // Gathered bit by bit, because with k = 3, 5 or 6 a digit can straddle two words.
    for (int t = k - 1; t >= 0; --t) v = (v << 1) | bit(static_cast<long>(d) * k + t);
    buffer[digits - 1 - d] = kRadixAlphabet[v];
  }
  // The NUL is added only when there is room, so a buffer filled exactly is not terminated.
  if (digits < capacity) buffer[digits] = '\0';
  return digits;
}

// Bytes missing above the input count as fill, and surplus bytes must equal the fill or the result
// is false. The words get the low part either way.
bool mpint_from_bytes(uint32_t* words, int n, const uint8_t* bytes, size_t length, int order, int fill) {
  const uint8_t fillByte = fill ? 0xFF : 0x00;
  auto get = [&](size_t j) -> uint8_t { return j < length ? byte_at(bytes, length, j, order) : fillByte; };
  for (int w = 0; w < n; ++w) {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | get(static_cast<size_t>(w) * 4 + b);
    words[w] = v;
  }
  for (size_t j = static_cast<size_t>(n) * 4; j < length; ++j)
    if (byte_at(bytes, length, j, order) != fillByte) return false;
  return true;
}

bool mpint_from_signed_bytes(uint32_t* words, int n, const uint8_t* bytes, size_t length, int order) {
  // The sign sits in the most significant byte, last for order 1 and first otherwise. A single
  // byte 0xFE is extended with 0xFF to 0xFFFFFFFE in one word, which is -2.
  const uint8_t top = length == 0 ? 0 : (order == 1 ? bytes[length - 1] : bytes[0]);
  return mpint_from_bytes(words, n, bytes, length, order, (top & 0x80) ? -1 : 0);
}

// The buffer gets the low bytes even when the value does not fit and the result is false.
bool mpint_to_bytes(const uint32_t* words, int n, uint8_t* buffer, size_t length, int order, int fill) {
  const uint8_t fillByte = fill ? 0xFF : 0x00;
  bool fits = true;
  for (size_t j = 0; j < length; ++j) {
    const size_t w = j / 4;
    byte_ref(buffer, length, j, order) = w < static_cast<size_t>(n) ? static_cast<uint8_t>(words[w] >> (8 * (j % 4))) : fillByte;
  }
  // Every byte of the value beyond the buffer must be the fill.
  for (size_t j = length; j < static_cast<size_t>(n) * 4; ++j)
    if (static_cast<uint8_t>(words[j / 4] >> (8 * (j % 4))) != fillByte) fits = false;
  return fits;
}

bool mpint_to_signed_bytes(const uint32_t* words, int n, uint8_t* buffer, size_t length, int order) {
  const bool negative = mpint_is_negative(words, n);
  if (!mpint_to_bytes(words, n, buffer, length, order, negative ? -1 : 0)) return false;
  // The written image must carry the value's sign, or it reads back as another number.
  if (length == 0) return !negative && mpint_is_zero(words, n);
  // 200 in one byte drops only zero bytes but leaves 0xC8, which would read back as -56, so it is
  // refused.
  const uint8_t top = order == 1 ? buffer[length - 1] : buffer[0];
  return ((top & 0x80) != 0) == negative;
}

// Rounds x * 10^scale half up. A negative x leaves zero and returns false; an infinity, a NaN or a
// value too large leaves all ones and returns false.
bool mpint_from_double(uint32_t* words, int n, double x, int scale) {
  set_zero(words, n);
  if (x < 0) return false;
  const double y = scale_by_pow10(x, scale) + 0.5;
  if (!std::isfinite(y)) {
    mpint_set_all_ones(words, n);
    return false;
  }
  if (y < 1.0) return true;
  int e = 0;
  const double m = std::frexp(y, &e);  // y = m 2^e, 0.5 <= m < 1: the integer part has e bits
  if (e > 32 * n) {
    mpint_set_all_ones(words, n);
    return false;
  }
  // A double carries 53 significant bits, so this is exact, and the integer part is its top e
  // bits. 2.5 with scale 1 gives y = 25.5 and e = 5, and a right shift by 48 leaves 25.
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
  if (e <= 53) {
    const uint64_t integer = mantissa >> (53 - e);
    // With one word the check above limits e to 32, so no high half is lost.
    words[0] = static_cast<uint32_t>(integer);
    if (n > 1) words[1] = static_cast<uint32_t>(integer >> 32);
  } else {
    words[0] = static_cast<uint32_t>(mantissa);
    if (n > 1) words[1] = static_cast<uint32_t>(mantissa >> 32);
    // e is at most 32n, so nothing leaves the top and the returned word can be ignored.
    mpint_shift_left(words, n, e - 53);
  }
  return true;
}

bool mpint_from_signed_double(uint32_t* words, int n, double x, int scale) {
  const bool ok = mpint_from_double(words, n, std::fabs(x), scale);
  // An overflow has left all ones, which becomes the largest positive value even when x is
  // negative.
  apply_sign(words, n, x < 0);
  return ok;
}

bool mpint_to_double(const uint32_t* words, int n, double* out, int scale) {
  int top = n - 1;
  while (top >= 0 && words[top] == 0) --top;
  if (top < 0) {
    *out = 0.0;
    return true;
  }
  const long high = 32L * top + floor_log2(words[top]);  // index of the highest set bit
  const long low = high >= 52 ? high - 52 : 0;           // the top 53 bits, lower ones truncated
  uint64_t mantissa = 0;
  for (long b = high; b >= low; --b) mantissa = (mantissa << 1) | ((words[b / 32] >> (b % 32)) & 1u);
  // The cap keeps the exponent within int; a shift that large already gives infinity.
  const double value = std::ldexp(static_cast<double>(mantissa), static_cast<int>(std::min(low, 4000L)));
  *out = scale_by_pow10(value, -scale);
  return true;
}

bool mpint_to_signed_double(uint32_t* words, int n, double* out, int scale) {
  if (!mpint_is_negative(words, n)) return mpint_to_double(words, n, out, scale);
  // A negative value is replaced by its magnitude in the caller's words.
  mpint_negate(words, n);
  mpint_to_double(words, n, out, scale);
  *out = -*out;
  return true;
}

// Bytes 12 3F with code 2 are the digits 1, 2, 3 and the sign nibble F. checkSign accepts only F
// there; read_signed_field passes false and judges the nibble itself.
bool mpint_from_packed(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code, bool checkSign) {
  size_t first = 0, count = 0;
  packed_digit_range(length, code, first, count);
  DigitAccumulator acc(words, n);
  for (size_t i = first; i < first + count; ++i) {
    const int d = nibble(bytes, i);
    // A bad digit ends the read at once, so the words then hold only the chunks flushed so far.
    if (d > 9) return false;
    if (!acc.Add(d)) return false;
  }
  if (!acc.Flush()) return false;
  if (checkSign && length > 0) {
    if (code == 1 && nibble(bytes, 0) != 0xF) return false;
    if (code == 2 && nibble(bytes, 2 * length - 1) != 0xF) return false;
  }
  return true;
}

bool mpint_from_signed_packed(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code) {
  // A separate sign byte is judged by its top bit alone, so it cannot be invalid, while an
  // embedded nibble below 0xA is.
  return read_signed_field(words, n, bytes, length, code, mpint_from_packed,
                           [&] { return sign_of_code(code == 1 ? nibble(bytes, 0) : nibble(bytes, 2 * length - 1)); },
                           [](uint8_t c) { return (c & 0x80) ? -1 : 1; });
}

bool mpint_to_packed(uint32_t* words, int n, uint8_t* buffer, size_t length, int code, int signNibble) {
  size_t first = 0, count = 0;
  packed_digit_range(length, code, first, count);
  // The digit writer touches only the slots it needs, so this supplies the leading zeros.
  for (size_t i = first; i < first + count; ++i) set_nibble(buffer, i, 0);
  const bool fits =
      write_digits_right_aligned(words, n, count, [&](size_t slot, int d) { set_nibble(buffer, first + slot, d); });
  // A value too long for the field becomes all nines, and the sign still goes in below: 1234 in
  // two bytes with code 2 and sign 0xD gives 99 9D.
  if (!fits)
    for (size_t i = first; i < first + count; ++i) set_nibble(buffer, i, 9);
  if (length > 0) {
    if (code == 1) set_nibble(buffer, 0, signNibble);
    if (code == 2) set_nibble(buffer, 2 * length - 1, signNibble);
  }
  return fits;
}

bool mpint_to_signed_packed(uint32_t* words, int n, uint8_t* buffer, size_t length, int code) {
  // With code 2, -123 in two bytes becomes 12 3D.
  return write_signed_field(words, n, buffer, length, code, mpint_to_packed, 0x00, 0x80, 0xC, 0xD);
}

// Each byte has one digit in its low nibble and a zone in its high nibble; F1 F2 F3 reads as 123.
bool mpint_from_zoned(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code, bool checkSign) {
  DigitAccumulator acc(words, n);
  bool zonesValid = true;
  for (size_t i = 0; i < length; ++i) {
    const int d = bytes[i] & 0x0F;
    if (d > 9) return false;
    // A zone below 0xA makes the result false, but reading goes on so the words still receive the
    // digits.
    if ((bytes[i] >> 4) < 0xA) zonesValid = false;
    if (!acc.Add(d)) return false;
  }
  if (!acc.Flush()) return false;
  if (checkSign && length > 0) {
    if (code == 1 && (bytes[0] >> 4) != 0xF) return false;
    if (code == 2 && (bytes[length - 1] >> 4) != 0xF) return false;
  }
  return zonesValid;
}

bool mpint_from_signed_zoned(uint32_t* words, int n, const uint8_t* bytes, size_t length, int code) {
  // A separate sign byte must be 0x4E for plus or 0x60 for minus; another byte gives sign 0 and so
  // a false result.
  return read_signed_field(words, n, bytes, length, code, mpint_from_zoned,
                           [&] { return sign_of_code((code == 1 ? bytes[0] : bytes[length - 1]) >> 4); },
                           [](uint8_t c) { return c == 0x4E ? 1 : c == 0x60 ? -1 : 0; });
}

bool mpint_to_zoned(uint32_t* words, int n, uint8_t* buffer, size_t length, int code, int signZone) {
  // Presets zero digits, since the writer leaves unused leading slots alone.
  for (size_t i = 0; i < length; ++i) buffer[i] = 0xF0;
  const bool fits = write_digits_right_aligned(words, n, length,
                                               [&](size_t slot, int d) { buffer[slot] = static_cast<uint8_t>(0xF0 | d); });
  if (!fits)
    for (size_t i = 0; i < length; ++i) buffer[i] = 0xF9;
  if (length > 0) {
    // Only the zone is replaced and the digit kept, so this must follow the digits. 12 in three
    // bytes with code 2 and zone 0xD becomes F0 F1 D2.
    if (code == 1) buffer[0] = static_cast<uint8_t>((buffer[0] & 0x0F) | (signZone << 4));
    if (code == 2) buffer[length - 1] = static_cast<uint8_t>((buffer[length - 1] & 0x0F) | (signZone << 4));
  }
  return fits;
}

bool mpint_to_signed_zoned(uint32_t* words, int n, uint8_t* buffer, size_t length, int code) {
  // With code 3, -12 in three bytes becomes 60 F1 F2.
  return write_signed_field(words, n, buffer, length, code, mpint_to_zoned, 0x4E, 0x60, 0xC, 0xD);
}

}  // namespace tabrix::common
