/*
 * Tests two streams that work without opening a file of their own: ram_file, which keeps its bytes
 * in a fixed or growing buffer, and subfile_handle, a window on part of a parent file_handle.
 * Positions in a window count from its own start, while the bytes go through the parent. The
 * parent keeps a count of its windows and a pointer to the current one, and both change when a
 * window is destroyed, so the parent has to outlive its windows.
 */
#include <gtest/gtest.h>

#include "libs/common/messages/error_message.h"
#include "libs/common/streams/file_handle.h"
#include "libs/common/streams/ram_file.h"
#include "libs/common/streams/subfile_handle.h"
#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

work_string ws(const std::string& s) { return work_string(std::string_view(s)); }

TEST(RamFile, GrowsFromZeroCapacityAndReadsBack) {
  ram_file f(work_string("mem"), 0, 1);
  f.write("hello", 5);
  EXPECT_GE(f.capacity(), 5);
  EXPECT_EQ(f.capacity(), 8);  // 1, 2, 4, 8
  f.seek_to(0);
  char buf[5];
  f.read(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_EQ(error_code_of([&] { f.read(buf, 1); }), 103);
}

TEST(RamFile, FixedCapacityRefusesGrowth) {
  ram_file f(work_string("mem"), 8, 0);
  f.write("12345678", 8);
  // Caught by hand instead of through error_code_of because the message is checked as well. It
  // names the file 'internal RAM file', not the "mem" given to the constructor.
  try {
    f.write("9", 1);
    FAIL();
  } catch (const db_exception& e) {
    EXPECT_EQ(e.code(), 111);
    EXPECT_EQ(error_message(e).str(), "bounds violation in file 'internal RAM file'");
  }
  EXPECT_EQ(f.size(), 8);
  // With growth off grow is refused with 112 even for 4, which is below the capacity of 8.
  EXPECT_EQ(error_code_of([&] { f.grow(4); }), 112);
  // 0x80000000 is one more than the largest int32_t, and is refused although growth is on.
  EXPECT_EQ(error_code_of([&] { ram_file big(work_string("x"), 0x80000000LL, 1); }), 118);
}

TEST(RamFile, LinesSeeksAndSizes) {
  ram_file f(work_string("mem"), 16, 1);
  f.write("ab\ncd", 5);
  f.seek_to(0);
  char buf[8];
  // The line end is dropped and not counted here, whereas the generic get_line keeps it and would
  // return 3.
  EXPECT_EQ(f.get_line(buf, 8), 2);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(f.get_line(buf, 8), 2);
  EXPECT_STREQ(buf, "cd");
  f.seek_to(0);
  EXPECT_EQ(f.read_line().str(), "ab");
  EXPECT_EQ(f.read_line().str(), "cd");
  EXPECT_EQ(error_code_of([&] { f.seek(-1, 0); }), 110);
  f.seek(0, 2);
  EXPECT_EQ(f.tell(), 5);
  f.write_text("xy");  // no line end in a memory file
  EXPECT_EQ(f.size(), 7);
  f.grow(20);
  // After grow(20) this brings the size down to 10, so in a memory file grow also shrinks.
  f.grow(10);
  EXPECT_EQ(f.size(), 10);
  EXPECT_EQ(f.tell(), 10);
  f.set_size(100);  // beyond the capacity: the buffer follows
  EXPECT_GE(f.capacity(), 100);
}

class SubFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes(200, '\0');
    // Each byte holds its own offset, so a value read tells where in the file it came from.
    for (int i = 0; i < 200; ++i) bytes[i] = static_cast<char>(i);
    write_bytes(path, bytes);
  }
  scratch_folder dir;
  std::string path = dir.file("records.bin");
};

TEST_F(SubFile, WindowBoundsAndEnd) {
  file_handle parent(ws(path), 0, 1, 0, 1, 0);
  subfile_handle s(parent, 100, 16, 0);
  uint8_t buf[17];
  s.read(buf, 16);
  EXPECT_EQ(buf[0], 100);
  EXPECT_EQ(buf[15], 115);
  // The file goes on to offset 199, but the window stops at 115; its own bound raises the error.
  EXPECT_EQ(error_code_of([&] { s.read(buf, 1); }), 111);
  EXPECT_EQ(s.violated(), 1);
  s.seek(0, 2);
  EXPECT_EQ(s.tell(), 16);
  // Position 16, the end itself, is allowed; 17 is the first one refused.
  EXPECT_EQ(error_code_of([&] { s.seek(17, 0); }), 111);
  EXPECT_EQ(parent.subfile_count(), 1);
}

TEST_F(SubFile, WritingWindowEndsAtItsExtent) {
  file_handle parent(ws(path), 0, 1, 0, 1, 0);
  {
    subfile_handle w(parent, 50, 16, 1);
    w.write_int(0x41424344);
    // The end of a writing window is what has been written, 4 bytes, and not its full 16.
    w.seek(0, 2);
    EXPECT_EQ(w.tell(), 4);
    w.seek_to(0);
    int reads = 0;
    while (w.more()) {
      w.read_char();
      ++reads;
    }
    EXPECT_EQ(reads, 4);
  }
  EXPECT_EQ(parent.subfile_count(), 0);
  EXPECT_EQ(parent.current_subfile, nullptr);
  // Offset 0 of the window was offset 50 of the parent.
  parent.seek_to(50);
  EXPECT_EQ(parent.read_int(), 0x41424344);
}

TEST_F(SubFile, TwoWindowsReadAlternately) {
  file_handle parent(ws(path), 0, 0, 0, 1, 0);
  subfile_handle a(parent, 10, 20, 0);
  subfile_handle b(parent, 150, 20, 0);
  std::vector<int> got;
  // Both windows share the parent's single stream, so every switch has to put the position back to
  // where that window left off.
  for (int i = 0; i < 3; ++i) {
    got.push_back(a.read_uchar());
    got.push_back(b.read_uchar());
  }
  EXPECT_EQ(got, (std::vector<int>{10, 150, 11, 151, 12, 152}));
  // A writing window needs a writable parent; this one was opened for reading.
  EXPECT_EQ(error_code_of([&] { subfile_handle w(parent, 0, 4, 1); }), 107);
}

}  // namespace
}  // namespace tabrix::common
