/*
 * Builds the engine's constant tables on the first call of tables() and hands out the same object
 * afterwards. The decimal powers must be filled first, since binary and e308 are copied from them.
 */
#include "libs/common/numfmt/num_tables.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace tabrix::common::numfmt_detail {

namespace {

// Parsing the text rounds once, where repeated multiplication would pile up errors. "1e308" fits
// the buffer with its terminator.
double correctly_rounded_power(int n) {
  char text[8];
  const int len = std::snprintf(text, sizeof text, "1e%d", n);
  double v = 0;
  std::from_chars(text, text + len, v);
  return v;
}

int digits_of(uint64_t v, int base) {
  int d = 0;
  for (; v > 0; v /= static_cast<uint64_t>(base)) ++d;
  return d;
}

}  // namespace

NumTables::NumTables() {
  for (int n = 0; n <= 308; ++n) pow10[n] = correctly_rounded_power(n);
  binary[0] = pow10[16], binary[1] = pow10[32], binary[2] = pow10[64], binary[3] = pow10[128],
  binary[4] = pow10[256];
  e308 = pow10[308];
  for (int b = 0; b <= 36; ++b) digits32[b] = digits64[b] = chunk[b] = 0;
  for (int b = 2; b <= 36; ++b) {
    digits32[b] = digits_of(0xFFFFFFFFull, b);
    digits64[b] = digits_of(~0ull, b);
    int k = 0;
    // In base 10 this stops at 9, as 10^9 fits in 2^32 and 10^10 does not.
    for (uint64_t p = 1; p * static_cast<uint64_t>(b) <= (1ull << 32); p *= static_cast<uint64_t>(b)) ++k;
    chunk[b] = k;
  }
}

const NumTables& tables() {
  static const NumTables t;
  return t;
}

}  // namespace tabrix::common::numfmt_detail
