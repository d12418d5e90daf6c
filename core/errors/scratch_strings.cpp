/*
 * Lends out temporary storage that belongs to the calling thread: strings from a ring and one
 * growable character buffer. A ring string is reused once the ring comes round, and growing the
 * buffer invalidates earlier scratch_text pointers.
 */
#include "core/errors/scratch_strings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/errors/thread_context.h"

vstring& temp_vstring() {
  ThreadContext& ctx = CurrentThreadContext();
  if (!ctx.scratchRing) ThreadContextInit(true);
  // The entry still holds its former text; ErrorMessage empties it for that reason.
  if (++ctx.scratchIndex < kScratchRingSize) return ctx.scratchRing[ctx.scratchIndex];
  ctx.scratchIndex = 0;
  return ctx.scratchRing[0];
}

char* scratch_text() {
  ThreadContext& ctx = CurrentThreadContext();
  if (!ctx.scratchText) {
    ctx.scratchText = new char[static_cast<size_t>(ctx.scratchCapacity) + 8];
    ctx.scratchText[0] = '\0';
  }
  return ctx.scratchText;
}

int32_t scratch_capacity() { return CurrentThreadContext().scratchCapacity; }

int32_t scratch_reserve(int32_t needed, int32_t grow) {
  ThreadContext& ctx = CurrentThreadContext();
  if (needed < ctx.scratchCapacity) return 1;
  grow = std::max(grow, ctx.scratchCapacity / 4);
  if (grow == 0) return 0;
  // The 64-bit sum cannot overflow. With capacity 131040, needed 140000 and grow 0, it asks for
  // 140000 + 32760 = 172760, unless the maximum is lower.
  const int64_t wanted = std::min<int64_t>(static_cast<int64_t>(needed) + grow, kScratchMaxCapacity);
  if (wanted < needed) return 0;
  const int32_t capacity = static_cast<int32_t>(wanted);
  char* buffer = new (std::nothrow) char[static_cast<size_t>(capacity) + 8];
  // On failure the old buffer and capacity remain in use.
  if (!buffer) return 0;
  if (ctx.scratchText) std::memcpy(buffer, ctx.scratchText, static_cast<size_t>(ctx.scratchCapacity));
  else buffer[0] = '\0';
  delete[] ctx.scratchText;
  ctx.scratchText = buffer;
  ctx.scratchCapacity = capacity;
  // If the maximum cuts the size to exactly needed, the buffer has grown but the answer is 0.
  return needed < capacity ? 1 : 0;
}
