#pragma once
// The file-option language of text-family datasets: "name=value" settings separated by commas
// (or semicolons) that describe the physical layout of a text or binary record file.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tabrix::io {

// Lower-cased option name -> raw value text.
using option_map = std::map<std::string, std::string>;

// One fixed-width field: columns [start, end) of line `line` of the record (0-based; end -1 runs
// to the line end), and what the range says of its type: 0 nothing, 1 text, 2 number.
struct column_range {
  std::string name;
  int32_t line = 0;
  int32_t start = 0;
  int32_t end = -1;
  int32_t kind = 0;
  int32_t decimals = -1;
};

// The layout settings the option text fills; the defaults are the engine's construction values.
struct text_layout {
  bool is_binary = false;
  int32_t rectype = 0;  // 0 lines, 1 fixed length, 2 streamed
  int32_t reclen = 32767;
  uint32_t reclines = 1;
  int32_t recfields = 0;
  int32_t skip = 0;
  bool auto_skip = false;
  int32_t scan = 250;
  int32_t fieldtype = 0;  // 0 delimited, 1 fixed, 2 streamed, 3 undivided
  std::string comment;
  bool emptylines = true;  // true: empty lines are dropped
  int32_t eolpad = 0;      // 1 pad lines to reclen, 2 expand tabs
  int32_t tabwidth = 8;
  std::string white = " \t";
  std::string quotes;
  bool has_quotes = false;
  bool fixed_fields = false;
  std::string delimiters = " ";
  bool double_delimiters = false;
  bool trim_flag = false;
  bool little_endian = true;
  int32_t float_format = 20;
  bool decimal_comma = false;  // fpoint=comma: ',' is the decimal mark and '.' groups thousands
  int32_t string_format = 2;
  bool by_cells = false;
  int32_t colhead_count = 0;
  bool colhead_auto = false;
  int32_t namepos_mode = 0;
  std::vector<std::string> colhead_kinds;
  std::string na_text;
  bool auto_na = false;
  std::vector<std::string> date_formats;
  std::vector<std::string> names;
  std::vector<std::string> descriptions;
  int32_t firstobs = 0;
  int32_t lastobs = std::numeric_limits<int32_t>::max();
  int32_t eoltype = 1;   // 0 error, 2 pad, 3 warn, 4 flow
  int32_t badfield = 1;  // 0 error, 1 NA, 2 partial, 3 warn
  bool streamed_fields = false;
  int32_t mode_flags = 0;
  std::vector<column_range> ranges;  // fixed fields; empty: found from the data when reading
  std::string format;  // the record format (given, or converted from fformat, cformat, rformat)
  std::string types;   // re-types the format's fields positionally
  bool recfields_given = false;
};

// Parses a column-range specification ("name $ 1-8 value 10-15.2 / next 1-4"); raises 1921.
std::vector<column_range> parse_column_ranges(const std::string& spec);

// What the parse needs of the file when reading: its leading bytes and the delimiter guess.
struct option_context {
  std::string file_name;
  bool reading = true;
  bool default_binary = false;
  bool seekable = true;
  std::string leading_bytes;  // up to the first 1000 bytes (reading only)
  // Fills delimiters, white and double_delimiters of the layout from the data.
  std::function<void(text_layout&)> guess_delimiters;
};

// Splits the text into the map; raises 1921 on a syntax error.
void split_file_options(option_map& map, const std::string& text);
// Splits a list "a, b, c" or "(a, b, "c d")" at commas (and blanks unless commas_only).
std::vector<std::string> split_name_list(const std::string& text, bool commas_only);
// Fills the layout from the option text; returns the normalized option text. Raises 1921-1925,
// 1930 (unsupported text encodings) and 1920 (record formats, which this engine does not read).
std::string parse_file_options(text_layout& layout, const std::string& text, const option_context& context);

}  // namespace tabrix::io
