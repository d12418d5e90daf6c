/*
 * Serves blocks from size-classed heaps or directly mapped pages, and finds the owner of a payload
 * again from the size stored just in front of it. Alloc picks the class from the requested size
 * and writes that size; Free reads it back, derives the same class and returns the block there.
 * Each heap locks itself and the mapped count is atomic, so no lock spans the whole pool. The free
 * functions forward to one process-wide pool, and the buffer routines above them keep a block and
 * its auxiliary pointer in step. The reserve-memory setting is independent of the pool and goes
 * through an installable registry port.
 */
#include "core/matrix/buffer_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/memory/mapped_pages.h"

namespace {

constexpr size_t kHeaderBytes = 8;

}  // namespace

// A growable heap of its own, apart from the C run-time heap: chunks mapped from the system,
// carved by a bump pointer, with one free list per size granule. Each heap locks itself.
class PrivateHeap {
public:
  // Slots run up to the largest block. For the small heap, 136 / 16 + 2 gives slots 0..9, and a
  // 136-byte block rounds up to slot 9; slot 0 stays empty.
  PrivateHeap(size_t initialBytes, size_t granule, size_t maxBlock)
      : nextChunk_(initialBytes), granule_(granule), freeLists_(maxBlock / granule + 2, nullptr) {}
  ~PrivateHeap() {
    for (auto& c : chunks_) unmap_pages(c.first, c.second);
  }
  PrivateHeap(const PrivateHeap&) = delete;
  PrivateHeap& operator=(const PrivateHeap&) = delete;

  void* Allocate(size_t bytes) {
    const size_t slot = SlotOf(bytes);
    const size_t rounded = slot * granule_;
    std::lock_guard<std::mutex> lock(mutex_);
    void* p = freeLists_[slot];
    if (p) {
      // A free block keeps the address of the next one in its first bytes, so popping copies that
      // link into the list head.
      std::memcpy(&freeLists_[slot], p, sizeof(void*));
    } else {
      // Both pointers start null, so the first request finds no room and maps a chunk.
      if (static_cast<size_t>(end_ - cursor_) < rounded) {
        // A request may exceed the planned chunk: 5008 bytes in the large heap round to 5120, more
        // than its first 4096. Later chunks double in size up to 4 MiB.
        size_t size = std::max(nextChunk_, rounded);
        char* chunk = static_cast<char*>(map_pages(size));
        if (!chunk) return nullptr;
        chunks_.emplace_back(chunk, size);
        cursor_ = chunk;
        end_ = chunk + size;
        nextChunk_ = std::min<size_t>(nextChunk_ * 2, size_t(4) << 20);
      }
      p = cursor_;
      cursor_ += rounded;
    }
    ++live_;
    return p;
  }

  // Needs the same byte count as Allocate got, or the block joins the list of another size. The
  // link written here overwrites the pool's size header, so the size must be read beforehand.
  void Release(void* p, size_t bytes) {
    const size_t slot = SlotOf(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    std::memcpy(p, &freeLists_[slot], sizeof(void*));
    freeLists_[slot] = p;
    --live_;
  }

  int64_t Live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
  }

private:
  // Granules of the block, at least one, so every block can hold a free-list link.
  size_t SlotOf(size_t bytes) const { return std::max<size_t>(1, (bytes + granule_ - 1) / granule_); }

  mutable std::mutex mutex_;
  size_t nextChunk_;
  size_t granule_;
  std::vector<void*> freeLists_;
  std::vector<std::pair<char*, size_t>> chunks_;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  int64_t live_ = 0;
};

struct BufferPool::MappedCounter {
  std::atomic<int64_t> live{0};
};

PoolClass pool_class_of(uint64_t bytes) {
  if (bytes <= kPoolSmallLimit) return PoolClass::Small;
  if (bytes <= kPoolMediumLimit) return PoolClass::Medium;
  if (bytes <= kPoolLargeLimit) return PoolClass::Large;
  return PoolClass::Mapped;
}

BufferPool::BufferPool() : mapped_(std::make_unique<MappedCounter>()) {
  heaps_[0] = std::make_unique<PrivateHeap>(0x8000, 16, kPoolSmallLimit + kHeaderBytes);
  heaps_[1] = std::make_unique<PrivateHeap>(0x10000, 16, kPoolMediumLimit + kHeaderBytes);
  heaps_[2] = std::make_unique<PrivateHeap>(0x1000, 256, kPoolLargeLimit + kHeaderBytes);
}

BufferPool::~BufferPool() = default;

