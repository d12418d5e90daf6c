/*
 * Checks unbuffered_file's text reading, positions, block-wise writing, replacement and locking on
 * small real files. Readers are opened with create mode 0, and mode 3 with the writable flag gives
 * a replacement that appears on close.
 */
#include "libs/common/files/unbuffered_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

work_string ws(const std::string& s) { return work_string(std::string_view(s)); }

class UnbufferedFile : public testing::Test {
 protected:
  scratch_folder dir;
  std::string path = dir.file("u.txt");
};

TEST_F(UnbufferedFile, Utf8MarkIsSkippedAndPositionsCountAfterIt) {
  write_bytes(path, "\xEF\xBB\xBFhello");
  unbuffered_file f(ws(path), 0, 0, 0, 0);
  EXPECT_EQ(f.text_kind, 'X');
  EXPECT_EQ(f.read_char(), 'h');
  f.seek_to(0);
  // Position 0 means the first byte after the three-byte mark, but tell() counts the mark.
  EXPECT_EQ(f.tell(), 3);
  EXPECT_EQ(f.read_line().str(), "hello");
}

TEST_F(UnbufferedFile, LinesWithEveryLineEnd) {
  write_bytes(path, "a\rb\nc");
  unbuffered_file f(ws(path), 0, 0, 0, 0);
  char buf[10];
  // The CR is followed by b, not LF, so it ends the line alone.
  EXPECT_EQ(f.get_line(buf, 10), 2);
  EXPECT_EQ(std::string(buf, 2), "a\r");
  EXPECT_EQ(f.get_line(buf, 10), 2);
  EXPECT_EQ(f.get_line(buf, 10), 1);
  unbuffered_file g(ws(path), 0, 0, 0, 0);
  EXPECT_EQ(g.get_line(buf, 1), 1);  // a; the CR waits for the next call
  EXPECT_EQ(g.get_line(buf, 1), 1);
  EXPECT_EQ(buf[0], '\r');
}

TEST_F(UnbufferedFile, LongLinesAcrossBlocksAndTheEnd) {
  const std::string long_line(10000, 'x');
  write_bytes(path, long_line + "\r\nend");
  unbuffered_file f(ws(path), 0, 0, 0, 4096);
  EXPECT_EQ(f.buffer_size() % 4096, 0);
  EXPECT_EQ(f.read_line().str(), long_line);
  EXPECT_EQ(f.skip_line(), 3);
  EXPECT_EQ(f.more(), 0);
  char c;
  EXPECT_EQ(error_code_of([&] { f.read(&c, 1); }), 103);
  // The failed read copied nothing, so the position is still the end, 10005, and three back is the
  // e of end.
  f.seek(-3, 1);
  EXPECT_EQ(f.read_line().str(), "end");
  EXPECT_EQ(error_code_of([&] { f.seek(-100000, 1); }), 110);
}

TEST_F(UnbufferedFile, WriterLeavesExactlyTheBytesWritten) {
  std::string data(5000, 'w');
  {
    unbuffered_file w(ws(path), 3, 1, 0, 4096);
    // With a 4096-byte buffer one full block goes out here and the other 904 bytes on close().
    w.write(data.data(), 5000);
    w.close();
  }
  EXPECT_EQ(read_bytes(path), data);
  {
    unbuffered_file w(ws(path), 3, 1, 0, 0);
    w.write("ab", 2);
    // ab is still in the buffer and must be dropped with the file's content, or it would precede
    // cd.
    w.set_size(0);
    w.write("cd", 2);
  }
  EXPECT_EQ(read_bytes(path), "cd");
}

TEST_F(UnbufferedFile, InterruptedReplacementKeepsTheOldFile) {
  write_bytes(path, "previous download");
  try {
    unbuffered_file w(ws(path), 3, 1, 0, 0);
    w.write("partial", 7);
    // Unwinding destroys the writer without a commit.
    throw std::runtime_error("connection lost");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(read_bytes(path), "previous download");
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(UnbufferedFile, OpenErrorsAndSharing) {
  EXPECT_EQ(error_code_of([&] { unbuffered_file f(ws(path), 0, 0, 0, 0); }), 104);
  write_bytes(path, "x");
  unbuffered_file w(ws(path), 2, 1, 0, 0);
  // The writer's lock is still held, and a retry time of 0 allows a single attempt.
  EXPECT_EQ(error_code_of([&] { unbuffered_file r(ws(path), 0, 0, 0, 0); }), 102);
}

}  // namespace
}  // namespace tabrix::common
