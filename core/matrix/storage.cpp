/*
 * Provides the reference-counted blocks behind the matrix storage and a per-thread stack allocator
 * for temporaries. A RefBuf is one header unit of 32 bytes followed by its payload, and it
 * remembers the allocator that must free it. Zero-length requests and failed allocations share one
 * empty block per thread, so a slot filled here is not null. That block lives in the thread's temp
 * arena, which is created on first use. Failures are reported through matpack_error, which maps
 * matrix codes to the general error state.
 */
#include "core/matrix/storage.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/matrix/buffer_pool.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

// One below the largest signed 32-bit value, leaving room for the header unit that refbuf_alloc
// adds.
constexpr uint64_t kMaxUnits = 2147483646ULL;

TabrixHeapAllocator g_defaultAllocator;

// A header-only block: count 1 (held by the thread), size 0, no allocator.
RefBuf* make_empty_block(void* memory) {
  RefBuf* b = static_cast<RefBuf*>(memory);
  b->refCount.store(1);
  b->size = 0;
  b->allocator = nullptr;
  return b;
}

// Tears the thread's state down when the thread ends.
struct ThreadStateHolder {
  MatrixThreadState state;
  ~ThreadStateHolder() {
    if (state.tempAllocator) {
      // The empty block lies inside the temp allocator, so it must be returned before that
      // allocator is deleted.
      if (state.emptyBlock) state.tempAllocator->Free(state.emptyBlock);
      delete state.tempAllocator;
    }
  }
};
thread_local ThreadStateHolder t_state;

}  // namespace

void* TabrixHeapAllocator::Allocate(size_t bytes) { return PoolAlloc(bytes); }
void TabrixHeapAllocator::Free(void* p) { PoolFree(p); }

void* CrtHeapAllocator::Allocate(size_t bytes) { return std::malloc(bytes); }
void CrtHeapAllocator::Free(void* p) { std::free(p); }

IAllocator* DefaultAllocator() { return &g_defaultAllocator; }

TempStackAllocator::TempStackAllocator(int arenaBytes, int extraBytes, IAllocator* parent)
    : parent_(parent), rawArena_(nullptr), arena_(nullptr), capacity_(0), top_(0) {
  // Both sizes round up to 32-byte units. The units for extraBytes sit at the bottom of the arena
  // and are not handed out, because top_ starts above them.
  const int64_t r = static_cast<int64_t>((static_cast<uint64_t>(extraBytes) + 31) / 32);
  const int64_t cap = static_cast<int64_t>((static_cast<uint64_t>(arenaBytes) + 31) / 32) + r;
  if (parent_) {
    // The spare unit leaves room to move the start up to a 32-byte boundary; rawArena_ keeps the
    // original pointer for freeing.
    rawArena_ = parent_->Allocate(static_cast<size_t>((cap + 1) * 32));
    if (rawArena_) {
      uintptr_t a = reinterpret_cast<uintptr_t>(rawArena_);
      arena_ = reinterpret_cast<char*>((a + 31) & ~uintptr_t(31));
    }
  } else {
    rawArena_ = ::operator new(static_cast<size_t>(cap * 32), std::align_val_t(32), std::nothrow);
    arena_ = static_cast<char*>(rawArena_);
  }
  capacity_ = rawArena_ ? static_cast<int32_t>(cap) : 0;
  top_ = r;
}

TempStackAllocator::~TempStackAllocator() {
  if (!rawArena_) return;
  if (parent_) parent_->Free(rawArena_);
  else ::operator delete(rawArena_, std::align_val_t(32));
}

void* TempStackAllocator::Allocate(size_t bytes) {
  // One unit beyond the payload holds the size tag: 100 bytes take 4 + 1 = 5 units.
  const int64_t n = static_cast<int64_t>((bytes + 31) / 32) + 1;
  if (top_ + n > capacity_) {
    char* p = static_cast<char*>(DefaultAllocator()->Allocate(static_cast<size_t>(n) * 32));
    if (!p) return nullptr;
    // A negative tag marks a block that did not fit in the arena, so Free can tell it from an
    // arena block by the sign alone.
    const int32_t tag = static_cast<int32_t>(-n);
    std::memcpy(p, &tag, sizeof tag);
    return p + 32;
  }
  char* unit = arena_ + top_ * 32;
  const int32_t tag = static_cast<int32_t>(n);
  std::memcpy(unit, &tag, sizeof tag);
  top_ += n;
  return unit + 32;
}

void TempStackAllocator::Free(void* p) {
  char* tagUnit = static_cast<char*>(p) - 32;
  int32_t tag;
  std::memcpy(&tag, tagUnit, sizeof tag);
  if (tag < 0) {
    DefaultAllocator()->Free(tagUnit);
    return;
  }
  // Arena blocks must go in reverse order of allocation: only the topmost block may be freed.
  assert((tagUnit - arena_) / 32 + tag == top_ && "TempStackAllocator: out-of-order free");
  top_ -= tag;
}

MatrixThreadState& CurrentMatrixThreadState() { return t_state.state; }

