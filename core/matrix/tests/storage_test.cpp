/*
 * Pins down the rules of reference-counted blocks and the allocators beneath them. A block starts
 * with one holder, gains more through refbuf_addref and goes back to its allocator when the last
 * holder releases it, while zero-byte requests share a per-thread empty block. The scratch stack
 * expects frees in reverse order of allocation. Broken preconditions are covered by death tests,
 * which are built only when asserts are enabled.
 */
#include "core/matrix/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "core/matrix/vector_kernels.h"
#include "core/matrix/vectors.h"

namespace {

TEST(RefBuf, UnitRounding) {
  EXPECT_EQ(refbuf_units(1), 1u);
  EXPECT_EQ(refbuf_units(32), 1u);
  EXPECT_EQ(refbuf_units(33), 2u);
  ClearError();
  // A request for 2147483647 units is refused: the result is 0 and the thread's error becomes
  // 1769.
  EXPECT_EQ(refbuf_units(2147483647ULL * 32), 0u);
  EXPECT_EQ(ErrorCode(), 1769);
  ClearError();
}

TEST(RefBuf, ZeroBytesGiveTheThreadsEmptyBlock) {
  RefBuf* e = thread_empty_block();
  const int before = e->refCount.load();
  RefBuf* slot = nullptr;
  EXPECT_TRUE(refbuf_alloc(&slot, 0, DefaultAllocator()));
  EXPECT_EQ(slot, e);
  EXPECT_EQ(e->refCount.load(), before + 1);
  EXPECT_EQ(refbuf_data(slot), nullptr);
  refbuf_release(&slot);
  EXPECT_EQ(e->refCount.load(), before);
}

class CountingAllocator : public IAllocator {
public:
  int frees = 0;
  void* Allocate(size_t bytes) override { return std::malloc(bytes); }
  void Free(void* p) override {
    ++frees;
    std::free(p);
  }
};

TEST(RefBuf, LastHolderFreesOnceAcrossThreads) {
  CountingAllocator alloc;
  RefBuf* slot = nullptr;
  ASSERT_TRUE(refbuf_alloc(&slot, 100, &alloc));
  EXPECT_FALSE(refbuf_is_shared(&slot));
  RefBuf* views[4];
  // Each view adds its reference before it copies the pointer, which makes five holders. The four
  // threads drop four of them, so the block must outlive the joins and be freed by slot's own
  // release.
  for (auto& v : views) {
    refbuf_addref(slot);
    v = slot;
  }
  EXPECT_TRUE(refbuf_is_shared(&slot));
  std::thread t[4];
  for (int i = 0; i < 4; ++i) t[i] = std::thread([&views, i] { refbuf_release(&views[i]); });
  for (auto& th : t) th.join();
  EXPECT_EQ(alloc.frees, 0);
  refbuf_release(&slot);
  EXPECT_EQ(alloc.frees, 1);
}

TEST(RefBuf, SharedBlockReallocCopiesWhatFits) {
  RefBuf* slot = nullptr;
  ASSERT_TRUE(refbuf_alloc(&slot, 64, DefaultAllocator()));
  auto* d = static_cast<double*>(refbuf_data(slot));
  for (int i = 0; i < 8; ++i) d[i] = i + 1;
  // The new block has 24 bytes and the old contents start at offset 8, so 16 bytes fit: the first
  // two doubles land in e[1] and e[2].
  ASSERT_TRUE(shared_block_realloc(&slot, d, 64, 24, 8, nullptr));
  auto* e = static_cast<double*>(refbuf_data(slot));
  EXPECT_EQ(e[1], 1.0);
  EXPECT_EQ(e[2], 2.0);
  ASSERT_TRUE(shared_block_realloc(&slot, e, 24, 0, 0, nullptr));
  EXPECT_EQ(slot, thread_empty_block());
  refbuf_release(&slot);
}

TEST(TempStackAllocator, ReverseFreesRestoreTopAndOverflowFallsBack) {
  TempStackAllocator a(1024, 64, DefaultAllocator());
  EXPECT_EQ(a.top(), 2);  // the extra units are never handed out
  void* p = a.Allocate(40);
  void* q = a.Allocate(1);
  // Units are 32 bytes and each block needs one more for its header: 40 bytes take 2 + 1 units, 1
  // byte takes 1 + 1.
  EXPECT_EQ(a.top(), 2 + 3 + 2);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
  a.Free(q);
  a.Free(p);
  EXPECT_EQ(a.top(), 2);
  void* big = a.Allocate(5000);
  ASSERT_NE(big, nullptr);
  int32_t tag;
  // The header sits 32 bytes before the data. A negative tag marks a block taken outside the
  // arena, as 5000 bytes do not fit in 1024, so top stays at 2.
  std::memcpy(&tag, static_cast<char*>(big) - 32, 4);
  EXPECT_LT(tag, 0);
  EXPECT_EQ(a.top(), 2);
  a.Free(big);
}

#ifndef NDEBUG
TEST(TempStackAllocatorDeathTest, OutOfOrderFreeAsserts) {
  EXPECT_DEATH(
      {
        TempStackAllocator a(1024, 0, nullptr);
        void* p = a.Allocate(8);
        a.Allocate(8);
        a.Free(p);
      },
      "out-of-order");
}

TEST(IndexChecksDeathTest, NaOrOutOfRangeIndicesAssert) {
  DblVector v(3);
  IntVector idx(1);
  idx[0] = kIntNA;
  DblVector out;
  EXPECT_DEATH(GatherOffset(v, out, idx, 0), "index out of range");
  EXPECT_DEATH((void)v[3], "index out of range");
  double x[2] = {0, 0}, y[2] = {0, 0};
  const int bad[1] = {kIntNA};
  EXPECT_DEATH(vdcopyx(1, x, 1, bad, 1, y, 1, nullptr, 1, 0), "NA or negative index");
}
#endif

TEST(MatpackError, MapsToThreadErrors) {
  const std::pair<int, int> cases[] = {{1, 1769}, {2, 4}, {3, 15}, {4, 15}, {5, 122}, {6, 122}, {42, 500}};
  for (auto [code, err] : cases) {
    ClearError();
    matpack_error(code);
    EXPECT_EQ(ErrorCode(), err) << code;
  }
  ClearError();
}

}  // namespace
