#pragma once
// The program-wide pool for the element arrays of the program's own containers. Three private
// heaps serve small (<= 128 bytes), medium (<= 4096) and large (<= 130048) requests; bigger
// blocks are mapped straight from the system. Every block starts with an 8-byte header holding
// the requested size, so blocks are freed and resized without the caller telling their size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

inline constexpr uint64_t kPoolSmallLimit = 128;
inline constexpr uint64_t kPoolMediumLimit = 4096;
inline constexpr uint64_t kPoolLargeLimit = 130048;  // 127 KiB

enum class PoolClass { Small, Medium, Large, Mapped };

// The class that serves a request of this many bytes.
PoolClass pool_class_of(uint64_t bytes);

class PrivateHeap;

class BufferPool {
public:
  BufferPool();
  ~BufferPool();
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  void* Alloc(uint64_t bytes);
  void Free(void* payload);
  void* Realloc(void* payload, uint64_t bytes);

  // Live blocks of a class (for diagnostics and tests).
  int64_t LiveBlocks(PoolClass c) const;

private:
  std::unique_ptr<PrivateHeap> heaps_[3];
  struct MappedCounter;
  std::unique_ptr<MappedCounter> mapped_;
};

// The one pool of the process.
BufferPool& ProgramBufferPool();

void* PoolAlloc(uint64_t bytes);
void PoolFree(void* payload);  // payload from PoolAlloc/PoolRealloc, never null
void* PoolRealloc(void* payload, uint64_t bytes);
// The requested size stored in a block's header.
uint64_t PoolBlockSize(const void* payload);

// A buffer object as the pool routines see it: the data block and the auxiliary pointer, which
// points auxOffset bytes into the block (just past the owner's object header), null without a block.
struct PoolBuffer {
  void* block = nullptr;
  void* aux = nullptr;
  size_t auxOffset = 0;
};

void* PoolBufferSet(uint64_t bytes, PoolBuffer& buffer);
void* PoolBufferResize(uint64_t bytes, PoolBuffer& buffer);

// The reserve-memory setting: an index 0..20 into the options list 200, 250, ..., 1000 megabytes,
// stored as the string registry value "reserve_mem". The registry is reached through a small port
// that the settings layer installs; without it reads give the default and writes are dropped.
struct RegistryStringPort {
  virtual ~RegistryStringPort() = default;
  virtual std::optional<std::string> ReadString(const std::string& key, const std::string& value) = 0;
  virtual void WriteString(const std::string& key, const std::string& value, const std::string& text) = 0;
};
void SetRegistryStringPort(RegistryStringPort* port);  // not owned; null removes it

inline constexpr int kReserveMemoryDefault = 12;
int GetReserveMemorySetting();
void SetReserveMemorySetting(int value);
