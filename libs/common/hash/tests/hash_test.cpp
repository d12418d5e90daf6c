/*
 * Pins the hash values themselves, by recomputing the mixing and the byte step with separate
 * arithmetic, so a change of constant or order shows up.
 */
#include "libs/common/hash/hash.h"

#include <gtest/gtest.h>

namespace tabrix::common {
namespace {

// The mixing written out with the combined multiplier a*1618554946, which equals
// 4256657*8513314 modulo 2^32.
uint32_t reference_mix(uint32_t a) {
  return a * 1618554946u - ((a * 4256657u) / 1021u) * 51079501u;
}

TEST(HashTest, MixingMatchesCombinedMultiplierForm) {
  // The values include 0 and both sides of the sign bit, where the unsigned products wrap.
  for (uint32_t a : {0u, 1u, 2u, 77u, 1021u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    EXPECT_EQ(hash_uint32(a), reference_mix(a)) << a;
}

TEST(HashTest, EmptyTextHashesTheSeedMask) {
  // With seed 0 and no bytes, h is still 0 ^ mask when it is mixed.
  EXPECT_EQ(hash_text("", 0), hash_uint32(0xFE51983Bu));
}

TEST(HashTest, CaselessFormsAgreeAndCaseSensitiveDiffer) {
  EXPECT_EQ(hash_text_nocase("ABC", 0), hash_text_nocase("abc", 0));
  EXPECT_NE(hash_text("ABC", 0), hash_text("abc", 0));
  // "a" = 97: h = (0xFE51983B * 33 + 97) mod 2^32.
  uint32_t h = 0xFE51983Bu * 33u + 97u;
  EXPECT_EQ(hash_text("a", 0), hash_uint32(h));
}

TEST(HashTest, Uint64CombinesHalves) {
  // The high half is 1 and the low half 2.
  EXPECT_EQ(hash_uint64(0x0000000100000002ull), hash_uint32(1) ^ hash_uint32(2));
}

}  // namespace
}  // namespace tabrix::common