TempStackAllocator* thread_temp_allocator() {
  MatrixThreadState& s = t_state.state;
  if (!s.tempAllocator) {
    s.tempAllocator = new TempStackAllocator(262144, 0, DefaultAllocator());
    // Taken as the first arena block, it stays beneath later temporaries and does not disturb
    // their reverse-order freeing.
    s.emptyBlock = make_empty_block(s.tempAllocator->Allocate(32));
  }
  return s.tempAllocator;
}

RefBuf* thread_empty_block() {
  if (!t_state.state.emptyBlock) thread_temp_allocator();
  return t_state.state.emptyBlock;
}

void matpack_error(int code, const char* /*text*/) {
  switch (code) {
    case 0: return;
    case kMatrixSizeOverflow: SetError(kErrTooLarge); return;
    case kMatrixOutOfMemory: SetError(kErrOutOfMemory); return;
    case kMatrixSingular:
    case kMatrixNotPositiveDefinite: SetError(kErrNearSingular); return;
    case kMatrixEigenFailed: SetErrorText(kErrMaxIterations, " (Eigenvalue Decomposition)", ""); return;
    case kMatrixSvdFailed: SetErrorText(kErrMaxIterations, " (Singular Value Decomposition)", ""); return;
    default: SetError(kErrInternal); return;
  }
}

uint64_t refbuf_units(uint64_t bytes) {
  const uint64_t u = bytes / 32 + (bytes % 32 != 0 ? 1 : 0);
  if (u > kMaxUnits) {
    matpack_error(kMatrixSizeOverflow);
    // Zero bytes also give 0, so refbuf_alloc handles that case first and can read 0 as overflow.
    return 0;
  }
  return u;
}

void refbuf_addref(RefBuf* block) { block->refCount.fetch_add(1); }

// The added reference balances the release the slot's owner makes later.
static void take_empty(RefBuf** slot) {
  RefBuf* e = thread_empty_block();
  refbuf_addref(e);
  *slot = e;
}

bool refbuf_alloc(RefBuf** slot, uint64_t bytes, IAllocator* allocator) {
  if (bytes == 0) {
    take_empty(slot);
    return true;
  }
  const uint64_t units = refbuf_units(bytes);
  if (units == 0) {  // size overflow, already reported
    take_empty(slot);
    return false;
  }
  void* mem = allocator->Allocate(refbuf_bytes(units + 1));
  if (!mem) {
    matpack_error(kMatrixOutOfMemory);
    take_empty(slot);
    return false;
  }
  RefBuf* b = static_cast<RefBuf*>(mem);
  b->refCount.exchange(1);
  b->size = bytes;
  b->allocator = allocator;
  *slot = b;
  return true;
}

void refbuf_release(RefBuf** slot) {
  RefBuf* b = *slot;
  if (!b) return;
  // fetch_sub returns the old count, so 1 means the last reference just went. The empty block has
  // no allocator and is not freed here. The slot keeps its stale pointer, which the caller must
  // overwrite.
  if (b->refCount.fetch_sub(1) == 1 && b->allocator) b->allocator->Free(b);
}

bool refbuf_is_shared(RefBuf* const* slot) {
  RefBuf* b = *slot;
  // Unrelated empty vectors raise the empty block's count, so that count says nothing about shared
  // data.
  return b && b->refCount.load() > 1 && b != t_state.state.emptyBlock;
}

void* refbuf_data(RefBuf* block) {
  if (!block || block == t_state.state.emptyBlock || block->size == 0) return nullptr;
  return block->payload();
}

static IAllocator* choose_allocator(RefBuf* current, IAllocator* allocator) {
  if (allocator) return allocator;
  if (current && current->allocator) return current->allocator;
  return DefaultAllocator();
}

bool shared_block_reset(RefBuf** slot, uint64_t bytes, IAllocator* allocator) {
  // The allocator is read before the release, which may free the block that names it.
  IAllocator* a = choose_allocator(*slot, allocator);
  refbuf_release(slot);
  return refbuf_alloc(slot, bytes, a);
}

bool shared_block_realloc(RefBuf** slot, const void* source, uint64_t sourceBytes, uint64_t newBytes,
                          uint64_t destOffset, IAllocator* allocator) {
  IAllocator* a = choose_allocator(*slot, allocator);
  RefBuf* fresh = nullptr;
  if (!refbuf_alloc(&fresh, newBytes, a)) {
    // The caller's slot still holds its old block and contents, unlike after a failed
    // shared_block_reset.
    refbuf_release(&fresh);  // the empty-block reference it was given
    return false;
  }
  if (void* dst = refbuf_data(fresh); dst && source && newBytes > destOffset) {
    // The copy is cut to the room after the offset: 80 source bytes into 64 new bytes at offset 16
    // copy 48.
    const uint64_t n = sourceBytes < newBytes - destOffset ? sourceBytes : newBytes - destOffset;
    std::memmove(static_cast<char*>(dst) + destOffset, source, n);
  }
  // Released only after the copy, since source may point into the old block.
  refbuf_release(slot);
  *slot = fresh;
  return true;
}

TempBlock::TempBlock(size_t bytes) : owner_(thread_temp_allocator()) {
  p_ = owner_->Allocate(bytes);
  if (!p_) matpack_error(kMatrixOutOfMemory);
}

// Temporaries in one thread must end in reverse order of creation, which nested scopes give
// naturally.
TempBlock::~TempBlock() {
  if (p_) owner_->Free(p_);
}
