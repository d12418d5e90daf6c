#pragma once
// DisplayFormat: how a series, a link or a spreadsheet column is shown — three display-format
// codes (level values, logarithmic transforms, percentage changes), the column layout, the
// spreadsheet transformation and one state byte per code — and its 16-byte stored form.
#include <cstdint>

#include "core/base/display_format.h"
#include "platform/tabrixcommon/vstring.h"

struct DisplayFormat {
  FormatCode level_code = 0x19;
  FormatCode log_code = 0x19;
  FormatCode pch_code = 0x8032;
  int16_t column_width = 120;
  int16_t header_width = -1;
  uint8_t indent = 2;
  uint8_t justification = 1;  // 0 left, 1 automatic, 2 right, 4 centre
  uint8_t transform = 8;
  uint8_t level_state = 12;
  uint8_t log_state = 12;
  uint8_t pch_state = 12;

  // Every field equals the process's default record.
  bool IsDefault() const;
};

inline constexpr int kDisplayFormatBytes = 16;
inline constexpr int kTransformDefault = 8;

// The process's default record (replaced in part by the settings: the level and log codes).
const DisplayFormat& display_format_default();
void set_display_format_default_codes(FormatCode level, FormatCode log);
// n = 0: the default record; otherwise the standard layout with level and log codes of n digits.
void display_format_init(DisplayFormat* f, int n);
// n = 0: the three codes of the default record; otherwise all three codes get n digits.
void display_format_set_digits(DisplayFormat* f, int n);
int display_format_get_state(const DisplayFormat* f, int i);
void display_format_change_state(DisplayFormat* f, int i, int set, int clear);
// The code a transformation shows with (0 level, 1 log, 2 pch) and its address.
int transform_code_index(const DisplayFormat* f, int transform);
FormatCode* display_format_code_for(DisplayFormat* f, int transform);
// Names "level", "dif1", ... (case ignored; anything else gives 8) and function prefixes.
int transform_from_name(const vstring& name);
vstring transform_name(int transform);
vstring transform_function_prefix(int transform);

// The binary stored form: the fields in order, little-endian (16 bytes).
void display_format_encode(const DisplayFormat& f, uint8_t out[kDisplayFormatBytes]);
DisplayFormat display_format_decode(const uint8_t in[kDisplayFormatBytes]);