void* BufferPool::Alloc(uint64_t bytes) {
  const PoolClass c = pool_class_of(bytes);
  void* block;
  if (c == PoolClass::Mapped) {
    // Without this test, adding the header could wrap round to a tiny mapping.
    if (bytes > UINT64_MAX - kHeaderBytes) return nullptr;
    block = map_pages(bytes + kHeaderBytes);
    if (block) mapped_->live.fetch_add(1);
  } else {
    block = heaps_[static_cast<int>(c)]->Allocate(bytes + kHeaderBytes);
  }
  if (!block) return nullptr;
  // The header keeps the size without its own 8 bytes, because Free classifies by the caller's
  // request: 128 must stay Small although the block takes 136. A request of 0 still gets a block.
  std::memcpy(block, &bytes, kHeaderBytes);
  return static_cast<char*>(block) + kHeaderBytes;
}

void BufferPool::Free(void* payload) {
  char* block = static_cast<char*>(payload) - kHeaderBytes;
  uint64_t bytes;
  std::memcpy(&bytes, block, kHeaderBytes);
  const PoolClass c = pool_class_of(bytes);
  if (c == PoolClass::Mapped) {
    unmap_pages(block, bytes + kHeaderBytes);
    mapped_->live.fetch_sub(1);
  } else {
    heaps_[static_cast<int>(c)]->Release(block, bytes + kHeaderBytes);
  }
}

// Moves to a new block even when shrinking, and copies the smaller of the two sizes. A null
// payload makes it a plain Alloc. On failure the old block stays valid and still belongs to the
// caller.
void* BufferPool::Realloc(void* payload, uint64_t bytes) {
  void* fresh = Alloc(bytes);
  if (fresh && payload) {
    std::memcpy(fresh, payload, std::min(bytes, PoolBlockSize(payload)));
    Free(payload);
  }
  return fresh;
}

int64_t BufferPool::LiveBlocks(PoolClass c) const {
  if (c == PoolClass::Mapped) return mapped_->live.load();
  return heaps_[static_cast<int>(c)]->Live();
}

BufferPool& ProgramBufferPool() {
  // Never destroyed: blocks of static containers may be freed during exit.
  static BufferPool* pool = new BufferPool();
  return *pool;
}

void* PoolAlloc(uint64_t bytes) { return ProgramBufferPool().Alloc(bytes); }
void PoolFree(void* payload) { ProgramBufferPool().Free(payload); }
void* PoolRealloc(void* payload, uint64_t bytes) { return ProgramBufferPool().Realloc(payload, bytes); }

uint64_t PoolBlockSize(const void* payload) {
  uint64_t bytes;
  std::memcpy(&bytes, static_cast<const char*>(payload) - kHeaderBytes, kHeaderBytes);
  return bytes;
}

namespace {
void set_buffer_pointers(PoolBuffer& buffer, void* block) {
  buffer.block = block;
  buffer.aux = block ? static_cast<char*>(block) + buffer.auxOffset : nullptr;
}
}  // namespace

// Frees the old block before allocating, so its contents are lost. Null comes back both for a
// request of 0 and for a failed allocation.
void* PoolBufferSet(uint64_t bytes, PoolBuffer& buffer) {
  if (buffer.block) PoolFree(buffer.block);
  set_buffer_pointers(buffer, bytes == 0 ? nullptr : PoolAlloc(bytes));
  return buffer.block;
}

void* PoolBufferResize(uint64_t bytes, PoolBuffer& buffer) {
  // With no block there is nothing to copy, and a size of 0 means release; PoolBufferSet does
  // both.
  if (!buffer.block || bytes == 0) return PoolBufferSet(bytes, buffer);
  void* fresh = PoolRealloc(buffer.block, bytes);
  if (!fresh) PoolFree(buffer.block);  // the buffer ends up empty, as on every failure
  set_buffer_pointers(buffer, fresh);
  return fresh;
}

namespace {
constexpr const char* kReserveKey = "HKEY_CURRENT_USER\\Software\\Corvane Tabrix\\Tabrix";
constexpr const char* kReserveValue = "reserve_mem";
std::atomic<RegistryStringPort*> g_registry{nullptr};
}  // namespace

void SetRegistryStringPort(RegistryStringPort* port) { g_registry.store(port); }

int GetReserveMemorySetting() {
  // Loaded once, so the null test and the call use the same port even if another thread replaces
  // it.
  RegistryStringPort* port = g_registry.load();
  if (!port) return kReserveMemoryDefault;
  std::optional<std::string> text = port->ReadString(kReserveKey, kReserveValue);
  if (!text) return kReserveMemoryDefault;
  std::string s = text->substr(0, 127);  // the value is read into a 128-byte buffer
  const long v = std::strtol(s.c_str(), nullptr, 10);
  // An index outside the list falls back to the default: "7" gives 7, "21" gives 12.
  return (v >= 0 && v <= 20) ? static_cast<int>(v) : kReserveMemoryDefault;
}

void SetReserveMemorySetting(int value) {
  // Values out of range are dropped, not clamped, so the stored text is one that the reader
  // accepts.
  if (value < 0 || value > 20) return;
  RegistryStringPort* port = g_registry.load();
  if (port) port->WriteString(kReserveKey, kReserveValue, std::to_string(value));
}
