/*
 * Packs blocks of doubles or fixed-width texts into bit codes and unpacks them again. The numeric
 * encoder tries a dictionary and a common decimal scale side by side and picks one by estimated
 * size; texts have the dictionary only. Both encoders hand 32-bit codes to pack_codes, which
 * shrinks them in place, and the decoders read them back through walk_codes. The header carries
 * the bit width and run layout, so the writing and reading sides must change together.
 */
#include "core/base/compact_encoding.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/matrix/number_format.h"
#include "core/base/value_hash.h"
#include "core/matrix/na.h"

static_assert(std::endian::native == std::endian::little, "blocks are written in host order");

namespace {

constexpr uint32_t kDictionaryBit = 1u << 30;
constexpr uint32_t kNABit = 1u << 31;
constexpr int kDictionaryMax = 1000;
constexpr uint32_t kNACode = 0xFFFFFFFFu;

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void write_u32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// E sits in bits 0-15 as a signed 16-bit number, B in 16-21 and G in 22-27; the flags use 30 and
// 31. E = -2, B = 2, G = 4 gives 0x0102FFFE.
uint32_t make_header(int E, int B, int G) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(E)))) |
         (static_cast<uint32_t>(B & 0x3F) << 16) | (static_cast<uint32_t>(G & 0x3F) << 22);
}

// The value the decoder makes of a mantissa at exponent E.
double decimal_value(int64_t mantissa, int E) {
  const double m = static_cast<double>(mantissa);
  return E >= 0 ? m * pow10(E) : m / pow10(-E);
}

bool same_bits(double a, double b) { return double_bits(a) == double_bits(b); }

}  // namespace

int bit_length(uint32_t v) { return v == 0 ? 0 : 32 - std::countl_zero(v); }

// Reads slot k of a stream of B-bit slots, low bits first. A slot may cross a word: with B = 5,
// slot 6 starts at bit 30, so two bits come from word 0 and three from word 1.
uint32_t bit_get(const uint32_t* words, int B, int64_t k) {
  if (B <= 0) return 0;
  if (B == 32) return words[k];
  const uint64_t p = static_cast<uint64_t>(k) * static_cast<uint64_t>(B);
  const uint64_t w = p / 32;
  const int off = static_cast<int>(p % 32);
  uint64_t v = words[w] >> off;
  if (off + B > 32) v |= static_cast<uint64_t>(words[w + 1]) << (32 - off);
  return static_cast<uint32_t>(v & ((1ull << B) - 1));
}

void bit_put(uint32_t* words, int B, int64_t k, uint32_t code) {
  if (B <= 0) return;
  if (B == 32) {
    words[k] = code;
    return;
  }
  const uint64_t p = static_cast<uint64_t>(k) * static_cast<uint64_t>(B);
  const uint64_t w = p / 32;
  const int off = static_cast<int>(p % 32);
  const uint64_t mask = (1ull << B) - 1;
  const uint64_t c = static_cast<uint64_t>(code) & mask;
  words[w] = static_cast<uint32_t>((words[w] & ~(mask << off)) | (c << off));
  if (off + B > 32) {
    const int spill = off + B - 32;
    const uint32_t m2 = static_cast<uint32_t>((1ull << spill) - 1);
    words[w + 1] = (words[w + 1] & ~m2) | static_cast<uint32_t>(c >> (32 - off));
  }
}

