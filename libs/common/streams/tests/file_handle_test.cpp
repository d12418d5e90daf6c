/*
 * Exercises file_handle on real files in a scratch folder: opening, sharing, retrying, typed
 * values in two byte orders, resizing, block moves and the pool that parks closed streams. After
 * the path, the constructor takes the create mode, the writable flag, the retry budget in
 * milliseconds, the byte order and a last argument that is 1 for pooled handles. Failures are
 * compared by code through error_code_of, where 0 means nothing was thrown. The pool is shared by
 * the whole process, so a test that counts parked streams or descriptors has to empty it first.
 */
#include "libs/common/streams/file_handle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "libs/common/streams/file_handle_pool.h"
#include "libs/common/streams/tests/stream_test_support.h"

namespace tabrix::common {
namespace {

using namespace testing_support;

work_string ws(const std::string& s) { return work_string(std::string_view(s)); }

// dir has to stay declared before path, because path's initializer calls dir.file and members are
// initialized in declaration order. Each test gets a new fixture, so data.bin does not exist until
// the test makes it.
class FileHandle : public testing::Test {
 protected:
  scratch_folder dir;
  std::string path = dir.file("data.bin");
};

TEST_F(FileHandle, OpenErrorsByCreateMode) {
  EXPECT_EQ(error_code_of([&] { file_handle f(ws(path), 0, 0, 0, 1, 0); }), 104);
  // From here on the file exists, which turns the failure from 104 (mode 0, file missing) into 106
  // (mode 1, file already there).
  write_bytes(path, "x");
  EXPECT_EQ(error_code_of([&] { file_handle f(ws(path), 1, 1, 0, 1, 0); }), 106);
  EXPECT_EQ(error_code_of([&] { file_handle f(ws(dir.file("no/such/x")), 2, 1, 0, 1, 0); }), 105);
  EXPECT_EQ(error_code_of([&] { file_handle f(ws(dir.path()), 0, 0, 0, 1, 0); }), 101);
  EXPECT_EQ(error_code_of([&] { file_handle f(ws(""), 0, 0, 0, 1, 0); }), 117);
}

// All handles belong to one process, so the exclusion has to hold between handles and not just
// between processes.
TEST_F(FileHandle, WriterExcludesOthersReadersShare) {
  write_bytes(path, "abc");
  {
    // The block closes both readers before the writer below opens; with one still open that open
    // would fail with 102 too.
    file_handle r1(ws(path), 0, 0, 0, 1, 0);
    file_handle r2(ws(path), 0, 0, 0, 1, 0);  // readers share
    EXPECT_EQ(error_code_of([&] { file_handle w(ws(path), 0, 1, 0, 1, 0); }), 102);
  }
  file_handle w(ws(path), 0, 1, 0, 1, 0);
  EXPECT_EQ(error_code_of([&] { file_handle r(ws(path), 0, 0, 0, 1, 0); }), 102);
  // A refused create-or-cut open never cuts the file held by the writer.
  EXPECT_EQ(error_code_of([&] { file_handle c(ws(path), 3, 1, 0, 1, 0); }), 102);
  EXPECT_EQ(read_bytes(path), "abc");
}

TEST_F(FileHandle, RetryBudgetWaitsThenGivesUp) {
  write_bytes(path, "abc");
  file_handle w(ws(path), 0, 1, 0, 1, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_code_of([&] { file_handle r(ws(path), 0, 0, 500, 1, 0); }), 102);
  // The floor is 50 ms under the 500 ms budget to tolerate coarse timing. It still proves that the
  // open kept waiting instead of failing at once.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
}

TEST_F(FileHandle, RetrySucceedsOnceTheHolderCloses) {
  write_bytes(path, "abc");
  auto holder = std::make_unique<file_handle>(ws(path), 0, 1, 0, 1, 0);
  // Closes the holder after about 300 ms, well within the 2000 ms budget of the open below, so
  // that open must first be refused and then succeed on a retry.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  file_handle r(ws(path), 0, 0, 2000, 1, 0);
  // The thread uses holder by reference and must be joined before either goes out of scope;
  // destroying a joinable std::thread ends the program.
  release.join();
  EXPECT_EQ(r.read_char(), 'a');
}

TEST_F(FileHandle, ReadOnlyRefusesWritesAndShortReadsAreErrors) {
  write_bytes(path, "abcdef");
  file_handle f(ws(path), 0, 0, 0, 1, 0);
  EXPECT_EQ(error_code_of([&] { f.write_char('x'); }), 107);
  char buf[10];
  EXPECT_EQ(error_code_of([&] { f.read(buf, 10); }), 103);  // only 6 bytes: corruption, not an end
  // Starting again from 0 keeps the next count independent of where the failed read left the
  // position.
  f.seek_to(0);
  EXPECT_EQ(f.read_some(buf, 10), 6);
  EXPECT_EQ(f.more(), 0);
  EXPECT_EQ(error_code_of([&] { f.read_char(); }), 103);
  // At the end of the file get_line gives length 0 and an empty string, where read_char throws
  // 103.
  EXPECT_EQ(f.get_line(buf, 10), 0);
  EXPECT_STREQ(buf, "");
}

TEST_F(FileHandle, WritableHandleAlternatesReadsAndWrites) {
  file_handle f(ws(path), 3, 1, 0, 1, 0);
  f.write_int(7);
  f.write_int(8);
  f.seek_to(0);
  EXPECT_EQ(f.read_int(), 7);
  // read_int left the position at 4, so the 9 lands on bytes 4 to 7, where the 8 was.
  f.write_int(9);  // replaces the 8 after a read
  f.seek_to(0);
  int32_t v[2];
  f.read_ints(v, 2);
  EXPECT_EQ(v[1], 9);
  f.write_line(work_string("line"));
  // The two ints take 8 bytes, so the text line starts at offset 8.
  f.seek_to(8);
  EXPECT_EQ(f.read_line().str(), "line");
}

TEST_F(FileHandle, SecondByteOrderReversesTypedValuesAndArrays) {
  {
    file_handle f(ws(path), 3, 1, 0, 2, 0);
    f.write_int(0x01020304);
    std::vector<int32_t> many(300);
    for (int i = 0; i < 300; ++i) many[i] = i;
    f.write_ints(many.data(), 300);  // three scratch pieces
    f.write_double(1.0);
    f.close();
  }
  const std::string bytes = read_bytes(path);
  // One int, 300 ints and one double: 4 + 1200 + 8 = 1212 bytes. The ASSERT stops the test here,
  // since substr throws when its offset lies beyond the end.
  ASSERT_EQ(bytes.size(), 4u + 1200u + 8u);
  EXPECT_EQ(bytes.substr(0, 4), "\x01\x02\x03\x04");
  // The last array element is 299, or 0x12B, at offset 4 + 4 * 299 = 1200. The explicit length is
  // needed because the literal contains NUL bytes.
  EXPECT_EQ(bytes.substr(4 + 4 * 299, 4), std::string("\x00\x00\x01\x2B", 4));
  EXPECT_EQ(bytes.substr(1204, 8), std::string("\x3F\xF0\x00\x00\x00\x00\x00\x00", 8));
  file_handle r(ws(path), 0, 0, 0, 2, 0);
  EXPECT_EQ(r.read_int(), 0x01020304);
  std::vector<int32_t> back(300);
  r.read_ints(back.data(), 300);
  EXPECT_EQ(back[299], 299);
  EXPECT_EQ(r.read_double(), 1.0);
}

TEST_F(FileHandle, GrowSetSizeAndVerify) {
  file_handle f(ws(path), 3, 1, 0, 1, 0);
  f.write("abcdef", 6);
  // grow(4) asks for less than the 6 bytes present and leaves the position at 6; grow(10) does
  // extend the file and moves to the new end.
  f.grow(4);
  EXPECT_EQ(f.tell(), 6);
  f.grow(10);
  EXPECT_EQ(f.tell(), 10);
  f.set_size(3);
  // read_bytes opens the file separately, so buffered changes have to be flushed before it looks.
  f.flush();
  EXPECT_EQ(read_bytes(path), "abc");
  f.seek_to(0);
  f.verify_bytes("abc", 3);
  f.seek_to(0);
  EXPECT_EQ(error_code_of([&] { f.verify_bytes("abd", 3); }), 108);
  f.seek_to(0);
  f.write_double(std::nan(""));
  f.seek_to(0);
  // A NaN equals nothing, itself included, so the check fails with 108 although the same NaN was
  // just written.
  EXPECT_EQ(error_code_of([&] { f.verify_double(std::nan("")); }), 108);
  f.seek_to(0);
  f.write_int(5);
  f.seek_to(0);
  f.verify_int(5);
}

TEST_F(FileHandle, IbmDoublesInTheFile) {
  file_handle f(ws(path), 3, 1, 0, 1, 0);
  // 118.625 is hex 76.A, or 0.76A times 16 squared. The exponent byte is 64 + 2 = 0x42, and the
  // sign bit makes it 0xC2.
  f.write_ibm_double(-118.625);
  f.seek_to(0);
  EXPECT_EQ(f.read_ibm_double(), -118.625);
  f.close();
  // Stored as one little-endian 64-bit value whose high word is C276A000.
  EXPECT_EQ(read_bytes(path), std::string("\x00\x00\x00\x00\x00\xA0\x76\xC2", 8));
}

TEST_F(FileHandle, MoveBlockHandlesOverlapInBothDirections) {
  std::string content;
  // The letters repeat every 26 bytes and no case moves by a multiple of 26, so data put at the
  // wrong place shows up.
  for (int i = 0; i < 2000; ++i) content.push_back(static_cast<char>('a' + i % 26));
  struct Case {
    int64_t from, to, count;
  } cases[] = {{0, 300, 1500}, {300, 0, 1500}, {0, 1000, 700}, {10, 11, 1989}};
  // The cases are an overlapping move up, an overlapping move down, a move between separate
  // ranges, and a shift by one byte that ends exactly at 11 + 1989 = 2000.
  for (const auto& c : cases) {
    write_bytes(path, content);
    {
      file_handle f(ws(path), 0, 1, 0, 1, 0);
      f.move_block(c.from, c.to, c.count);
      f.close();
    }
    std::string expected = content;
    // The source is taken from the untouched content, so the expected result cannot suffer from
    // the overlap.
    expected.replace(static_cast<size_t>(c.to), static_cast<size_t>(c.count),
                     content.substr(static_cast<size_t>(c.from), static_cast<size_t>(c.count)));
    EXPECT_EQ(read_bytes(path), expected) << c.from << "->" << c.to;
  }
}

TEST_F(FileHandle, MoveBlockReportsAShortSource) {
  write_bytes(path, "0123456789");
  file_handle f(ws(path), 0, 1, 0, 1, 0);
  // Only 5 bytes follow offset 5, so a move of 100 runs out of source and fails as a short read.
  EXPECT_EQ(error_code_of([&] { f.move_block(5, 0, 100); }), 103);
}

TEST_F(FileHandle, PooledStreamIsReusedWithinTheLingerTime) {
  write_bytes(path, "pooled");
  release_all_file_handles();
  {
    file_handle f(ws(path), 0, 1, 0, 1, 1);
    // Leaves the stream away from the start, so that tell() == 0 below proves that reuse rewinds
    // it.
    f.seek_to(3);
  }
  EXPECT_EQ(file_handle_pool_size(), 1);
  {
    file_handle again(ws(path), 0, 0, 0, 1, 1);  // a parked writable stream serves a read
    EXPECT_EQ(again.writable(), 1);
    EXPECT_EQ(again.tell(), 0);
    // A stream in use is out of the pool; it is parked again when this handle closes.
    EXPECT_EQ(file_handle_pool_size(), 0);
  }
  // The parked writer blocks other openers until it is released.
  EXPECT_EQ(error_code_of([&] { file_handle other(ws(path), 0, 1, 0, 1, 0); }), 102);
  release_all_file_handles();
  file_handle other(ws(path), 0, 1, 0, 1, 0);
}

TEST_F(FileHandle, PoolClosesReplacedAndUnusableStreams) {
  write_bytes(path, "x");
  release_all_file_handles();
  // The absolute count includes entries of the directory listing itself, so only differences from
  // this value mean anything.
  const int before = open_descriptors();
  {
    auto a = std::make_unique<file_handle>(ws(path), 0, 0, 0, 1, 1);
    auto b = std::make_unique<file_handle>(ws(path), 0, 0, 0, 1, 1);
    a.reset();
    b.reset();  // replaces a's parked stream, which must be closed
  }
  EXPECT_EQ(open_descriptors(), before + 1);
  {
    file_handle other_mode(ws(path), 2, 0, 0, 1, 0);  // cannot reuse: the parked one is closed
  }
  EXPECT_EQ(file_handle_pool_size(), 1);  // the non-pooled open did not consult the pool
  {
    // A pooled open in another create mode may leave only one stream parked afterwards, hence the
    // unchanged count of before + 1.
    file_handle c(ws(path), 2, 0, 0, 1, 1);
  }
  EXPECT_EQ(open_descriptors(), before + 1);
  release_all_file_handles();
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(FileHandle, PoolSweepsAfterTheLingerTime) {
  write_bytes(path, "x");
  release_all_file_handles();
  { file_handle f(ws(path), 0, 1, 0, 1, 1); }
  EXPECT_EQ(file_handle_pool_size(), 1);
  // Nothing releases the pool here, so the drop to 0 comes from the linger time alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_EQ(file_handle_pool_size(), 0);
}

}  // namespace
}  // namespace tabrix::common
