/*
 * Moves raw bytes and fixed-size numbers between a dataset class and one file. The constructor
 * points file_ at either a handle opened directly or the stream of a replacement file, and the
 * rest of the code uses file_ without caring which. Typed readers and writers pass through read
 * and write, with order arranging the bytes. With a replacement file, commit must follow the last
 * write.
 */
#include "libs/tabrixio/stats/stat_stream.h"

#include <bit>
#include <cstring>
#include <vector>

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {

stat_stream::stat_stream(const std::string& name, int32_t create_mode, int32_t writable)
    : name_(name), writable_(writable != 0) {
  const common::work_string path{std::string_view(name)};
  if (create_mode == 3 && writable) {
    replacement_ = std::make_unique<common::replacement_file>(path, true);
    file_ = &replacement_->stream();
  } else {
    own_file_ = std::make_unique<common::file_handle>(path, create_mode, writable, 0, 1, 0);
    file_ = own_file_.get();
  }
}

void stat_stream::commit() {
  if (replacement_) replacement_->commit();
}

int64_t stat_stream::size() {
  // A read-only stream measures its length once; a writable one measures again on each call
  // because its own writes can change it.
  if (!writable_ && known_size_ >= 0) return known_size_;
  const int64_t here = file_->tell();
  file_->seek(0, 2);
  const int64_t end = file_->tell();
  // Measuring moves the file position, so it is put back before the caller reads on.
  file_->seek_to(here);
  if (!writable_) known_size_ = end;
  return end;
}

void stat_stream::fail(int32_t code) { raise(code, name_); }

void stat_stream::require(int64_t count) {
  // A length that exactly uses up the remaining bytes passes; a negative one, such as a signed
  // field can hold, does not.
  if (count < 0 || count > remaining()) fail(1500);
}

void stat_stream::read(void* buffer, int64_t count) {
  if (count <= 0) return;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // The handle takes 32-bit counts, so large transfers are split: 3 GiB goes through as three
    // pieces of 1 << 30 bytes.
    const int32_t piece = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
    file_->read(out, piece);
    out += piece;
    count -= piece;
  }
}

int64_t stat_stream::read_some(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // This makes a single call, so a request above 1 << 30 bytes comes back short even when more
  // data follows.
  return file_->read_some(buffer, static_cast<int32_t>(std::min<int64_t>(count, 1 << 30)));
}

void stat_stream::skip(int64_t count) {
  if (count < 0) fail(1500);
  if (count > remaining()) fail(103);
  file_->seek_to(tell() + count);
}

// Reverses the low bytes of v, and serves both reading and writing because reversing twice
// restores the value. With bytes = 2, 0x1234 becomes 0x3412.
uint64_t stat_stream::order(uint64_t v, int bytes) const {
  if (!big_endian_) return v;
  uint64_t r = 0;
  for (int i = 0; i < bytes; ++i) r |= ((v >> (8 * i)) & 0xFF) << (8 * (bytes - 1 - i));
  return r;
}

uint8_t stat_stream::u8() {
  uint8_t v;
  read(&v, 1);
  return v;
}
uint16_t stat_stream::u16() {
  uint16_t v;
  read(&v, 2);
  return static_cast<uint16_t>(order(v, 2));
}
uint32_t stat_stream::u32() {
  uint32_t v;
  read(&v, 4);
  return static_cast<uint32_t>(order(v, 4));
}
uint64_t stat_stream::u64() {
  uint64_t v;
  read(&v, 8);
  return order(v, 8);
}
// The byte order is settled on the integer before its bits are taken as a floating-point value.
float stat_stream::f32() { return std::bit_cast<float>(u32()); }
double stat_stream::f64() { return std::bit_cast<double>(u64()); }

void stat_stream::write(const void* data, int64_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const int32_t piece = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
    file_->write(p, piece);
    p += piece;
    count -= piece;
  }
}

void stat_stream::w16(uint16_t v) {
  const uint16_t o = static_cast<uint16_t>(order(v, 2));
  write(&o, 2);
}
void stat_stream::w32(uint32_t v) {
  const uint32_t o = static_cast<uint32_t>(order(v, 4));
  write(&o, 4);
}
void stat_stream::w64(uint64_t v) {
  const uint64_t o = order(v, 8);
  write(&o, 8);
}
void stat_stream::wf32(float v) { w32(std::bit_cast<uint32_t>(v)); }
void stat_stream::wf64(double v) { w64(std::bit_cast<uint64_t>(v)); }

void stat_stream::write_zeros(int64_t count) {
  static const uint8_t zeros[512] = {};
  while (count > 0) {
    // A count of 1300 is written as 512, 512 and 276 zeros.
    const int64_t n = std::min<int64_t>(count, sizeof zeros);
    write(zeros, n);
    count -= n;
  }
}

}  // namespace tabrix::io