// Rewrites codes in place as B-bit slots relative to the smallest code and returns the words used.
// When G is above 0, a long run is stored as its value, an all-ones marker and G slots holding the
// repeat count.
int pack_codes(int* groups, int* bits, int* base, uint32_t* codes, int n, bool hasNA) {
  auto is_na = [&](uint32_t c) { return hasNA && c == kNACode; };
  // Range of the codes and the runs of equal neighbours.
  bool any = false, anyNA = false;
  uint32_t lo = 0, hi = 0;
  int64_t maxRepeat = 0;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && codes[j] == codes[i]) ++j;
    maxRepeat = std::max<int64_t>(maxRepeat, j - i - 1);
    if (is_na(codes[i])) {
      anyNA = true;
    } else if (!any) {
      lo = hi = codes[i], any = true;
    } else {
      lo = std::min(lo, codes[i]), hi = std::max(hi, codes[i]);
    }
    i = j;
  }
  // NA needs a code of its own past the range: codes 0 to 2 with NA give d = 3, hence B = 2 with 3
  // left for NA.
  uint64_t d = any ? static_cast<uint64_t>(hi - lo) + (anyNA ? 1 : 0) : 0;
  int B = d > 0xFFFFFFFFull ? 33 : bit_length(static_cast<uint32_t>(d));
  int G = 0;
  *base = static_cast<int>(lo);
  // One distinct code, or NA alone, needs no slots; base and header say it all.
  if (B > 32 || B == 0) {
    *groups = 0, *bits = B > 32 ? 32 : 0;
    return 0;
  }
  if (d + 1 <= 0xFFFFFFFFull && maxRepeat > 0) {
    // The marker takes up another code, so the width may grow to g. Gc slots must hold the longest
    // repeat: 99 needs 7 bits, which at g = 2 makes 4 slots, and a run then costs f = 6.
    const int g = bit_length(static_cast<uint32_t>(d + 1));
    const int Gc = (bit_length(static_cast<uint32_t>(std::min<int64_t>(maxRepeat, 0xFFFFFFFF))) + g - 1) / g;
    const int64_t f = Gc + 2;
    int64_t runs = 0, repeats = 0;
    for (int i = 0; i < n;) {
      int j = i + 1;
      while (j < n && codes[j] == codes[i]) ++j;
      if (j - i - 1 >= f) ++runs, repeats += j - i - 1;
      i = j;
    }
    if (Gc > 0 && g <= 32 && static_cast<int64_t>(g) * (f * runs - repeats + n) < static_cast<int64_t>(n) * B) {
      B = g;
      G = Gc;
    }
  }
  // decode_numeric_block derives both reserved codes from B and G in the same way, so a change
  // here must be made there too.
  const uint32_t marker = B == 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((1ull << B) - 1);
  const uint32_t naCode = G > 0 ? marker - 1 : marker;
  // In place: slot k never passes the read position, and every word a slot touches has been
  // read already.
  int64_t slot = 0;
  const int64_t f = G + 2;
  for (int i = 0; i < n;) {
    const uint32_t c = codes[i];
    int j = i + 1;
    while (j < n && codes[j] == c) ++j;
    const uint32_t code = is_na(c) ? naCode : c - lo;
    const int64_t r = j - i - 1;
    // 100 codes of 0, then 1 and 2, pack at B = 2, G = 4 as 0, 3, then 99 in base-4 digits from
    // the low end (3, 0, 2, 1), then 1, 2: 8 slots in one word. A digit may equal the marker, as
    // the reader takes the G slots after a marker by count.
    if (G > 0 && r >= f) {
      bit_put(codes, B, slot++, code);
      bit_put(codes, B, slot++, marker);
      for (int k = 0; k < G; ++k)
        bit_put(codes, B, slot++, static_cast<uint32_t>((static_cast<uint64_t>(r) >> (k * B)) & marker));
    } else {
      for (int64_t k = 0; k <= r; ++k) bit_put(codes, B, slot++, code);
    }
    i = j;
  }
  const int64_t totalBits = slot * B;
  const int words = static_cast<int>((totalBits + 31) / 32);
  // Bits past the last slot still hold old input codes; clearing them keeps them out of the block.
  if (totalBits % 32) codes[words - 1] &= static_cast<uint32_t>((1ull << (totalBits % 32)) - 1);
  *groups = G, *bits = B;
  return words;
}

// Splits x into mantissa * 10^exponent and returns what is left over. Whole numbers in the int
// range split exactly, so 1500 gives 15 and 2; a non-finite x gives a zero mantissa and comes back
// as the remainder.
double decimal_split(int* mantissa, int* exponent, double x) {
  if (!std::isfinite(x)) {
    *mantissa = 0, *exponent = 0;
    return x;
  }
  if (x == std::floor(x) && std::fabs(x) <= 2147483647.0) {
    int m = static_cast<int>(x), e = 0;
    while (m != 0 && m % 10 == 0) m /= 10, ++e;
    *mantissa = m, *exponent = e;
    return 0.0;
  }
  const int d = decimal_exponent(x);
  // Other values are rounded to nine significant digits, which fit an int, before trailing zeros
  // go: 0.25 ends as 25 at -2.
  int64_t m = static_cast<int64_t>(std::floor(pow10_scale(std::fabs(x), 8 - d) + 0.5));
  int e = d - 8;
  for (int i = 0; i < 9 && m != 0 && m % 10 == 0; ++i) m /= 10, ++e;
  if (x < 0) m = -m;
  *mantissa = static_cast<int>(m), *exponent = e;
  return x - decimal_value(m, e);
}

