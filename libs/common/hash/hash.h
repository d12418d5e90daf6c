#pragma once
// The 32-bit hash family of the shared libraries. Tables take the value modulo their
// power-of-two size, so the final mixing step matters for the low bits.
#include <cstddef>
#include <cstdint>

namespace tabrix::common {

// Mixing step: t = a*4256657; t*8513314 - (t/1021)*51079501, all unsigned 32-bit.
uint32_t hash_uint32(uint32_t a);
inline uint32_t hash_int(uint32_t a) { return hash_uint32(a); }
uint32_t hash_uint64(uint64_t a);

// h = seed ^ 0xFE51983B; h = h*33 + byte for every byte; then mixed.
uint32_t hash_bytes(const void* bytes, size_t length, uint32_t seed);
uint32_t hash_bytes_nocase(const void* bytes, size_t length, uint32_t seed);
uint32_t hash_text(const char* text, uint32_t seed);
uint32_t hash_text_nocase(const char* text, uint32_t seed);

}  // namespace tabrix::common
