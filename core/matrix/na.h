#pragma once
// Missing values of the matrix library, over the common library's NA code. Three tests are in use
// and every routine says which one it applies:
//  - the NA test: exponent bits all ones (every NaN and both infinities);
//  - the NaN test: exponent bits all ones and a non-zero mantissa (infinities are values);
//  - the exact NA pattern 0xFFF8000000000000, which is also the value written for missing results.
#include <cstdint>
#include <cstring>

#include "platform/tabrixcommon/na.h"

inline constexpr uint64_t kNaBits = kNABits;
inline constexpr int32_t kIntNA = iNA;

inline double na_value() { return dNA; }

inline uint64_t double_bits(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// NA test: the high 32-bit word masked with 0x7FF00000 equals 0x7FF00000.
inline bool is_na(double x) { return IsNA(x); }

// NaN test: exponent all ones and a non-zero mantissa.
inline bool is_nan_value(double x) {
  const uint64_t u = double_bits(x);
  return (u & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL && (u & 0x000FFFFFFFFFFFFFULL) != 0;
}

// Exact NA pattern test.
inline bool is_na_exact(double x) { return IsNAExact(x); }
