/*
 * Finds bytes in a range, testing eight at a time where it can, and keeps byte sets as 256-bit
 * maps. The one-byte search is the two-byte search with the same byte twice, and one-member sets
 * go the same way. Misses return the end pointer, not null.
 */
#include "libs/common/text/byte_search.h"

#include <cstring>

namespace tabrix::common {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// A zero byte borrows when 1 is subtracted and gets its high bit set, while ~w drops bytes that
// had it already. The borrow may also flag a 0x01 above a zero byte, so this tells whether a zero
// exists, not where.
bool has_zero_byte(uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; }
bool in_bits(const uint64_t bits[4], unsigned char c) { return (bits[c >> 6] >> (c & 63)) & 1u; }

}  // namespace

const char* find_either_byte(const char* start, int64_t length, char a, char b) {
  const char* p = start;
  const char* end = start + length;
  while (p < end && (reinterpret_cast<uintptr_t>(p) & 7u) != 0) {
    if (*p == a || *p == b) return p;
    ++p;
  }
  const uint64_t ra = kOnes * static_cast<unsigned char>(a), rb = kOnes * static_cast<unsigned char>(b);
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // XOR turns a matching byte into zero; the byte loop below then finds its place.
    if (has_zero_byte(w ^ ra) || has_zero_byte(w ^ rb)) break;
    p += 8;
  }
  for (; p < end; ++p)
    if (*p == a || *p == b) return p;
  return end;
}

const char* find_byte(const char* start, int64_t length, char pattern) {
  return find_either_byte(start, length, pattern, pattern);
}

void charset_add(charset& set, unsigned char c) {
  set.bits[c >> 6] |= 1ull << (c & 63);
  if (set.count < 4) set.first[set.count] = c;
  // This counts additions, not distinct bytes: adding ';' twice gives 2 and takes the bitmap path,
  // with the same result.
  ++set.count;
}

void charset_add_text(charset& set, const char* text) {
  for (const char* p = text; *p; ++p) charset_add(set, static_cast<unsigned char>(*p));
}

void charset_add_bytes(uint64_t bits[4], const unsigned char* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) bits[bytes[i] >> 6] |= 1ull << (bytes[i] & 63);
}

const char* charset_find(const charset& set, const char* text, const char* end, const char* start) {
  (void)text;
  if (set.count == 0) return end;
  if (set.count == 1) return find_byte(start, end - start, static_cast<char>(set.first[0]));
  for (const char* p = start; p < end; ++p)
    if (in_bits(set.bits, static_cast<unsigned char>(*p))) return p;
  return end;
}

const char* charset_span(const uint64_t bits[4], const char* text, const char* end, const char* start) {
  (void)text;
  for (const char* p = start; p < end; ++p)
    if (!in_bits(bits, static_cast<unsigned char>(*p))) return p;
  return end;
}

}  // namespace tabrix::common