// Widens the mantissa range by one value, keeping a single exponent for all. lo = hi = 0 means
// that no nonzero value has come yet, and exponent 1 then records that a zero has. On false the
// range is unchanged.
bool decimal_range_add(int* lo, int* hi, int* exponent, int mantissa, int e) {
  if (*lo == 0 && *hi == 0) {
    if (mantissa == 0) {
      if (*exponent == 0) *exponent = 1;
      return true;
    }
    if (*exponent == 0) {
      *lo = *hi = mantissa;
    } else {
      *lo = std::min(mantissa, 0), *hi = std::max(mantissa, 0);
    }
    *exponent = e;
    return true;
  }
  if (mantissa == 0) {
    *lo = std::min(*lo, 0), *hi = std::max(*hi, 0);
    return true;
  }
  int64_t m = mantissa;
  if (e < *exponent) {
    // The finer exponent wins: 15 at 2 joined by 25 at -2 becomes 150000 at -2, so the range is 25
    // to 150000. Ten steps or more would push any nonzero mantissa out of 32 bits.
    const int steps = *exponent - e;
    if (steps > 9) return false;
    const int64_t s = static_cast<int64_t>(pow10(steps));
    const int64_t nlo = static_cast<int64_t>(*lo) * s, nhi = static_cast<int64_t>(*hi) * s;
    if (nlo < INT32_MIN || nhi > INT32_MAX) return false;
    *lo = static_cast<int>(nlo), *hi = static_cast<int>(nhi), *exponent = e;
  } else if (e > *exponent) {
    const int steps = e - *exponent;
    if (steps > 9) return false;
    m *= static_cast<int64_t>(pow10(steps));
    if (m < INT32_MIN || m > INT32_MAX) return false;
  }
  *lo = static_cast<int>(std::min<int64_t>(*lo, m)), *hi = static_cast<int>(std::max<int64_t>(*hi, m));
  return true;
}

// Accepts a value by relative tolerance, where DecimalState demands equal bits. Infinities count
// as NA here, and a value with a remainder is refused while both exponents are 0 or above.
bool decimal_range_check(bool* na, int* lo, int* hi, int* exponent, double x, double tolerance) {
  if (!std::isfinite(x)) {
    *na = true;
    return true;
  }
  int m = 0, e = 0;
  const double err = decimal_split(&m, &e, x);
  if (*exponent >= 0 && e >= 0 && err != 0.0) return false;
  if (x != 0.0 && std::fabs(err) >= tolerance * std::fabs(x)) return false;
  return decimal_range_add(lo, hi, exponent, m, e);
}

namespace {

struct DecimalState {
  bool ok = true;
  bool na = false;
  int lo = 0, hi = 0, X = 0;

  // A value joins the decimal form only when the decoder will give back its exact bits.
  void take(double x) {
    if (!ok) return;
    if (std::isnan(x)) {
      na = true;
      return;
    }
    int m = 0, e = 0;
    // A small remainder alone is not enough: 0.30000000000000004 splits to 3 at -1 with a
    // remainder under the limit, but would decode to 0.3, so the bit comparison turns it down.
    const double err = decimal_split(&m, &e, x);
    if (!std::isfinite(x) || std::signbit(x) != (m < 0) || std::fabs(err) >= 3.0 * std::ldexp(std::fabs(x), -52) ||
        !same_bits(decimal_value(m, e), x) || !decimal_range_add(&lo, &hi, &X, m, e))
      ok = false;
  }
};

}  // namespace

