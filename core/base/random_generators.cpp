/*
 * Holds one process-wide array of 32 generators, built on first use or rebuilt for a chosen kind,
 * and hands out pointers into it. Each thread keeps its pointer in its thread context, so fetching
 * a generator again takes no lock. Rebuilding destroys the old generators, and with them what
 * earlier pointers refer to.
 */
#include "core/base/random_generators.h"

#include <array>
#include <memory>
#include <mutex>

#include "core/errors/thread_context.h"

namespace {

struct GeneratorPool {
  std::mutex lock;
  std::array<std::unique_ptr<RndGen>, kRndPoolSize> slots;
  bool made = false;
};

GeneratorPool& pool() {
  static GeneratorPool p;
  return p;
}

void make_slots(GeneratorPool& p, int kind) {
  for (auto& slot : p.slots) slot.reset();
  for (auto& slot : p.slots) slot.reset(rndgen_create(kind));
  p.made = true;
}

// The first use makes 32 generators of the 2002 Knuth kind, seeded from the clock.
GeneratorPool& ready_pool() {
  GeneratorPool& p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  // Tested under the lock, so two threads arriving together build and seed the slots once.
  if (!p.made) {
    make_slots(p, kRndKnuth02);
    const int32_t seed = rndgen_seed_value();
    for (int i = 0; i < kRndPoolSize; i++)
      p.slots[i]->Seed(static_cast<int32_t>(static_cast<uint32_t>(seed) + 10u * i));
  }
  return p;
}

}  // namespace

void rndgen_pool_create(int kind) {
  if (kind < 0 || kind > kRndMTwister02) return;
  GeneratorPool& p = pool();
  {
    std::lock_guard<std::mutex> guard(p.lock);
    make_slots(p, kind);
  }
  CurrentThreadContext().randomGenerator = p.slots[0].get();
}

void rndgen_pool_seed(int32_t seed) {
  GeneratorPool& p = ready_pool();
  // The unsigned sum wraps where a signed one would overflow: seed 2147483647 gives slot 1 the
  // seed -2147483639.
  for (int i = 0; i < kRndPoolSize; i++)
    p.slots[i]->Seed(static_cast<int32_t>(static_cast<uint32_t>(seed) + 10u * i));
}

RndGen* rndgen_pool_slot(int slot) {
  if (slot < 0 || slot >= kRndPoolSize) return nullptr;
  return ready_pool().slots[slot].get();
}

RndGen& rndgen_current() {
  ThreadContext& ctx = CurrentThreadContext();
  if (!ctx.randomGenerator) ctx.randomGenerator = rndgen_pool_slot(0);
  return *ctx.randomGenerator;
}
