#pragma once
// The NA (missing) values of the common library.
//  - dNA, the value written for a missing double: bit pattern 0xFFF8000000000000.
//  - IsNA: the NA test: the high 32-bit word masked with 0x7FF00000 is 0x7FF00000, so every NaN
//    and both infinities count as NA.
//  - IsNAExact: exactly the dNA pattern.
//  - iNA: the missing int32, 0x80000000.
#include <bit>
#include <cstdint>

inline constexpr uint64_t kNABits = 0xFFF8000000000000ULL;
inline constexpr double dNA = std::bit_cast<double>(kNABits);
inline constexpr int32_t iNA = INT32_MIN;

inline bool IsNA(double x) {
  return (static_cast<uint32_t>(std::bit_cast<uint64_t>(x) >> 32) & 0x7FF00000u) == 0x7FF00000u;
}
inline bool IsNAExact(double x) { return std::bit_cast<uint64_t>(x) == kNABits; }
inline bool IsIntNA(int32_t i) { return i == iNA; }
