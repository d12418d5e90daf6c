#pragma once
// file_handle: the library's disk file, a resizeable stream over a buffered run-time stream.
// Share modes are open-file-description locks: a writable handle holds the file exclusively
// (a write lock), read-only handles share it (read locks); a handle that meets another
// process's lock waits within its retry budget, then reports a sharing violation (102).
#include <cstdint>
#include <cstdio>

#include "libs/common/streams/stream_errors.h"
#include "libs/common/streams/stream_interfaces.h"

namespace tabrix::common {

class subfile_handle;

class file_handle : public resizeable_stream {
 public:
  using io_failed = file_io_failed;
  using verify_failed = file_verify_failed;

  // create_mode: 0 open existing, 1 create new (fails when it exists), 2 open or create,
  // 3 create or cut to length 0. retry_ms: how long to wait for a file held elsewhere.
  // file_byte_order 1 = least significant byte first; other values reverse the typed values.
  file_handle(const work_string& name, int32_t create_mode, int32_t writable, int32_t retry_ms,
              int32_t file_byte_order, int32_t pooled);
  // Adopts an open stream that the handle never closes.
  file_handle(FILE* stream, int32_t writable);
  ~file_handle() override;
  file_handle(const file_handle&) = delete;
  file_handle& operator=(const file_handle&) = delete;

  const work_string& name() const { return name_; }
  int32_t writable() const { return writable_; }
  void flush();
  // Flushes the data to the device (fsync).
  void sync();
  // Closes (or parks, when pooled) the stream now and reports a failure; the destructor does
  // the same silently for a handle still open.
  void close();

  int32_t read_some(void* buffer, int32_t count) override;
  void read(void* buffer, int32_t count) override;
  void skip(int64_t count) override;
  int32_t more() override;
  work_string read_line() override { return readable_stream::read_line(); }
  // Keeps the line feed and appends a NUL.
  int32_t get_line(char* buffer, int32_t size) override;
  char read_char() override;
  uint8_t read_uchar() override;
  int16_t read_short() override;
  int32_t read_int() override;
  float read_float() override;
  double read_double() override;
  int32_t read_shorts(int16_t* values, int32_t count) override;
  int32_t read_ints(int32_t* values, int32_t count) override;
  int32_t read_floats(float* values, int32_t count) override;
  int32_t read_doubles(double* values, int32_t count) override;

  void seek_to(int64_t position) override;
  void seek(int64_t offset, int origin) override;
  int64_t tell() override;
  void grow(int64_t size) override;
  void set_size(int64_t size) override;

  void write(const void* data, int32_t count) override;
  void write_char(char c) override;
  void write_uchar(uint8_t c) override;
  void write_short(int16_t v) override;
  void write_ushort(uint16_t v) override;
  void write_int(int32_t v) override;
  void write_uint(uint32_t v) override;
  void write_float(float v) override;
  void write_double(double v) override;
  void write_shorts(const int16_t* values, int32_t count) override;
  void write_ints(const int32_t* values, int32_t count) override;
  void write_floats(const float* values, int32_t count) override;
  void write_doubles(const double* values, int32_t count) override;
  void write_line(const char* text, int32_t length) override;
  void write_line(const work_string& text) { write_line(text.data(), static_cast<int32_t>(text.length())); }

  void verify_bytes(const void* expected, int32_t count);
  void verify_int(int32_t expected);
  void verify_ints(const int32_t* expected, int32_t count);
  void verify_double(double expected);
  void verify_offset(int64_t expected, int32_t unit);
  double read_ibm_double();
  void write_ibm_double(double value);
  // Copies count bytes from `from` to `to` inside the file; overlapping ranges are safe.
  void move_block(int64_t from, int64_t to, int64_t count);
  void write_zeros(int64_t count);

  // Sub-file bookkeeping.
  void add_subfile(subfile_handle* s);
  void remove_subfile(subfile_handle* s);
  subfile_handle* current_subfile = nullptr;
  int32_t subfile_count() const { return subfile_count_; }

 private:
  void open_stream(int32_t retry_ms);
  void set_direction(int32_t direction);
  template <typename T>
  T read_item();
  template <typename T>
  void write_item(T v);
  template <typename T>
  int32_t read_array(T* values, int32_t count);
  template <typename T>
  void write_array(const T* values, int32_t count);
  bool release_stream();

  work_string name_;
  FILE* stream_ = nullptr;
  int32_t create_mode_ = 0;
  int32_t writable_ = 0;
  int32_t direction_ = 0;
  int32_t file_byte_order_ = 1;
  uint8_t scratch_[512] = {};
  subfile_handle* subfiles_ = nullptr;
  int32_t subfile_count_ = 0;
  int32_t borrowed_ = 0;
  int32_t open_ = 0;
  int32_t pooled_ = 0;
};

}  // namespace tabrix::common
