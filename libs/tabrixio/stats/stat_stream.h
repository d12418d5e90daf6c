#pragma once
// The file of a statistics-package dataset: raw bytes in the file's own byte order, with every
// count that comes out of the file checked against the bytes that remain, so a malformed file
// ends in an error (1500) rather than a huge allocation or a read past the end (103).
#include <cstdint>
#include <memory>
#include <string>

#include "libs/common/files/atomic_replace.h"
#include "libs/common/streams/file_handle.h"

namespace tabrix::io {

class stat_stream {
 public:
  // create_mode: 0 open existing, 1 create new, 2 open or create, 3 create or truncate. Mode 3
  // writes a temporary sibling that commit() renames over the file, so a failed write keeps the
  // old one.
  stat_stream(const std::string& name, int32_t create_mode, int32_t writable);
  // Puts the new content in place (create mode 3); nothing otherwise.
  void commit();

  const std::string& name() const { return name_; }
  bool writable() const { return writable_; }
  // Numbers in the file are most significant byte first.
  void set_big_endian(bool big) { big_endian_ = big; }
  bool big_endian() const { return big_endian_; }

  int64_t size();
  int64_t tell() { return file_->tell(); }
  void seek(int64_t position) { file_->seek_to(position); }
  void seek_end() { file_->seek(0, 2); }
  int64_t remaining() { return size() - tell(); }
  bool at_end() { return file_->more() == 0; }
  void truncate(int64_t length) { file_->set_size(length); }

  // Throws 1500 when a length read from the file reaches past its end.
  void require(int64_t count);
  void read(void* buffer, int64_t count);
  // Reads up to `count` bytes; returns how many there were.
  int64_t read_some(void* buffer, int64_t count);
  void skip(int64_t count);
  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  uint64_t u64();
  int8_t i8() { return static_cast<int8_t>(u8()); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int64_t i64() { return static_cast<int64_t>(u64()); }
  float f32();
  double f64();

  void write(const void* data, int64_t count);
  void w8(uint8_t v) { write(&v, 1); }
  void w16(uint16_t v);
  void w32(uint32_t v);
  void w64(uint64_t v);
  void wf32(float v);
  void wf64(double v);
  void write_zeros(int64_t count);
  void flush() { file_->flush(); }

  [[noreturn]] void fail(int32_t code);  // raises code with the file name

 private:
  uint64_t order(uint64_t v, int bytes) const;

  std::string name_;
  bool writable_;
  bool big_endian_ = false;
  int64_t known_size_ = -1;  // read-only files keep their size
  std::unique_ptr<common::replacement_file> replacement_;
  std::unique_ptr<common::file_handle> own_file_;
  common::file_handle* file_ = nullptr;
};

}  // namespace tabrix::io
