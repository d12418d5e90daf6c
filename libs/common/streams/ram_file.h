/*
 * Declares a seekable file whose whole content is a byte vector, with typed access reduced to
 * plain copies of fixed width. Scalars and arrays alike end in read or write, so the bounds checks
 * and position changes for them sit in those two methods. size_ counts the valid bytes and the
 * length of buffer_ is the capacity; position_ stays at or below size_, and size_ at or below the
 * capacity.
 */
#pragma once
// ram_file: a file held in a growable memory buffer (machine byte order, never reversed).
#include <cstdint>
#include <vector>

#include "libs/common/streams/stream_interfaces.h"

namespace tabrix::common {

class ram_file : public resizeable_stream {
 public:
  // The largest int32_t, so any amount of content fits the 32-bit counts that read and write take.
  static constexpr int64_t kMaxSize = 0x7FFFFFFF;
  // capacity above 2^31 - 1: 118. A fixed (not resizable) file may be written within capacity.
  ram_file(const work_string& name, int64_t capacity, int32_t resizable);

  int32_t read_some(void* buffer, int32_t count) override;
  void read(void* buffer, int32_t count) override;
  void skip(int64_t count) override;
  int32_t more() override { return position_ < size_ ? 1 : 0; }
  // Consumes the line feed without storing it; a CR before it stays.
  int32_t get_line(char* buffer, int32_t size) override;
  char read_char() override { return read_item<char>(); }
  uint8_t read_uchar() override { return read_item<uint8_t>(); }
  int16_t read_short() override { return read_item<int16_t>(); }
  int32_t read_int() override { return read_item<int32_t>(); }
  float read_float() override { return read_item<float>(); }
  double read_double() override { return read_item<double>(); }
  int32_t read_ints(int32_t* v, int32_t n) override { return read_array(v, n); }
  int32_t read_floats(float* v, int32_t n) override { return read_array(v, n); }
  int32_t read_doubles(double* v, int32_t n) override { return read_array(v, n); }

  void seek_to(int64_t position) override;
  void seek(int64_t offset, int origin) override;
  int64_t tell() override { return position_; }
  void grow(int64_t size) override;
  void set_size(int64_t size) override;
  void reserve(int64_t count);

  void write(const void* data, int32_t count) override;
  void write_char(char c) override { write(&c, 1); }
  void write_uchar(uint8_t c) override { write(&c, 1); }
  void write_short(int16_t v) override { write(&v, 2); }
  void write_ushort(uint16_t v) override { write(&v, 2); }
  void write_int(int32_t v) override { write(&v, 4); }
  void write_uint(uint32_t v) override { write(&v, 4); }
  void write_float(float v) override { write(&v, 4); }
  void write_double(double v) override { write(&v, 8); }
  void write_ints(const int32_t* v, int32_t n) override { write_array(v, n); }
  void write_floats(const float* v, int32_t n) override { write_array(v, n); }
  void write_doubles(const double* v, int32_t n) override { write_array(v, n); }
  // The text only: a memory file adds no line end.
  void write_line(const char* text, int32_t length) override { write(text, length); }
  void write_filler(int32_t count) override;

  int64_t size() const { return size_; }
  int64_t capacity() const { return static_cast<int64_t>(buffer_.size()); }
  // Points into the vector's own storage, so a write, grow, set_size or reserve that enlarges the
  // buffer makes the pointer invalid. Only the first size() bytes are content.
  const uint8_t* data() const { return buffer_.data(); }
  const work_string& name() const { return name_; }

 protected:
  // 0 refuses grow and set_size outright (112) and reserve beyond the capacity (111).
  int32_t resizable_;
  int64_t position_ = 0;
  int64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  work_string name_;

 private:
  void require(int64_t count) const;
  // v needs no initial value, because read either fills it completely or throws.
  template <typename T>
  T read_item() {
    T v;
    read(&v, sizeof v);
    return v;
  }
  // A count of 0 or less touches nothing and returns 0; otherwise the result equals count, since a
  // short read throws.
  template <typename T>
  int32_t read_array(T* values, int32_t count) {
    if (count <= 0) return 0;
    read(values, static_cast<int32_t>(count * sizeof(T)));
    return count;
  }
  template <typename T>
  void write_array(const T* values, int32_t count) {
    if (count > 0) write(values, static_cast<int32_t>(count * sizeof(T)));
  }
};

}  // namespace tabrix::common
