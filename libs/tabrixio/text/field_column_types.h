#pragma once
// Column types that follow from the compiled field layouts of a record format: what each field's
// text or bytes are read into, and whether a declared column may be written through a field.
#include <cstdint>

#include "libs/tabrixio/framework/value_cell.h"
#include "libs/tabrixio/text/file_options.h"
#include "libs/tabrixio/text/record_program.h"

namespace tabrix::io {

// Parse-format word bits of a column.
inline constexpr uint32_t kParseReading = 0x2000000;
inline constexpr uint32_t kParseStreamed = 0x400000;
inline constexpr uint32_t kParseText = 0x1000000;
inline constexpr uint32_t kParseDate = 0x4000000;
inline constexpr uint32_t kParseInfer = 0x80000000;  // the type (or date form) is guessed from the data

struct field_column {
  value_spec spec;
  uint32_t parse_format = 0;
};

// The column a field is read into. Raises 1920 for binary floats wider than 8 bytes.
field_column column_for_field(const field_layout& field, const text_layout& layout);
// Raises 1926 naming the column when its declared type cannot go through the field.
void check_field_for_column(const field_layout& field, const char* column_name, int32_t column_type);

}  // namespace tabrix::io
