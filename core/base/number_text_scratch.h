#pragma once
// A second scratch text buffer, beside the thread's scratch text, for text services that build a
// result while the first buffer is in use. Each thread has its own (32768 bytes at first use),
// so callers on different threads never write into one buffer.
#include <cstdint>

inline constexpr int32_t kSecondScratchInitialCapacity = 32768;

// capacity + 8 bytes; valid until the next second_scratch_reserve on the same thread.
char* second_scratch_text();
int32_t second_scratch_capacity();
// Makes the buffer hold more than needed bytes, growing by max(grow, capacity / 4) up to
// 64,000,000 and keeping its contents. 1 when it now does, 0 when it could not grow.
int32_t second_scratch_reserve(int32_t needed, int32_t grow);
