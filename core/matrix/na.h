#pragma once
// Missing values of the matrix library. Three tests are in use and every routine says which one
// it applies:
//  - the NA test: exponent bits all ones (every NaN and both infinities);
//  - the NaN test: exponent bits all ones and a non-zero mantissa (infinities are values);
//  - the exact NA pattern 0xFFF8000000000000, which is also the value written for missing results.
#include <cstdint>
#include <cstring>

inline constexpr uint64_t kNaBits = 0xFFF8000000000000ULL;
inline constexpr int32_t kIntNA = static_cast<int32_t>(0x80000000u);

inline double na_value() {
  double d;
  std::memcpy(&d, &kNaBits, sizeof d);
  return d;
}

inline uint64_t double_bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// NA test: the high 32-bit word masked with 0x7FF00000 equals 0x7FF00000.
inline bool is_na(double x) {
  return (static_cast<uint32_t>(double_bits(x) >> 32) & 0x7FF00000u) == 0x7FF00000u;
}

// NaN test: exponent all ones and a non-zero mantissa.
inline bool is_nan_value(double x) {
  const uint64_t u = double_bits(x);
  return (u & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL && (u & 0x000FFFFFFFFFFFFFULL) != 0;
}

// Exact NA pattern test.
inline bool is_na_exact(double x) { return double_bits(x) == kNaBits; }
