#pragma once
// Reference-counted storage blocks of the matrix library and the allocators they come from.
// A block is a 32-byte header unit followed by the payload; sizes are counted in 32-byte units.
#include <atomic>
#include <cstddef>
#include <cstdint>

class IAllocator {
public:
  virtual ~IAllocator() = default;
  virtual void* Allocate(size_t bytes) = 0;  // null when no memory
  virtual void Free(void* p) = 0;
};

// The default allocator: blocks from the program's buffer pool.
class TabrixHeapAllocator final : public IAllocator {
public:
  void* Allocate(size_t bytes) override;
  void Free(void* p) override;
};

// Blocks from the C run-time heap.
class CrtHeapAllocator final : public IAllocator {
public:
  void* Allocate(size_t bytes) override;
  void Free(void* p) override;
};

// A stack-ordered arena owned by one thread, for the scratch storage of the kernels. Blocks must
// be freed in reverse order of allocation; a full arena hands requests to the default allocator.
class TempStackAllocator final : public IAllocator {
public:
  TempStackAllocator(int arenaBytes, int extraBytes, IAllocator* parent);
  ~TempStackAllocator() override;
  TempStackAllocator(const TempStackAllocator&) = delete;
  TempStackAllocator& operator=(const TempStackAllocator&) = delete;

  void* Allocate(size_t bytes) override;
  void Free(void* p) override;

  int64_t top() const { return top_; }
  int32_t capacity() const { return capacity_; }

private:
  IAllocator* parent_;
  void* rawArena_;
  char* arena_;
  int32_t capacity_;  // arena size in 32-byte units; 0 when no arena was obtained
  int64_t top_;       // first free unit
};

struct RefBuf {
  std::atomic<int32_t> refCount;
  uint64_t size;          // payload bytes as requested
  IAllocator* allocator;  // null for a thread's empty block

  void* payload() { return reinterpret_cast<char*>(this) + 32; }
};
static_assert(sizeof(RefBuf) <= 32, "the header must fit in one unit");

// The process-wide default allocator (a TabrixHeapAllocator).
IAllocator* DefaultAllocator();

// Per-thread state of the library: the scratch arena and the header-only empty block.
struct MatrixThreadState {
  TempStackAllocator* tempAllocator = nullptr;
  RefBuf* emptyBlock = nullptr;
};
MatrixThreadState& CurrentMatrixThreadState();

// The calling thread's scratch allocator and empty block, set up on first use (262144 bytes,
// parent = the default allocator) when the thread has not been given them explicitly.
TempStackAllocator* thread_temp_allocator();
RefBuf* thread_empty_block();

// The matrix library's own error codes; matpack_error maps each to the thread's error state
// (the program's message codes), and any other code to an internal error.
enum MatrixLibraryError : int {
  kMatrixSizeOverflow = 1,
  kMatrixOutOfMemory = 2,
  kMatrixSingular = 3,
  kMatrixNotPositiveDefinite = 4,
  kMatrixEigenFailed = 5,
  kMatrixSvdFailed = 6,
  kMatrixInternal = 500,
};
void matpack_error(int code, const char* text = nullptr);

uint64_t refbuf_units(uint64_t bytes);  // 0 with matrix error 1 above 2147483646 units
inline uint64_t refbuf_bytes(uint64_t units) { return units * 32; }

bool refbuf_alloc(RefBuf** slot, uint64_t bytes, IAllocator* allocator);
void refbuf_release(RefBuf** slot);
inline void refbuf_unref(RefBuf** slot) { refbuf_release(slot); }
void refbuf_addref(RefBuf* block);
bool refbuf_is_shared(RefBuf* const* slot);
bool shared_block_reset(RefBuf** slot, uint64_t bytes, IAllocator* allocator);
bool shared_block_realloc(RefBuf** slot, const void* source, uint64_t sourceBytes, uint64_t newBytes,
                          uint64_t destOffset, IAllocator* allocator);

// Payload of a block, null for the thread's empty block.
void* refbuf_data(RefBuf* block);

// RAII scratch block from the calling thread's TempStackAllocator; scopes keep the stack order.
class TempBlock {
public:
  explicit TempBlock(size_t bytes);
  ~TempBlock();
  TempBlock(const TempBlock&) = delete;
  TempBlock& operator=(const TempBlock&) = delete;
  void* get() const { return p_; }
  template <class T> T* as() const { return static_cast<T*>(p_); }

private:
  void* p_;
  TempStackAllocator* owner_;
};
