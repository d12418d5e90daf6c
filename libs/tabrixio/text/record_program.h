#pragma once
// The record format language and its compiler: a format such as "(A8,X1,F12.2/I4)" becomes a
// byte-code record program (run by record_interpreter) plus one layout per data field, the
// record's extent in characters and the number of lines it spans.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixio/text/file_options.h"

namespace tabrix::io {

// Instructions of a record program; each opcode byte is followed by its operands (byte, signed
// byte, word = 2 bytes low first, text = bytes and a NUL).
enum record_opcode : uint8_t {
  op_select_line = 1,       // byte line
  op_advance_lines = 2,     // signed byte delta
  op_line_start = 3,
  op_goto_column = 4,       // word column
  op_move = 5,              // signed word delta
  op_scan_to_nul = 6,       // word width
  op_line_end = 7,
  op_skip_past_char = 8,    // byte c
  op_skip_past_text = 9,    // text
  op_delimited_field = 10,  // word width
  op_double_delimited_field = 11,
  op_white_field = 12,
  op_skip_delimiter = 13,
  op_skip_double_delimiter = 14,
  op_skip_white = 15,
  op_expect_char = 16,      // byte c
  op_expect_text = 17,      // text
  op_put_char = 18,         // byte c
  op_put_text = 19,         // text
  op_delimiter_before_next = 20,
  op_mark_field = 21,
  op_store_raw = 22,        // word column
  op_store_text = 23,       // word column
  op_store_informat = 24,   // word column, byte kind, word width, word decimals
  op_put_raw = 25,          // word column, word width
  op_put_text_field = 26,   // word column, word width
  op_read_record = 27,
  op_write_record = 28,
  op_record_already_read = 29,
  op_end = 30,
};

// One data field: letter A, D, F, I, L or W; flags 2 = unsigned integer.
struct field_layout {
  char letter = 'W';
  uint8_t flags = 0;
  int16_t width = 0;
  int16_t decimals = 0;
};

struct format_program {
  explicit format_program(std::string format_text = std::string());

  std::string text;
  size_t cursor = 0;
  int32_t items = 0;
  int32_t field_count = 0;
  int32_t column = 0;
  int32_t extent = 0;
  int32_t line = 0;
  int32_t max_line = 0;
  bool separator_pending = false;
  int32_t default_width = 250;
  std::vector<field_layout> field_layouts;
  std::vector<uint8_t> code;
  std::vector<int32_t> starts;  // entry offset of each compiled record program
};

// The default layout of a field that the format does not describe.
field_layout default_field_layout();

// Compiles `program.text` for the file described by `layout` (is_binary, fieldtype, rectype,
// double_delimiters, string_format). False when the text is not a valid format; limit errors
// raise 1920, missing counts and widths 1921. In types mode only the layouts are rewritten.
bool compile_format(format_program& program, const text_layout& layout, bool reading, bool types_mode);

}  // namespace tabrix::io
