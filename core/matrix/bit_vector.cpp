/*
 * Implements bit counting, searching, range filling and subset stepping on arrays of 32-bit words,
 * using two 256-entry byte tables computed at compile time. Storage comes from allocate_words,
 * which puts the word array in the holder's block; a copied container shares that array, so a bit
 * changed through one shows in the other. Bits past the end of the last word may hold anything, so
 * counting masks them off and searching caps its result at the length.
 */
#include "core/matrix/bit_vector.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t make_popcount(int b) { return b == 0 ? 0 : static_cast<uint8_t>((b & 1) + make_popcount(b >> 1)); }
constexpr uint8_t make_lowest(int b) {
  for (int i = 0; i < 8; ++i)
    if (b & (1 << i)) return static_cast<uint8_t>(i);
  return 8;
}
struct Tables {
  uint8_t popcount[256];
  uint8_t lowest[256];
  constexpr Tables() : popcount(), lowest() {
    for (int b = 0; b < 256; ++b) {
      popcount[b] = make_popcount(b);
      lowest[b] = make_lowest(b);
    }
  }
};
constexpr Tables kTables;

int popcount_word(uint32_t w) {
  return kTables.popcount[w & 0xFF] + kTables.popcount[(w >> 8) & 0xFF] + kTables.popcount[(w >> 16) & 0xFF] +
         kTables.popcount[w >> 24];
}

// Mask of the valid bits of the last word of n bits.
uint32_t last_word_mask(int n) { return 0xFFFFFFFFu >> ((-n) & 31); }

// A bit count outside 0 to 2147483647 reports the size error and is then treated as 0 bits. Counts
// are rounded up to whole words: 33 bits take 2 words, 8 bytes.
uint32_t* allocate_words(BlockHolder& h, long bits, IAllocator* allocator) {
  if (bits < 0 || bits > 2147483647L) {
    matpack_error(kMatrixSizeOverflow);
    bits = 0;
  }
  const long w = bits / 32 + (bits % 32 != 0 ? 1 : 0);
  shared_block_reset(h.slot(), static_cast<uint64_t>(w) * 4, allocator);
  return static_cast<uint32_t*>(refbuf_data(h.block()));
}

// Applies `on` to bits first..last of a word array.
void change_range(uint32_t* words, int first, int last, bool on) {
  if (last < first) return;
  const int a = first / 32, b = last / 32;
  auto apply = [&](int w, uint32_t m) {
    if (on) words[w] |= m;
    else words[w] &= ~m;
  };
  const uint32_t fromFirst = 0xFFFFFFFFu << (first & 31);
  // A shift by 32 is undefined, so a range ending on bit 31 gets the full mask directly. For bits
  // 30 to 33 the masks are 0xC0000000 in word 0 and 3 in word 1.
  const uint32_t toLast = (last & 31) == 31 ? 0xFFFFFFFFu : ((1u << ((last & 31) + 1)) - 1u);
  if (a == b) {
    apply(a, fromFirst & toLast);
    return;
  }
  apply(a, fromFirst);
  if (b - a > 1) std::memset(words + a + 1, on ? 0xFF : 0x00, sizeof(uint32_t) * static_cast<size_t>(b - a - 1));
  apply(b, toLast);
}

template <bool Complement>
int next_position(const uint32_t* words, int n, int from) {
  if (from >= n) return n;
  if (from < 0) from = 0;
  const int wc = BitVector_WordCount(n);
  int i = from / 32;
  // The shift drops the bits before from, so the index found is relative to from: with from = 34
  // and only bit 36 set, word 1 holds 16, the shift by 2 gives 4, its lowest bit is 2 and the
  // result 36.
  uint32_t w = (Complement ? ~words[i] : words[i]) >> (from & 31);
  if (w != 0) return std::min(n, from + lowest_bit_index(w));
  for (++i; i < wc; ++i) {
    w = Complement ? ~words[i] : words[i];
    if (w != 0) return std::min(n, 32 * i + lowest_bit_index(w));
  }
  return n;
}

}  // namespace

