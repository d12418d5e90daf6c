#pragma once
// The program's random generators: the generator family of the common library, and the
// process-wide pool of 32 generators (one per worker slot) that RNDSEED chooses and seeds.
#include <cstdint>

#include "libs/common/random/random_generators.h"

using tabrix::common::kRndKnuth;
using tabrix::common::kRndKnuth02;
using tabrix::common::kRndLecuyer;
using tabrix::common::kRndMTwister;
using tabrix::common::kRndMTwister02;
using tabrix::common::RndGen;
using tabrix::common::RndGenKnuth;
using tabrix::common::RndGenKnuth02;
using tabrix::common::RndGenKnuthBase;
using tabrix::common::RndGenLecuyer;
using tabrix::common::RndGenMTwister;
using tabrix::common::RndGenMTwister02;
using tabrix::common::RndGenMTwisterBase;
using tabrix::common::rndgen_create;
using tabrix::common::rndgen_normal;
using tabrix::common::rndgen_parse_name;

inline constexpr int kRndPoolSize = 32;

// A time-based seed.
inline int32_t rndgen_seed_value() { return static_cast<int32_t>(tabrix::common::rndgen_clock_seed()); }

// Replaces every pool slot by a new generator of the kind and makes slot 0 the calling thread's
// generator. Runs on the command thread while no parallel region is active.
void rndgen_pool_create(int kind);
// Seeds slot i with seed + 10 i.
void rndgen_pool_seed(int32_t seed);
// The generator of a worker slot (0..31); the pool is made on first use.
RndGen* rndgen_pool_slot(int slot);
// The calling thread's current generator; a thread without one takes slot 0 (the command
// thread's); the parallel framework assigns worker threads their own slots.
RndGen& rndgen_current();
