/*
 * Turns columns of doubles and fixed-width texts into bit-packed codes and back. An encoder maps
 * values to small integers, either scaled decimals or indexes into a table of distinct values;
 * pack_codes then subtracts the minimum, picks a code width and folds long repeats behind an
 * all-ones escape. Decoders read codes strictly in order, since an escape repeats the value before
 * it. The escape and the missing code are not stored: both sides must derive them from the width
 * and run digits in the same way.
 */
#include "libs/common/values/packed_arrays.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "libs/common/values/decimal_scaling.h"

namespace tabrix::common {
namespace {

// In the scaled form each non-finite value comes back as exactly these bits.
constexpr uint64_t kNaBits = 0xFFF8000000000000ull;

double na() {
  double v;
  std::memcpy(&v, &kNaBits, 8);
  return v;
}

// Divides for a negative scale because 10^-n has no exact double: 225 with scale -2 is 225 / 100 =
// 2.25. Powers of ten are exact up to 10^22.
double scaled_value(int64_t k, int32_t s) {
  double p = 1.0;
  for (int i = 0; i < std::abs(s); ++i) p *= 10.0;
  return s < 0 ? static_cast<double>(k) / p : static_cast<double>(k) * p;
}

// Key of a double under which 0.0 and -0.0 agree and every NaN is one value.
uint64_t double_key(double v) {
  if (v == 0) return 0;
  if (std::isnan(v)) return kNaBits;
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

// Unlike ==, this holds for two NaNs, so a stretch of missing values counts as one run.
bool same_double(double a, double b) { return double_key(a) == double_key(b); }

// Sequential cursor over packed codes. A repeat count is read low digit first, the order
// pack_codes writes: 4-bit digits 3 then 6 give 3 + 6 * 16 = 99.
struct code_reader {
  const uint32_t* words;
  int32_t bits;
  int64_t index = 0;
  uint32_t next() { return get_code(words, bits, index++); }
  uint32_t digits(int32_t r) {
    uint32_t n = 0;
    for (int32_t d = 0; d < r; ++d) n |= next() << (d * bits);
    return n;
  }
};

}  // namespace

// Takes widths 0 to 32. A code may straddle two words: with 7 bits, index 4 starts at bit 28, so
// four bits come from word 0 and three from word 1. The second word is read only in that case, so
// the last code does not reach past the end.
uint32_t get_code(const uint32_t* words, int32_t bits, int64_t index) {
  if (bits == 0) return 0;
  if (bits == 32) return words[index];
  const uint64_t bit = static_cast<uint64_t>(index) * static_cast<uint64_t>(bits);
  const uint64_t w = bit / 32, shift = bit % 32;
  uint64_t v = words[w] >> shift;
  if (shift + static_cast<uint64_t>(bits) > 32) v |= static_cast<uint64_t>(words[w + 1]) << (32 - shift);
  return static_cast<uint32_t>(v & ((1ull << bits) - 1));
}

// Replaces one code and keeps its neighbours' bits; code bits above the width are dropped.
void put_code(uint32_t* words, int32_t bits, int64_t index, uint32_t code) {
  if (bits == 0) return;
  if (bits == 32) {
    words[index] = code;
    return;
  }
  const uint64_t mask = (1ull << bits) - 1;
  const uint64_t bit = static_cast<uint64_t>(index) * static_cast<uint64_t>(bits);
  const uint64_t w = bit / 32, shift = bit % 32;
  words[w] = static_cast<uint32_t>((words[w] & ~(mask << shift)) | ((code & mask) << shift));
  if (shift + static_cast<uint64_t>(bits) > 32) {
    // Covers the part that spills over: 7 bits at shift 28 give 127 >> 4 = 7, the low three bits
    // of the next word.
    const uint64_t high_mask = mask >> (32 - shift);
    words[w + 1] = static_cast<uint32_t>((words[w + 1] & ~high_mask) | ((code & mask) >> (32 - shift)));
  }
}

// Measures range and runs first, then writes the words over the input, which is why it works from
// a copy. The result fits in place: either layout takes at most count * b bits, and b is at most
// 32.
int32_t pack_codes(int32_t* run_digits, int32_t* bits, int32_t* minimum, int32_t* codes, int32_t count) {
  const std::vector<int32_t> in(codes, codes + count);
  bool any = false, missing = false;
  int32_t lo = 0, hi = 0;
  for (int32_t c : in) {
    if (c == -1) {
      missing = true;
    } else if (!any) {
      lo = hi = c, any = true;
    } else {
      lo = std::min(lo, c), hi = std::max(hi, c);
    }
  }
  // A missing value reserves one more code, so that all ones stays above each real offset: offsets
  // 0 to 3 take 2 bits, but 3 bits with a missing value, where 7 means missing.
  const uint32_t d = static_cast<uint32_t>(hi - lo) + (missing ? 1u : 0u);
  const int b = bit_count(d);
  *minimum = lo;

  std::vector<int32_t> runs;  // repeats after the first element of each run
  for (int32_t i = 0; i < count;) {
    int32_t j = i + 1;
    while (j < count && in[j] == in[i]) ++j;
    if (j - i > 1) runs.push_back(j - i - 1);
    i = j;
  }
  int32_t r = 0, width = b;
  if (b > 0 && !runs.empty()) {
    int32_t longest = 0;
    for (int32_t k : runs) longest = std::max(longest, k);
    // The escape needs a code of its own, hence d + 1; for d = 3 this widens the codes from 2 to 3
    // bits.
    const int b2 = bit_count(d + 1);
    const int32_t digits = (bit_count(static_cast<uint32_t>(longest)) + b2 - 1) / b2;
    int64_t repeats = 0, n_runs = 0;
    for (int32_t k : runs) {
      // A coded run takes digits + 2 codes, a plain one k + 1, so coding pays from k = digits + 2.
      // The writing loop must apply the same test.
      if (k >= digits + 2) repeats += k, ++n_runs;
    }
    // The wider codes also burden values outside runs, so the whole column is compared. Ten runs
    // of 100 with d = 9 give 4 * (4 * 10 + 1000 - 990) = 200 bits against 4000.
    if (static_cast<int64_t>(b2) * ((digits + 2) * n_runs + count - repeats) < static_cast<int64_t>(count) * b) {
      r = digits;
      width = b2;
    }
  }
  const uint32_t all_ones = width == 0 ? 0 : static_cast<uint32_t>((1ull << width) - 1);
  const uint32_t missing_code = r > 0 ? all_ones - 1 : all_ones;
  int64_t out = 0;
  // Put_code merges into existing words; clearing them first leaves the unused bits of the last
  // word zero.
  std::memset(codes, 0, static_cast<size_t>(count) * 4);
  auto* words = reinterpret_cast<uint32_t*>(codes);
  for (int32_t i = 0; i < count;) {
    int32_t j = i + 1;
    while (j < count && in[j] == in[i]) ++j;
    const uint32_t code = in[i] == -1 ? missing_code : static_cast<uint32_t>(in[i] - lo);
    const int32_t repeats = j - i - 1;
    if (r > 0 && repeats >= r + 2) {
      put_code(words, width, out++, code);
      put_code(words, width, out++, all_ones);
      for (int32_t k = 0; k < r; ++k)
        put_code(words, width, out++, (static_cast<uint32_t>(repeats) >> (k * width)) & all_ones);
    } else {
      for (int32_t k = i; k < j; ++k) put_code(words, width, out++, code);
    }
    i = j;
  }
  *run_digits = r;
  *bits = width;
  return static_cast<int32_t>((out * width + 31) / 32);
}

// Tracks both forms in one pass and chooses afterwards. The table drops out at the first distinct
// value over the limit, the scaled form at the first value that is no short decimal or does not
// fit the common range. With neither left, it returns -1 before writing to the destination.
int32_t packed_doubles_encode(uint32_t* destination, const double* values, int32_t count) {
  const int32_t limit = std::min(count / 2, 1000);
  const double tolerance = 3.0 * std::ldexp(1.0, -52);
  std::unordered_map<uint64_t, int32_t> distinct;
  std::vector<double> table;
  std::vector<int32_t> index_codes(static_cast<size_t>(count));
  bool scaled_ok = true, missing = false, table_ok = true;
  int32_t lo = 0, hi = 0, scale = 0;
  int64_t runs = 0;
  auto check_scaled = [&](double v) {
    // Infinities count as missing here, so the scaled form returns them as NaN, while the table
    // form keeps them.
    if (!std::isfinite(v)) {
      missing = true;
      return;
    }
    if (!scaled_ok) return;
    int32_t m, e;
    const double r = decimal_mantissa(&m, &e, v);
    // For v = 0 the tolerance is 0 too; the second condition lets an exact zero pass.
    if (std::fabs(r) >= tolerance * std::fabs(v) && r != 0) {
      scaled_ok = false;
    } else if (!range_accumulate(&lo, &hi, &scale, m, e)) {
      scaled_ok = false;
    }
  };
  for (int32_t i = 0; i < count; ++i) {
    const double v = values[i];
    if (i == 0 || !same_double(v, values[i - 1])) ++runs;
    if (table_ok) {
      auto [it, added] = distinct.try_emplace(double_key(v), static_cast<int32_t>(table.size()));
      if (added) {
        if (static_cast<int32_t>(table.size()) >= limit) {
          table_ok = false;
        } else {
          table.push_back(v);
        }
      }
      index_codes[i] = it->second;
      // A repeated value cannot change the range, so while the table tracks values only new finite
      // ones need the check.
      if (added || !std::isfinite(v)) check_scaled(v);
    } else {
      check_scaled(v);
    }
  }
  const bool whole_range = lo == INT32_MIN && hi == INT32_MAX;
  bool use_table = false;
  if (table_ok) {
    // Bits saved per code by table indexes, weighed against 64 bits per entry. It is multiplied by
    // runs, not values, as repeats are cheap in both forms. A 20-bit range with 4 distinct values
    // saves 18 bits, so the table's 256 bits pay off from 15 runs.
    const int64_t saving = static_cast<int64_t>(bit_count(static_cast<uint32_t>(static_cast<int64_t>(hi) - lo))) -
                           bit_count(static_cast<uint32_t>(table.size() > 0 ? table.size() - 1 : 0));
    use_table = !scaled_ok || static_cast<int64_t>(table.size()) * 64 < runs * saving;
  }
  int32_t run_digits = 0, bits = 0, minimum = 0, words = 0;
  uint32_t header = 0;
  if (use_table) {
    // The first value gets index 0, so the minimum is 0 and word 1 is free for the code-word count
    // that locates the table.
    words = pack_codes(&run_digits, &bits, &minimum, index_codes.data(), count);
    std::memcpy(destination + 2, index_codes.data(), static_cast<size_t>(words) * 4);
    std::memcpy(destination + 2 + words, table.data(), table.size() * 8);
    destination[1] = static_cast<uint32_t>(words);
    header = 1u << 30;
    words += 2 * static_cast<int32_t>(table.size());
  } else {
    // Codes are non-negative 32-bit integers with -1 for missing: a range wider than that has none.
    if (!scaled_ok || (missing && whole_range) || static_cast<int64_t>(hi) - lo >= INT32_MAX) return -1;
    std::vector<int32_t> codes(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      if (!std::isfinite(values[i])) {
        codes[i] = -1;
        continue;
      }
      double p = 1.0;
      for (int k = 0; k < std::abs(scale); ++k) p *= 10.0;
      const double scaled = scale < 0 ? values[i] * p : values[i] / p;
      // Rounding absorbs the error of the scaling: 0.29 * 100 falls just below 29 and still gives
      // 29.
      codes[i] = static_cast<int32_t>(static_cast<int64_t>(std::floor(scaled + 0.5)) - lo);
    }
    words = pack_codes(&run_digits, &bits, &minimum, codes.data(), count);
    std::memcpy(destination + 2, codes.data(), static_cast<size_t>(words) * 4);
    // The codes were relative to lo and pack_codes took off their own minimum, so the sum is the
    // absolute base.
    destination[1] = static_cast<uint32_t>(lo + minimum);
    // A negative scale keeps its low 16 bits, -2 as 0xFFFE, and the decoder sign-extends them.
    header = (missing ? 1u << 31 : 0u) | (static_cast<uint32_t>(scale) & 0xFFFFu);
  }
  destination[0] = header | (static_cast<uint32_t>(run_digits) << 22) | (static_cast<uint32_t>(bits) << 16);
  return 8 + 4 * words;
}

// The limit of count / 2 means that a single text returns -1, and four texts may hold two distinct
// ones. The keys are views into texts, not copies.
int32_t packed_strings_encode(uint32_t* destination, const char* texts, int32_t width, int32_t count) {
  const int32_t limit = std::min(count / 2, 1000);
  std::unordered_map<std::string_view, int32_t> distinct;
  std::vector<std::string_view> table;
  std::vector<int32_t> codes(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const char* t = texts + static_cast<int64_t>(i) * width;
    // A text may fill its whole width without a terminator; bytes after a terminator do not count
    // in comparisons.
    const std::string_view key(t, strnlen(t, static_cast<size_t>(width)));
    auto [it, added] = distinct.try_emplace(key, static_cast<int32_t>(table.size()));
    if (added) {
      if (static_cast<int32_t>(table.size()) >= limit) return -1;
      table.push_back(key);
    }
    codes[i] = it->second;
  }
  int32_t run_digits, bits, minimum;
  const int32_t words = pack_codes(&run_digits, &bits, &minimum, codes.data(), count);
  std::memcpy(destination + 2, codes.data(), static_cast<size_t>(words) * 4);
  auto* out = reinterpret_cast<char*>(destination + 2 + words);
  for (size_t k = 0; k < table.size(); ++k) {
    char* slot = out + k * static_cast<size_t>(width);
    std::memset(slot, 0, static_cast<size_t>(width));
    std::memcpy(slot, table[k].data(), table[k].size());
  }
  destination[0] = (static_cast<uint32_t>(run_digits) << 22) | (static_cast<uint32_t>(bits) << 16);
  destination[1] = static_cast<uint32_t>(words);
  return 8 + 4 * words + width * static_cast<int32_t>(table.size());
}

// The caller supplies the original count, as the packed form does not hold it.
void packed_doubles_decode(const uint32_t* packed, double* destination, int32_t count) {
  const uint32_t header = packed[0];
  const bool table_form = header & (1u << 30), has_missing = header & (1u << 31);
  const int32_t r = static_cast<int32_t>((header >> 22) & 0x3F);
  const int32_t b = static_cast<int32_t>((header >> 16) & 0x3F);
  const int32_t s = static_cast<int16_t>(header & 0xFFFF);
  const auto base = static_cast<int32_t>(packed[1]);
  // The table follows the code words and so is only 4-byte aligned: entries are copied out.
  const auto* table = reinterpret_cast<const unsigned char*>(packed + 2 + (table_form ? packed[1] : 0));
  auto entry = [table](uint32_t k) {
    double v;
    std::memcpy(&v, table + 8 * static_cast<size_t>(k), 8);
    return v;
  };
  if (b == 0) {
    const double v = table_form ? entry(0) : has_missing ? na() : scaled_value(base, s);
    for (int32_t i = 0; i < count; ++i) destination[i] = v;
    return;
  }
  // Shifting a 32-bit one by 32 is undefined, hence the separate case.
  const uint32_t all_ones = b == 32 ? 0xFFFFFFFFu : (1u << b) - 1;
  const uint32_t missing_code = r > 0 ? all_ones - 1 : all_ones;
  code_reader in{packed + 2, b};
  double last = 0;
  for (int32_t i = 0; i < count;) {
    const uint32_t code = in.next();
    if (r > 0 && code == all_ones) {
      // The count excludes the first element, already written. The bound on i keeps a long count
      // inside the destination.
      for (uint32_t n = in.digits(r); n > 0 && i < count; --n) destination[i++] = last;
      continue;
    }
    // Table entries hold NaN themselves, so the missing code applies to the scaled form only.
    if (table_form) {
      last = entry(code);
    } else if (has_missing && code == missing_code) {
      last = na();
    } else {
      last = scaled_value(static_cast<int64_t>(base) + code, s);
    }
    destination[i++] = last;
  }
}

// Nothing in the header marks texts, so the caller must know the kind and pass the encoder's
// width.
void packed_strings_decode(const uint32_t* packed, char* destination, int32_t width, int32_t count) {
  const uint32_t header = packed[0];
  const int32_t r = static_cast<int32_t>((header >> 22) & 0x3F);
  const int32_t b = static_cast<int32_t>((header >> 16) & 0x3F);
  const char* table = reinterpret_cast<const char*>(packed + 2 + packed[1]);
  const uint32_t all_ones = b == 32 ? 0xFFFFFFFFu : (1u << b) - 1;
  code_reader in{packed + 2, b};
  const char* last = table;
  auto put = [&](int32_t i) {
    char* slot = destination + static_cast<int64_t>(i) * width;
    std::memset(slot, 0, static_cast<size_t>(width));
    std::memcpy(slot, last, strnlen(last, static_cast<size_t>(width)));
  };
  for (int32_t i = 0; i < count;) {
    // Width 0 means one distinct text: no codes are read, and each slot gets the first table
    // entry.
    if (b == 0) {
      put(i++);
      continue;
    }
    const uint32_t code = in.next();
    if (r > 0 && code == all_ones) {
      for (uint32_t n = in.digits(r); n > 0 && i < count; --n) put(i++);
      continue;
    }
    last = table + static_cast<int64_t>(code) * width;
    put(i++);
  }
}

void packed_ints_decode(int32_t run_digits, int32_t bits, int32_t base, const uint32_t* codes, int32_t* destination,
                        int32_t count) {
  if (bits == 0) {
    for (int32_t i = 0; i < count; ++i) destination[i] = base;
    return;
  }
  const uint32_t all_ones = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  code_reader in{codes, bits};
  int32_t last = base;
  for (int32_t i = 0; i < count;) {
    const uint32_t code = in.next();
    if (run_digits > 0 && code == all_ones) {
      for (uint32_t n = in.digits(run_digits); n > 0 && i < count; --n) destination[i++] = last;
      continue;
    }
    // Unsigned addition avoids signed overflow: base -5 with code 7 gives 2.
    last = static_cast<int32_t>(static_cast<uint32_t>(base) + code);
    destination[i++] = last;
  }
}

}  // namespace tabrix::common