// Returns the block length in bytes, or -1 if the values cannot be packed exactly. Infinities can
// be packed through the dictionary only. The block must be large enough beforehand, as no size is
// passed.
int encode_numeric_block(uint8_t* block, const double* values, int n) {
  if (n <= 0) return -1;
  // NaNs other than the NA bits, and -0, could not come back bit for bit.
  for (int i = 0; i < n; ++i) {
    const double x = values[i];
    if ((std::isnan(x) && !is_na_exact(x)) || (x == 0.0 && std::signbit(x))) return -1;
  }
  const int capacity = std::min(n / 2, kDictionaryMax);
  ValueHashTable table(capacity + 1);
  std::vector<uint32_t> codes(static_cast<size_t>(n));
  std::vector<double> dictionary;
  bool dictionaryOk = true;
  DecimalState dec;
  int64_t changes = 1;
  for (int i = 0; i < n; ++i) {
    const double x = values[i];
    if (i > 0 && !(x == values[i - 1] || (std::isnan(x) && std::isnan(values[i - 1])))) ++changes;
    if (dictionaryOk) {
      bool inserted = false;
      int* index = table.InsertDouble(&inserted, &x);
      if (index == nullptr) return -1;
      if (inserted) {
        *index = static_cast<int>(dictionary.size());
        dictionary.push_back(x);
        dec.take(x);
        if (static_cast<int>(dictionary.size()) > capacity) dictionaryOk = false;
      }
      codes[static_cast<size_t>(i)] = static_cast<uint32_t>(*index);
    } else {
      dec.take(x);
      if (!dec.ok) return -1;
    }
  }
  const int dsize = static_cast<int>(dictionary.size());
  // Each dictionary entry costs 64 bits and must be earned by shorter codes, counted once per
  // change of value. A range of 1000000 takes 20 bits and four entries take 2, so 18 bits saved
  // per change beat 256 from 15 changes on.
  const bool useDictionary =
      dictionaryOk &&
      (!dec.ok || 64LL * dsize < static_cast<int64_t>(bit_length(static_cast<uint32_t>(static_cast<int64_t>(dec.hi) - dec.lo)) -
                                                       bit_length(static_cast<uint32_t>(dsize - 1))) * changes);
  int G = 0, B = 0, base = 0;
  if (useDictionary) {
    // The first value has index 0, so base is 0 here and its place in the block holds W, which
    // tells where the dictionary starts.
    const int W = pack_codes(&G, &B, &base, codes.data(), n, false);
    write_u32(block, make_header(0, B, G) | kDictionaryBit);
    write_u32(block + 4, static_cast<uint32_t>(W));
    std::memcpy(block + 8, codes.data(), static_cast<size_t>(W) * 4);
    std::memcpy(block + 8 + static_cast<size_t>(W) * 4, dictionary.data(), static_cast<size_t>(dsize) * 8);
    return 8 + 4 * (W + 2 * dsize);
  }
  if (!dec.ok) return -1;
  const int64_t range = static_cast<int64_t>(dec.hi) - dec.lo;
  // NA needs one code more than the values use, and that must still fit in 32 bits.
  if (dec.na && range >= 0xFFFFFFFFLL) return -1;
  if (dec.X < INT16_MIN || dec.X > INT16_MAX) return -1;
  for (int i = 0; i < n; ++i) {
    const double x = values[i];
    if (std::isnan(x)) {
      codes[static_cast<size_t>(i)] = kNACode;
      continue;
    }
    const double scaled = dec.X >= 0 ? x / pow10(dec.X) : x * pow10(-dec.X);
    codes[static_cast<size_t>(i)] = static_cast<uint32_t>(static_cast<int64_t>(std::floor(scaled + 0.5)) - dec.lo);
  }
  const int W = pack_codes(&G, &B, &base, codes.data(), n, dec.na);
  const int64_t b = static_cast<int64_t>(dec.lo) + base;
  write_u32(block, make_header(dec.X, B, G) | (dec.na ? kNABit : 0));
  write_u32(block + 4, static_cast<uint32_t>(static_cast<int32_t>(b)));
  std::memcpy(block + 8, codes.data(), static_cast<size_t>(W) * 4);
  const int length = 8 + 4 * W;
  // The block must give back every value exactly; anything else is stored plainly.
  std::vector<double> check(static_cast<size_t>(n));
  if (!decode_numeric_block(block, length, check.data(), n)) return -1;
  for (int i = 0; i < n; ++i)
    if (!same_bits(check[static_cast<size_t>(i)], values[i])) return -1;
  return length;
}