int lowest_bit_index(uint32_t w) {
  for (int byte = 0; byte < 4; ++byte) {
    const uint32_t b = (w >> (8 * byte)) & 0xFF;
    if (b != 0) return 8 * byte + kTables.lowest[b];
  }
  return 32;
}

BitVector::BitVector(int n, IAllocator* allocator) : count(n) { words = allocate_words(holder, n, allocator); }

bool BitVector::Any() const {
  if (count <= 0) return false;
  const int wc = BitVector_WordCount(count);
  for (int i = 0; i < wc - 1; ++i)
    if (words[i] != 0) return true;
  return (words[wc - 1] & last_word_mask(count)) != 0;
}

int BitVector::CountBits(bool set) const {
  if (count <= 0) return 0;
  const int wc = BitVector_WordCount(count);
  int s = 0;
  for (int i = 0; i < wc - 1; ++i) s += popcount_word(words[i]);
  s += popcount_word(words[wc - 1] & last_word_mask(count));
  return set ? s : count - s;
}

int BitVector::NextSet(int from) const { return next_position<false>(words, count, from); }
int BitVector::NextClear(int from) const { return next_position<true>(words, count, from); }

void BitVector::SetIndices(const IntVector& idx, int offset) {
  for (int i = 0; i < idx.count; ++i) {
    const int b = offset + idx.data[i];
    MATRIX_CHECK_OFFSET(idx.data[i]);
    MATRIX_CHECK_INDEX(b, count);
    words[b >> 5] |= 1u << (b & 31);
  }
}

void BitVector::ClearIndices(const IntVector& idx, int offset) {
  for (int i = 0; i < idx.count; ++i) {
    const int b = offset + idx.data[i];
    MATRIX_CHECK_OFFSET(idx.data[i]);
    MATRIX_CHECK_INDEX(b, count);
    words[b >> 5] &= ~(1u << (b & 31));
  }
}

void BitVector::SetRange(const int range[2]) {
  if (range[1] >= range[0]) MATRIX_CHECK_INDEX(range[1], count);
  change_range(words, range[0], range[1], true);
}

void BitVector::ClearRange(const int range[2]) {
  if (range[1] >= range[0]) MATRIX_CHECK_INDEX(range[1], count);
  change_range(words, range[0], range[1], false);
}

void BitVector::NextSubset(const BitVector& mask) {
  const int wc = BitVector_WordCount(count);
  for (int i = 0; i < wc; ++i) {
    const uint32_t a = words[i], b = mask.words[i];
    // Mask positions still clear in this word. The lowest one, L, gets set and the mask positions
    // below it are cleared; bits outside the mask stay. With mask 1011 and value 0011, L is 1000
    // and the result 1000.
    const uint32_t c = b & ~a;
    if (c != 0) {
      const uint32_t L = c & (0u - c);
      words[i] = L | (a & ~(b & (L - 1)));
      return;
    }
    // All mask positions here are set, so they go to zero and the carry moves to the next word;
    // after the full subset the vector wraps to the empty one.
    words[i] = a & ~b;
  }
}

BitMatrix::BitMatrix(int r, int c, IAllocator* allocator) : rows(r), cols(c) {
  words = allocate_words(holder, static_cast<long>(r) * c, allocator);
}

bool BitMatrix::SetSize(int r, int c, IAllocator* allocator) {
  // An unchanged size keeps the block and its bits. No clearing follows a change of size, so call
  // Clear when zeros are needed.
  if (r == rows && c == cols) return true;
  words = allocate_words(holder, static_cast<long>(r) * c, allocator);
  rows = r;
  cols = c;
  return words != nullptr || static_cast<long>(r) * c == 0;
}

void BitMatrix::Clear() {
  const long bits = static_cast<long>(rows) * cols;
  const long w = bits / 32 + (bits % 32 != 0 ? 1 : 0);
  if (words && w > 0) std::memset(words, 0, sizeof(uint32_t) * static_cast<size_t>(w));
}
