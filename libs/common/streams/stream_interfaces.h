#pragma once
// The byte-stream interfaces of the libraries. `read` delivers exactly the bytes asked for or
// throws: a short read is corruption, never an end condition. `read_some` is the one read that
// may come back short (0 at the end).
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class writeable_stream;

class readable_stream {
 public:
  virtual ~readable_stream() = default;
  virtual int32_t read_some(void* buffer, int32_t count) = 0;
  virtual void read(void* buffer, int32_t count) = 0;
  virtual void skip(int64_t count);
  virtual int32_t more() = 0;
  virtual work_string read_line();
  // Generic form: keeps the line feed and appends a NUL.
  virtual int32_t get_line(char* buffer, int32_t size);
  virtual int32_t skip_line();
  virtual char read_char();
  virtual uint8_t read_uchar();
  virtual int16_t read_short();
  virtual uint16_t read_ushort();
  virtual int32_t read_int();
  virtual int64_t read_int64();
  virtual uint32_t read_uint();
  virtual float read_float();
  virtual double read_double();
  virtual int32_t read_shorts(int16_t* values, int32_t count);
  virtual int32_t read_ints(int32_t* values, int32_t count);
  virtual int32_t read_floats(float* values, int32_t count);
  virtual int32_t read_doubles(double* values, int32_t count);

  // Exactly `count` bytes to `destination`, in 8000-byte passes.
  void copy_to(writeable_stream& destination, int64_t count);
  // Everything left, with progress messages to the host and the user's abort.
  void copy_all_to(writeable_stream& destination, int32_t chunk);
  // Like the generic get_line without the stop at a line feed.
  int32_t read_text(char* buffer, int32_t size);
  // An unsigned 32-bit offset in units; 0xFFFFFFFF is -1 (no offset).
  int64_t read_offset(int32_t unit);

  // 1: least significant byte first (no reversal); any other value reverses the generic reads.
  int32_t byte_order = 1;

 private:
  template <typename T>
  T read_value();
};

class writeable_stream {
 public:
  virtual ~writeable_stream() = default;
  virtual void write(const void* data, int32_t count) = 0;
  virtual void write_char(char c);
  virtual void write_uchar(uint8_t c);
  virtual void write_short(int16_t v);
  virtual void write_ushort(uint16_t v);
  virtual void write_int(int32_t v);
  virtual void write_int64(int64_t v);
  virtual void write_uint(uint32_t v);
  virtual void write_float(float v);
  virtual void write_double(double v);
  virtual void write_shorts(const int16_t* values, int32_t count);
  virtual void write_ints(const int32_t* values, int32_t count);
  virtual void write_floats(const float* values, int32_t count);
  virtual void write_doubles(const double* values, int32_t count);
  virtual void write_text(const char* text);
  // Generic form: the text, then CR LF.
  virtual void write_line(const char* text, int32_t length);
  virtual void write_filler(int32_t count);
};

class stream_handle : public readable_stream, public writeable_stream {
 public:
  // The inverse of read_offset.
  void write_offset(int64_t offset, int32_t unit);
};

class seekable_stream : public stream_handle {
 public:
  virtual void seek_to(int64_t position) = 0;
  // origin 0 start, 1 current position, 2 end.
  virtual void seek(int64_t offset, int origin) = 0;
  virtual int64_t tell() = 0;
};

class resizeable_stream : public seekable_stream {
 public:
  virtual void grow(int64_t size) = 0;
  virtual void set_size(int64_t size) = 0;
  // 'A' text, 'B' binary, 'U'/'V' UTF-16 LE/BE, 'W'/'Y' UTF-32 LE/BE, 'X' UTF-8 with mark.
  char detect_text_kind(int32_t limit, bool check_mark);

  bool detection_done = false;
  int32_t data_start = 0;
  bool wide_big_endian = false;
  char text_kind = 'B';
};

// Writes a NUL-terminated text to standard error as it stands.
void print_to_stderr(const char* text);

}  // namespace tabrix::common