namespace {

// Walks the code stream of a block: value codes, with runs expanded.
template <class Emit>
bool walk_codes(const uint32_t* words, int64_t wordCount, int B, int G, int n, Emit emit) {
  const uint32_t marker = B == 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((1ull << B) - 1);
  const int64_t slots = wordCount * 32 / (B > 0 ? B : 1);
  int64_t k = 0;
  int out = 0;
  bool havePrevious = false;
  uint32_t previous = 0;
  while (out < n) {
    if (k >= slots) return false;
    const uint32_t c = bit_get(words, B, k++);
    if (G > 0 && c == marker) {
      if (!havePrevious || k + G > slots) return false;
      uint64_t r = 0;
      for (int g = 0; g < G; ++g) r |= static_cast<uint64_t>(bit_get(words, B, k++)) << (g * B);
      // A count past the n values asked for is refused before it can write beyond out.
      if (r > static_cast<uint64_t>(n - out)) return false;
      for (uint64_t i = 0; i < r; ++i)
        if (!emit(out++, previous)) return false;
      continue;
    }
    if (!emit(out++, c)) return false;
    previous = c, havePrevious = true;
  }
  return true;
}

}  // namespace

// Reads either numeric form, checking the lengths before using them. False means a malformed
// block, and out may then be partly filled.
bool decode_numeric_block(const uint8_t* block, int64_t blockLength, double* out, int n) {
  if (blockLength < 8 || n < 0) return false;
  const uint32_t header = read_u32(block);
  const int E = static_cast<int16_t>(header & 0xFFFF);
  const int B = static_cast<int>((header >> 16) & 0x3F);
  const int G = static_cast<int>((header >> 22) & 0x3F);
  if (B > 32) return false;
  const bool dictionaryForm = (header & kDictionaryBit) != 0, na = (header & kNABit) != 0;
  const uint32_t marker = B == 32 ? 0xFFFFFFFFu : static_cast<uint32_t>((1ull << B) - 1);
  const uint32_t naCode = G > 0 ? marker - 1 : marker;
  if (dictionaryForm) {
    const int64_t W = read_u32(block + 4);
    // A W larger than the block makes dictBytes negative, which the next test refuses; in 64 bits
    // 4 * W cannot overflow.
    const int64_t dictBytes = blockLength - 8 - 4 * W;
    if (W < 0 || dictBytes < 8 || dictBytes % 8 != 0) return false;
    const int64_t dsize = dictBytes / 8;
    const uint8_t* dict = block + 8 + 4 * W;
    auto entry = [&](uint32_t i) {
      double v;
      std::memcpy(&v, dict + 8 * static_cast<int64_t>(i), 8);
      return v;
    };
    if (B == 0) {
      for (int i = 0; i < n; ++i) out[i] = entry(0);
      return true;
    }
    std::vector<uint32_t> words(static_cast<size_t>(W) + 1, 0);
    std::memcpy(words.data(), block + 8, static_cast<size_t>(W) * 4);
    return walk_codes(words.data(), W, B, G, n, [&](int i, uint32_t c) {
      if (c >= dsize) return false;
      out[i] = entry(c);
      return true;
    });
  }
  const int32_t base = static_cast<int32_t>(read_u32(block + 4));
  const int64_t W = (blockLength - 8) / 4;
  if ((blockLength - 8) % 4 != 0) return false;
  auto value_of = [&](uint32_t c) {
    if (na && c == naCode) return na_value();
    // Added as unsigned so that the sum may wrap: base -5 and code 3 give -2.
    const int32_t m = static_cast<int32_t>(static_cast<uint32_t>(base) + c);
    return decimal_value(m, E);
  };
  // With B = 0 the NA flag means NA throughout, since a value beside NA needs at least one bit.
  if (B == 0) {
    for (int i = 0; i < n; ++i) out[i] = na ? na_value() : decimal_value(base, E);
    return true;
  }
  std::vector<uint32_t> words(static_cast<size_t>(W) + 1, 0);
  std::memcpy(words.data(), block + 8, static_cast<size_t>(W) * 4);
  return walk_codes(words.data(), W, B, G, n, [&](int i, uint32_t c) {
    out[i] = value_of(c);
    return true;
  });
}

