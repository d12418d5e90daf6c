/*
 * Exercises the pooled allocator from the outside: how a request size selects a heap, what the
 * header in front of a block holds, and how blocks are reused, resized and attached to a buffer
 * record. It also covers the setting for reserved memory, read through a replaceable registry port
 * so that the real registry is not touched.
 */
#include "core/matrix/buffer_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

struct ClassCase {
  uint64_t bytes;
  PoolClass expected;
};

TEST(BufferPool, SizeClassesAndFreeReturnToTheSameHeap) {
  // The upper limit of a class is inclusive, so each limit is paired with the next byte: 128 is
  // still Small and 129 is Medium.
  const ClassCase cases[] = {{0, PoolClass::Small},      {128, PoolClass::Small},  {129, PoolClass::Medium},
                             {4096, PoolClass::Medium},  {4097, PoolClass::Large}, {130048, PoolClass::Large},
                             {130049, PoolClass::Mapped}};
  BufferPool pool;
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(pool_class_of(c.bytes), c.expected);
    const int64_t before = pool.LiveBlocks(c.expected);
    void* p = pool.Alloc(c.bytes);
    ASSERT_NE(p, nullptr);
    // The eight bytes before the payload store the size as requested, not a rounded one, and that
    // holds for a request of 0 too.
    uint64_t header;
    std::memcpy(&header, static_cast<char*>(p) - 8, 8);
    EXPECT_EQ(header, c.bytes);
    std::memset(p, 0xAB, c.bytes);  // the whole payload is usable
    EXPECT_EQ(pool.LiveBlocks(c.expected), before + 1);
    pool.Free(p);
    EXPECT_EQ(pool.LiveBlocks(c.expected), before);
  }
}

TEST(BufferPool, FreedBlocksAreReused) {
  BufferPool pool;
  void* a = pool.Alloc(100);
  pool.Free(a);
  void* b = pool.Alloc(100);
  EXPECT_EQ(a, b);
  pool.Free(b);
}

TEST(BufferPool, ReallocKeepsTheSmallerSize) {
  char* p = static_cast<char*>(PoolAlloc(100));
  for (int i = 0; i < 100; ++i) p[i] = static_cast<char>(i);
  char* shrunk = static_cast<char*>(PoolRealloc(p, 10));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(PoolBlockSize(shrunk), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(shrunk[i], static_cast<char>(i));
  // 10 bytes belong to the Small class and 200000 is above the 130048 limit of Large, so the
  // contents must survive a change of class.
  char* grown = static_cast<char*>(PoolRealloc(shrunk, 200000));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(grown[i], static_cast<char>(i));
  PoolFree(grown);
  void* fresh = PoolRealloc(nullptr, 40);  // a null block behaves as an allocation
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(PoolBlockSize(fresh), 40u);
  PoolFree(fresh);
}

TEST(BufferPool, BufferSetAndResize) {
  PoolBuffer buf;
  buf.auxOffset = 16;
  ASSERT_NE(PoolBufferSet(64, buf), nullptr);
  EXPECT_EQ(buf.aux, static_cast<char*>(buf.block) + 16);
  std::memset(buf.block, 7, 64);
  // The block may move when it grows, so aux has to be derived again from the new block plus
  // auxOffset; a stale pointer would fail the check below.
  ASSERT_NE(PoolBufferResize(128, buf), nullptr);
  EXPECT_EQ(static_cast<char*>(buf.block)[63], 7);
  EXPECT_EQ(buf.aux, static_cast<char*>(buf.block) + 16);
  // Resizing to 0 returns null by design and clears both pointers.
  EXPECT_EQ(PoolBufferResize(0, buf), nullptr);
  EXPECT_EQ(buf.block, nullptr);
  EXPECT_EQ(buf.aux, nullptr);
}

class FakeRegistry : public RegistryStringPort {
public:
  std::map<std::string, std::string> values;
  std::optional<std::string> ReadString(const std::string& key, const std::string& value) override {
    auto it = values.find(key + "|" + value);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void WriteString(const std::string& key, const std::string& value, const std::string& text) override {
    values[key + "|" + value] = text;
  }
};

TEST(ReserveMemorySetting, ReadsAndValidatesTheRegistryValue) {
  FakeRegistry reg;
  // The port is kept beyond this call as a bare pointer to a local, so it must be reset to null
  // before reg goes out of scope.
  SetRegistryStringPort(&reg);
  const std::string slot = "HKEY_CURRENT_USER\\Software\\Corvane Tabrix\\Tabrix|reserve_mem";
  EXPECT_EQ(GetReserveMemorySetting(), 12);  // missing value
  // Values 0 to 20 are accepted and others fall back to 12. Only the leading digits count: "5mb"
  // gives 5, and "abc" gives 0, not the default.
  const std::pair<const char*, int> cases[] = {{"7", 7}, {"20", 20}, {"21", 12}, {"-1", 12}, {"abc", 0}, {"5mb", 5}};
  for (const auto& [text, expected] : cases) {
    reg.values[slot] = text;
    EXPECT_EQ(GetReserveMemorySetting(), expected) << text;
  }
  reg.values.clear();
  // An out-of-range value is not written at all; the map was emptied first so that this shows.
  SetReserveMemorySetting(21);
  EXPECT_TRUE(reg.values.empty());
  SetReserveMemorySetting(3);
  EXPECT_EQ(reg.values[slot], "3");
  SetRegistryStringPort(nullptr);
  EXPECT_EQ(GetReserveMemorySetting(), 12);
}

}  // namespace
