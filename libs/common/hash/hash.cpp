/*
 * Turns bytes, text and integers into 32-bit hashes: the byte forms fold their input into one
 * word, and that word, like a plain integer, goes through hash_uint32 last.
 */
#include "libs/common/hash/hash.h"

#include <cctype>
#include <cstring>

namespace tabrix::common {

namespace {
constexpr uint32_t kSeedMask = 0xFE51983Bu;
}

uint32_t hash_uint32(uint32_t a) {
  uint32_t t = a * 4256657u;
  // 8513314 is even, so bit 0 of the result comes from q * 51079501 alone; without q each hash
  // would be even.
  uint32_t q = t / 1021u;
  return t * 8513314u - q * 51079501u;
}

uint32_t hash_uint64(uint64_t a) {
  return hash_uint32(static_cast<uint32_t>(a >> 32)) ^ hash_uint32(static_cast<uint32_t>(a));
}

uint32_t hash_bytes(const void* bytes, size_t length, uint32_t seed) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  uint32_t h = seed ^ kSeedMask;
  for (size_t i = 0; i < length; ++i) h = h * 33u + b[i];
  return hash_uint32(h);
}

uint32_t hash_bytes_nocase(const void* bytes, size_t length, uint32_t seed) {
  // std::tolower needs values from 0 to 255, so bytes above 0x7F must not arrive as negative
  // chars.
  const auto* b = static_cast<const unsigned char*>(bytes);
  uint32_t h = seed ^ kSeedMask;
  for (size_t i = 0; i < length; ++i) h = h * 33u + static_cast<unsigned char>(std::tolower(b[i]));
  return hash_uint32(h);
}

uint32_t hash_text(const char* text, uint32_t seed) {
  // Null text counts as length 0 and hashes like "".
  return hash_bytes(text, text ? std::strlen(text) : 0, seed);
}

uint32_t hash_text_nocase(const char* text, uint32_t seed) {
  return hash_bytes_nocase(text, text ? std::strlen(text) : 0, seed);
}

}  // namespace tabrix::common
