#pragma once
// subfile_handle: a window of fixed start and length inside an open file_handle, read and written
// as a file of its own. Several may be open over one parent; the parent remembers which one last
// positioned its stream, so a sub-file re-seeks only when another moved it.
#include <cstdint>

#include "libs/common/streams/file_handle.h"

namespace tabrix::common {

class subfile_handle : public seekable_stream {
 public:
  using bounds_violation = subfile_bounds_violation;

  // writing: the end of the sub-file is then the extent written so far. 107 when writing over a
  // read-only parent.
  subfile_handle(file_handle& parent, int64_t start, int64_t length, int32_t writing);
  ~subfile_handle() override;
  subfile_handle(const subfile_handle&) = delete;
  subfile_handle& operator=(const subfile_handle&) = delete;

  int32_t read_some(void* buffer, int32_t count) override;
  void read(void* buffer, int32_t count) override;
  void skip(int64_t count) override;
  int32_t more() override;
  int32_t get_line(char* buffer, int32_t size) override;
  char read_char() override;
  uint8_t read_uchar() override;
  int16_t read_short() override;
  int32_t read_int() override;
  float read_float() override;
  double read_double() override;
  int32_t read_ints(int32_t* values, int32_t count) override;
  int32_t read_floats(float* values, int32_t count) override;
  int32_t read_doubles(double* values, int32_t count) override;

  void seek_to(int64_t position) override { seek(position, 0); }
  void seek(int64_t offset, int origin) override;
  int64_t tell() override { return position_; }

  void write(const void* data, int32_t count) override;
  void write_char(char c) override;
  void write_uchar(uint8_t c) override;
  void write_short(int16_t v) override;
  void write_ushort(uint16_t v) override;
  void write_int(int32_t v) override;
  void write_uint(uint32_t v) override;
  void write_float(float v) override;
  void write_double(double v) override;
  void write_ints(const int32_t* values, int32_t count) override;
  void write_floats(const float* values, int32_t count) override;
  void write_doubles(const double* values, int32_t count) override;
  // The text only; a sub-file adds no line end.
  void write_line(const char* text, int32_t length) override { write(text, length); }
  void write_filler(int32_t count) override;

  int32_t violated() const { return violated_; }
  int64_t extent() const { return extent_; }

  subfile_handle* next_subfile = nullptr;

 private:
  void require(int64_t bytes);
  void synchronise();
  void advance(int64_t bytes);

  file_handle& parent_;
  int32_t violated_ = 0;
  int32_t writing_;
  int64_t start_, length_;
  int64_t position_ = 0;
  int64_t extent_ = 0;
};

}  // namespace tabrix::common
