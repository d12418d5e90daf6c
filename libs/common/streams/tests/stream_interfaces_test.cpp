// The generic stream algorithms, over a minimal stream that supplies only the primitives.
#include "libs/common/streams/stream_interfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common {
namespace {

// Implements just the primitives, so the calls in the tests run the base class's own algorithms.
// Reads come from data_ and writes go to written, and the two never meet: to read back what was
// written, build a second stream from written.
class bytes_stream : public resizeable_stream {
 public:
  explicit bytes_stream(std::string data) : data_(std::move(data)) {}
  int32_t read_some(void* buffer, int32_t count) override {
    ++reads;
    // Needs pos_ to be at most the size, since the subtraction is unsigned.
    const size_t n = std::min(static_cast<size_t>(count), data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  void read(void* buffer, int32_t count) override {
    // Checked before anything is copied, so a refused read leaves the position alone.
    if (pos_ + static_cast<size_t>(count) > data_.size()) throw db_exception(103, "bytes");
    read_some(buffer, count);
  }
  int32_t more() override { return pos_ < data_.size(); }
  void write(const void* data, int32_t count) override { written.append(static_cast<const char*>(data), count); }
  void seek_to(int64_t p) override { pos_ = static_cast<size_t>(p); }
  void seek(int64_t o, int) override { pos_ = static_cast<size_t>(o); }
  int64_t tell() override { return static_cast<int64_t>(pos_); }
  void grow(int64_t) override {}
  void set_size(int64_t) override {}

  std::string written;
  int reads = 0;

 private:
  std::string data_;
  size_t pos_ = 0;
};

TEST(GenericStream, ReadLineHandlesLongLinesAndLineEnds) {
  const std::string long_line(1000, 'q');
  // Covers LF, CR LF and a doubled CR before LF, all of which vanish from the result, then a last
  // line without a line end. Reading on after that gives an empty string, not an error.
  bytes_stream s(long_line + "\nabc\r\nabc\r\r\nlast");
  EXPECT_EQ(s.read_line().str(), long_line);
  EXPECT_EQ(s.read_line().str(), "abc");
  EXPECT_EQ(s.read_line().str(), "abc");
  EXPECT_EQ(s.read_line().str(), "last");
  EXPECT_EQ(s.read_line().str(), "");
}

TEST(GenericStream, GetLineSizesAndSkipLine) {
  bytes_stream s("ab\ncd");
  char buf[8] = "zzzzzzz";
  EXPECT_EQ(s.get_line(buf, 0), 0);
  EXPECT_EQ(buf[0], 'z');
  // Size 1 has room for the NUL only and consumes nothing: the next call still gets the whole
  // first line.
  EXPECT_EQ(s.get_line(buf, 1), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(s.get_line(buf, 8), 3);
  EXPECT_STREQ(buf, "ab\n");
  bytes_stream long_line(std::string(450, 'x') + "\nnext");
  // The count includes the line end: 450 + 1.
  EXPECT_EQ(long_line.skip_line(), 451);
  EXPECT_EQ(long_line.read_line().str(), "next");
}

TEST(GenericStream, TypedValuesAndByteOrder) {
  bytes_stream w("");
  w.byte_order = 2;  // writes never reverse
  w.write_int(1);
  EXPECT_EQ(w.written, std::string("\x01\x00\x00\x00", 4));
  w.write_filler(0);
  w.write_filler(-5);
  EXPECT_EQ(w.written.size(), 4u);
  w.write_filler(2);
  EXPECT_EQ(w.written.substr(4), "XX");
  w.write_text("hi");
  EXPECT_EQ(w.written.substr(6), "hi\r\n");

  bytes_stream r(std::string("\x00\x00\x00\x01\x12\x34", 6));
  r.byte_order = 2;
  // The bytes 00 00 00 01 are reversed on reading and give 1, although the same byte_order left
  // the write above alone.
  EXPECT_EQ(r.read_int(), 1);
  EXPECT_EQ(r.read_short(), 0x1234);
  EXPECT_THROW(r.read_char(), db_exception);
}

TEST(GenericStream, Offsets) {
  bytes_stream w("");
  w.write_offset(-1, 16);
  w.write_offset(160, 16);
  bytes_stream r(w.written);
  // -1 survives the round trip although it is no multiple of 16, the value passed with each
  // offset.
  EXPECT_EQ(r.read_offset(16), -1);
  EXPECT_EQ(r.read_offset(16), 160);
}

TEST(GenericStream, CopyAllReadsInChunksUntilShort) {
  bytes_stream src("0123456789");
  bytes_stream dst("");
  src.copy_all_to(dst, 4);
  // Ten bytes in chunks of 4 are read as 4, 4 and 2; the short third read ends the copy without a
  // fourth.
  EXPECT_EQ(src.reads, 3);
  EXPECT_EQ(dst.written, "0123456789");
  bytes_stream src2("abcdefgh");
  bytes_stream dst2("");
  src2.copy_to(dst2, 5);
  EXPECT_EQ(dst2.written, "abcde");
  EXPECT_THROW(src2.copy_to(dst2, 5), db_exception);  // only 3 left: a short read is an error
}

TEST(TextKind, DetectsMarksTextAndBinary) {
  // start is the length of the byte order mark, or 0 without one. FF FE 00 00 also begins with the
  // two-byte mark FF FE, so the longer mark has to win for 'W' to come out. The literal "ab\x00"
  // "cd" is split because a hex escape would otherwise swallow the c and d.
  const struct {
    std::string bytes;
    char kind;
    int32_t start;
  } cases[] = {
      {"\xEF\xBB\xBFhello", 'X', 3},
      {std::string("\xFF\xFE\x00\x00xy", 6), 'W', 4},
      {std::string("\xFF\xFEh\x00i\x00", 6), 'U', 2},
      {std::string("\xFE\xFF\x00h\x00i", 6), 'V', 2},
      {std::string("\x00\x00\xFE\xFF\x00", 5), 'Y', 4},
      {"plain text\r\n\x1A", 'A', 0},
      {std::string("ab\x00" "cd", 5), 'B', 0},
      {std::string("abcd\x00", 5), 'A', 0},  // a control byte as the very last byte is tolerated
      {"", 'A', 0},
      {std::string("\xFF\xFE\x00\x00", 4), 'B', 0},  // too short for the mark test
  };
  for (const auto& c : cases) {
    bytes_stream s(c.bytes);
    EXPECT_EQ(s.detect_text_kind(1000, true), c.kind) << c.bytes.size();
    EXPECT_EQ(s.data_start, c.start);
  }
  // The NUL sits at offset 1500, past the limit of 1000, so it does not make the data binary.
  bytes_stream late(std::string(1500, 'a') + std::string(1, '\0') + "b");
  EXPECT_EQ(late.detect_text_kind(1000, true), 'A');  // beyond the limit
}

}  // namespace
}  // namespace tabrix::common
