/*
 * Checks the shared text type: copy on write, comparison, output into caller buffers, growth
 * through put_run and the formatting helpers. One test compares the allocator's counters with
 * their starting values to show when blocks are shared, split and given back.
 */
#include "libs/common/workstring/work_string.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/common/errors/counted_alloc.h"
#include "libs/common/errors/db_exception.h"

namespace tabrix::common {
namespace {

TEST(WorkStringTest, EmptyStringHasCountOneAndNul) {
  work_string s;
  EXPECT_EQ(s.count(), 1);
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.c_str()[0], '\0');
  // The cast is needed because a bare nullptr would also fit the constructor that takes a Block
  // pointer.
  work_string n(static_cast<const char*>(nullptr));
  EXPECT_EQ(n.length(), 0u);
}

TEST(WorkStringTest, CopySharesAndWriteUnshares) {
  work_string a("abc");
  work_string b = a;
  EXPECT_EQ(a.ref_count(), 2);
  b.mutable_data()[0] = 'x';
  EXPECT_EQ(a.str(), "abc");
  EXPECT_EQ(b.str(), "xbc");
  EXPECT_EQ(a.ref_count(), 1);
}

TEST(WorkStringTest, CompareIsBytewiseThenShorterFirst) {
  work_string a("ab"), b("abc"), c("b");
  EXPECT_LT(a.compare(b), 0);
  EXPECT_GT(c.compare(a), 0);
  EXPECT_EQ(a.compare(work_string("ab")), 0);
  // 0xE9 is 233 as an unsigned byte, above 'z' (122); as a signed char it would be -23 and sort
  // first.
  work_string hi("\xE9");
  EXPECT_GT(hi.compare(work_string("z")), 0);  // unsigned bytes
  EXPECT_TRUE(a.equals(work_string("ab")));
  EXPECT_FALSE(a.equals(b));
}

TEST(WorkStringTest, CopyOutWithExactCapacityWritesNoTerminator) {
  work_string s("hello");
  char buf[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  int32_t len = -1;
  s.copy_out(buf, 5, &len);
  EXPECT_EQ(len, 5);
  // The sixth byte still holds the filler, so nothing was written past the given capacity.
  EXPECT_EQ(std::string(buf, 6), "hello#");
  s.copy_out(buf, 8, nullptr);
  EXPECT_STREQ(buf, "hello");
}

TEST(WorkStringTest, GrowingBufferFitsLongRuns) {
  work_string s;
  int32_t len = 0;
  std::string big(250, 'q');
  s.put_char(len, 'a');
  // The capacity is 100 after the first put and 251 characters are needed, so it doubles to 200
  // and then 400.
  s.put_run(len, big.data(), big.size());
  s.resize(static_cast<size_t>(len));
  EXPECT_EQ(s.str(), "a" + big);
}

TEST(WorkStringTest, ConcatSurroundAndFormats) {
  work_string a("x"), b("y");
  EXPECT_EQ(work_string_concat(a, b).str(), "xy");
  EXPECT_EQ(work_string_concat_cs("pre ", b).str(), "pre y");
  EXPECT_EQ(work_string_concat_sc(a, nullptr).str(), "x");
  EXPECT_EQ(a.surround("<\"", 2, "\">", 2).str(), "<\"x\">");
  EXPECT_EQ(work_string_format_int(-12).str(), "-12");
  EXPECT_EQ(work_string_format_real(0.1, 17).str(), "0.10000000000000001");
  EXPECT_EQ(work_string_format_real(1e300, 17).str(), "1.0000000000000001e+300");
}

TEST(WorkStringAlloc, TextsAreCountedAndFailuresThrow1929) {
  const int32_t blocks = db_alloc_blocks(), bytes = db_alloc_bytes();
  {
    work_string a("hello");
    EXPECT_EQ(db_alloc_blocks(), blocks + 2);  // block and characters
    work_string b = a;
    EXPECT_EQ(db_alloc_blocks(), blocks + 2);  // shared
    // Resizing unshares first, which adds a block and its characters; the write below then finds b
    // unshared.
    b.resize(300);
    b.mutable_data()[0] = 'H';
    EXPECT_EQ(db_alloc_blocks(), blocks + 4);
  }
  EXPECT_EQ(db_alloc_blocks(), blocks);
  EXPECT_EQ(db_alloc_bytes(), bytes);
  try {
    work_string::create(size_t{0x50000000});
    FAIL() << "no exception";
  } catch (const db_exception& e) {
    EXPECT_EQ(e.code(), 1929);
    EXPECT_EQ(e.argument(), "working array");
  }
  // The block is obtained before its characters, so this checks that it was given back when they
  // failed.
  EXPECT_EQ(db_alloc_blocks(), blocks);
}

}  // namespace
}  // namespace tabrix::common
