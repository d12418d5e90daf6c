#pragma once
// One value of the current row: its storage type, the bytes of that type and the value state
// (0 present, 1 missing, further codes from the converters).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/common/values/ds_var_type.h"

namespace tabrix::io {

using value_spec = common::ds_var_type;

// Bytes of a storage type: -1 and -2 mean a size chosen from the width.
int32_t storage_type_size(int32_t type);
// 0 none, 1 text, 2 number, 3 date and time, 4 binary, 5 table cell.
int32_t storage_type_class(int32_t type);

class ds_cell {
 public:
  ds_cell() = default;

  void set_type(int32_t type, int32_t width, int32_t decimals, const char* format);
  const value_spec& spec() const { return spec_; }
  value_spec& source_spec() { return source_spec_; }
  uint8_t* data() { return data_.data(); }
  const uint8_t* data() const { return data_.data(); }
  int32_t state() const { return state_; }
  void set_state(int32_t s) { state_ = s; }

  // Stores text in a text cell, growing its width when the text is longer.
  void set_text(std::string_view text);
  // Stores a number or a day number (dates) in the cell's type; NaN stores the missing value.
  void set_number(double value);
  void set_missing() { state_ = 1; }

  // The value as text: texts as stored, numbers in shortest round-trip form, dates as
  // YYYY-MM-DD (with hh:mm:ss when the day has a time). Missing gives false.
  bool format_text(std::string& out) const;

  // Reads a text field into the cell (the state becomes 0 first); returns the characters used, or
  // -1 when the text does not convert. Option bit 0x100000 reads a decimal comma. Dates use the
  // cell's decimals as a 1-based index into `date_formats`, else the free-form date reader.
  int32_t parse_text(std::string_view text, uint32_t options, const std::vector<std::string>& date_formats);
  // Reads a binary field; byte_order 1 is least significant byte first. False when the field does
  // not fit the cell's type without loss.
  bool take_bytes(const uint8_t* bytes, int32_t length, int32_t byte_order);
  // Writes the cell into a binary field of `length` bytes; false when it does not fit.
  bool give_bytes(uint8_t* out, int32_t length, int32_t byte_order) const;
  // The value as a field of at least `width` characters, right-aligned; a missing value gives
  // blanks. Numbers with decimals above 0 are written fixed-point.
  std::string format_field(int32_t width) const;

  // The serialised cell attributes of the last value written.
  void take_attributes(const value_spec& caller);
  const std::vector<uint8_t>& attribute_block() const { return attribute_block_; }

 private:
  value_spec spec_;
  value_spec source_spec_;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> attribute_block_;
  int32_t state_ = 1;
};

}  // namespace tabrix::io
