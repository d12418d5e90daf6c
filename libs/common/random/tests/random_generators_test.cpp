#include "libs/common/random/random_generators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace tabrix::common {
namespace {

TEST(CommonRandom, GeneratorsByName) {
  struct Case {
    const char* name;
    int kind;  // -1: no generator
  } cases[] = {{"KN4", kRndKnuth}, {" kn ", kRndKnuth02}, {"MT4", kRndMTwister}, {"mt", kRndMTwister02},
               {"LE", kRndLecuyer}, {"LE4", -1}, {"XX", -1}, {"MT 4", -1}, {"", -1}};
  for (const Case& c : cases) {
    std::unique_ptr<RndGen> gen(rndgen_create_by_name(c.name));
    if (c.kind < 0) {
      EXPECT_EQ(gen, nullptr) << c.name;
    } else {
      ASSERT_NE(gen, nullptr) << c.name;
      EXPECT_EQ(gen->TypeCode(), c.kind) << c.name;
    }
  }
}

// The first outputs of the 2002 reference code seeded with init_by_array({0x123, 0x234, 0x345, 0x456}).
TEST(CommonRandom, MersenneTwisterArraySeeding) {
  RndGenMTwister02 gen;
  const uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  gen.SeedByArray(key, 4);
  const uint32_t expected[5] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  for (uint32_t e : expected) EXPECT_EQ(gen.Uniform(), e / 4294967296.0);
}

TEST(CommonRandom, LoadedStateContinuesTheStream) {
  RndGenMTwister02 a;
  a.Seed(42);
  // A generator seeded the same way reproduces the stream; a loaded raw state of init_genrand(42)
  // is that same state.
  uint32_t words[624];
  words[0] = 42;
  for (int i = 1; i < 624; i++) words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
  RndGenMTwister02 b;
  b.LoadState(words);
  for (int i = 0; i < 700; i++) EXPECT_EQ(a.Uniform(), b.Uniform());
}

TEST(CommonRandom, LibraryWideGenerator) {
  EXPECT_EQ(rndgen_global().TypeCode(), kRndKnuth02);
  RndGen* replaced = rndgen_set_global(kRndLecuyer);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(&rndgen_global(), replaced);
  EXPECT_EQ(rndgen_set_global(9), nullptr);
  EXPECT_EQ(rndgen_global().TypeCode(), kRndLecuyer);  // a bad kind replaces nothing
  rndgen_set_global(kRndKnuth02);
}

}  // namespace
}  // namespace tabrix::common
