#pragma once
// Short-lived per-thread texts: a ring of 96 scratch strings and a large scratch text buffer.
#include <cstdint>

#include "platform/tabrixcommon/vstring.h"

inline constexpr int kScratchRingSize = 96;
inline constexpr int32_t kScratchInitialCapacity = 131040;
inline constexpr int32_t kScratchMaxCapacity = 64000000;

// The next string of the calling thread's ring; it keeps its old text until the caller assigns.
// Valid until 95 further calls on the same thread.
vstring& temp_vstring();

// The calling thread's scratch text buffer (ThreadContext::scratchCapacity + 8 bytes), allocated
// on first use.
char* scratch_text();
int32_t scratch_capacity();
// Makes the buffer hold more than needed bytes, growing by max(grow, capacity / 4) up to
// 64,000,000. 1 when it now does, 0 when it could not grow (the old buffer stays).
int32_t scratch_reserve(int32_t needed, int32_t grow);
