#pragma once
// Small helpers over the file specifications: line and value reading, the NA-aware number
// parser, big-endian writers and the byte-order conversion of records written on a machine of
// the other byte order.
#include <cstdint>
#include <cstring>

#include "core/objects/io_specification.h"

// Each open, scan, print and line helper does nothing and returns false (0) while an error is pending.
bool io_open_update(FileSpecification& spec, const vstring& name, bool create, bool binary, bool overwrite);
bool io_open_read(FileSpecification& spec, const vstring& name, bool binary);
bool io_close_and_remove(FileSpecification& spec);
// Reads one line (ending in LF, or LF CR) into target. With eofIsError, meeting the end with
// nothing read is error 49.
bool io_read_line(vstring& target, FileSpecification& spec, bool eofIsError);
bool io_write_line(const vstring& text, FileSpecification& spec);

// Formatted values: a scan followed by the read check, a print preceded by BeforeWrite.
bool io_scan_char(FileSpecification& spec, char& out);
bool io_scan_short(FileSpecification& spec, int16_t& out);
bool io_scan_long(FileSpecification& spec, long& out);
bool io_scan_float(FileSpecification& spec, float& out);
// Reads characters until a comma has been read; last receives the last character read.
bool io_skip_to_comma(FileSpecification& spec, char& last);
bool io_print_text(FileSpecification& spec, const char* text);
bool io_print_char(FileSpecification& spec, char c);
bool io_print_short(FileSpecification& spec, int16_t v);
bool io_print_long(FileSpecification& spec, long v);
bool io_print_float(FileSpecification& spec, float v);

// A number, or the letters NA (any case) anywhere in a text that is not one: the NA value.
bool parse_number_or_na(const char* text, double& out);

// Always write the value's bytes reversed (the big-endian writers of the Macintosh form).
void write_be_int16(IOSpecification& spec, int16_t value);
void write_be_int32(IOSpecification& spec, int32_t value);
void write_be_float(IOSpecification& spec, float value);

// Reverses in place the bytes of count elements of width bytes (nothing while an error is pending).
void swap_bytes(int width, void* data, int64_t count);

// Cursors over packed records: put_packed stores v at p, get_packed reads the next value
// (its bytes reversed when swap, for a record of the other byte order); both move p past it.
template <typename T>
void put_packed(uint8_t*& p, T v) {
  std::memcpy(p, &v, sizeof v);
  p += sizeof v;
}
template <typename T>
T get_packed(const uint8_t*& p, bool swap) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  if (swap) swap_bytes(sizeof v, &v, 1);
  return v;
}
void swap_bytes_if(int width, bool differs, void* data, int64_t count);
// The other platform's time epoch: reversed 4-byte times get this added, modulo 2^32.
inline constexpr uint32_t kForeignEpochOffset = 2082826800u;
void swap_time_fields(bool differs, uint32_t* data, int64_t count);