// Packs n fields of width bytes by dictionary alone, refusing more than n / 2 or 1000 distinct
// texts; a single field is thus always refused. Nothing in the header marks the block as text, so
// the caller must know which decoder to use.
int encode_alpha_block(uint8_t* block, const char* texts, int width, int n) {
  if (n <= 0 || width <= 0) return -1;
  const int capacity = std::min(n / 2, kDictionaryMax);
  ValueHashTable table(capacity + 1);
  std::vector<uint32_t> codes(static_cast<size_t>(n));
  std::vector<CountedText> dictionary;
  for (int i = 0; i < n; ++i) {
    const char* t = texts + static_cast<int64_t>(i) * width;
    const void* z = std::memchr(t, 0, static_cast<size_t>(width));
    const CountedText key{t, z ? static_cast<int>(static_cast<const char*>(z) - t) : width};
    bool inserted = false;
    int* index = table.InsertText(&inserted, &key);
    if (index == nullptr) return -1;
    if (inserted) {
      if (static_cast<int>(dictionary.size()) >= capacity) return -1;
      *index = static_cast<int>(dictionary.size());
      dictionary.push_back(key);
    }
    codes[static_cast<size_t>(i)] = static_cast<uint32_t>(*index);
  }
  int G = 0, B = 0, base = 0;
  const int W = pack_codes(&G, &B, &base, codes.data(), n, false);
  write_u32(block, make_header(0, B, G));
  write_u32(block + 4, static_cast<uint32_t>(W));
  std::memcpy(block + 8, codes.data(), static_cast<size_t>(W) * 4);
  uint8_t* slots = block + 8 + 4 * static_cast<int64_t>(W);
  for (size_t k = 0; k < dictionary.size(); ++k) {
    uint8_t* s = slots + static_cast<int64_t>(k) * width;
    std::memset(s, 0, static_cast<size_t>(width));
    std::memcpy(s, dictionary[k].text, static_cast<size_t>(dictionary[k].length));
  }
  return 8 + 4 * W + width * static_cast<int>(dictionary.size());
}

// width must be the one used for encoding, as the dictionary size is worked out from it. A text of
// full width comes back without a null.
bool decode_alpha_block(const uint8_t* block, int64_t blockLength, char* out, int width, int n) {
  if (blockLength < 8 || width <= 0 || n < 0) return false;
  const uint32_t header = read_u32(block);
  const int B = static_cast<int>((header >> 16) & 0x3F);
  const int G = static_cast<int>((header >> 22) & 0x3F);
  if (B > 32) return false;
  const int64_t W = read_u32(block + 4);
  const int64_t dictBytes = blockLength - 8 - 4 * W;
  if (dictBytes < width || dictBytes % width != 0) return false;
  const int64_t dsize = dictBytes / width;
  const uint8_t* dict = block + 8 + 4 * W;
  auto copy = [&](int i, uint32_t c) {
    if (c >= dsize) return false;
    std::memcpy(out + static_cast<int64_t>(i) * width, dict + static_cast<int64_t>(c) * width, static_cast<size_t>(width));
    return true;
  };
  if (B == 0) {
    for (int i = 0; i < n; ++i) copy(i, 0);
    return true;
  }
  std::vector<uint32_t> words(static_cast<size_t>(W) + 1, 0);
  std::memcpy(words.data(), block + 8, static_cast<size_t>(W) * 4);
  return walk_codes(words.data(), W, B, G, n, copy);
}

double float_to_decimal7(float xf) {
  const double x = xf;
  if (!std::isfinite(x) || x == 0.0) return x;
  const double ax = std::fabs(x);
  const int d = decimal_exponent(ax);
  const double e = d > 6 ? std::floor(ax / pow10(d - 6) + 0.5) * pow10(d - 6)
                         : std::floor(ax * pow10(6 - d) + 0.5) / pow10(6 - d);
  if (std::fabs(ax - e) < ax * std::ldexp(1.0, -24)) return x < 0 ? -e : e;
  return x;
}
