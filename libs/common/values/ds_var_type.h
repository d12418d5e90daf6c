#pragma once
// The type record of a dataset variable: its physical value type, width, scale, format text and
// up to eight cell attributes.
#include <cstdint>

#include "libs/common/cellattr/cell_attr_slots.h"

namespace tabrix::common {

struct ds_var_type {
  int32_t type = 0;
  int32_t width = -1;
  int32_t decimals = -1;
  int32_t spare = -1;
  char format[32] = {};
  uint32_t flags = 0;
  cell_attr_slots attributes;  // copied deeply with the record

  void set_format(const char* text) { copy_text_field(format, sizeof format, text); }
  ds_ext_cell_attr** add_attribute(int32_t kind, const void* value, const int32_t* extra) {
    return attributes.add(kind, value, extra);
  }
  void clear_attributes() { attributes.clear(); }
};

}  // namespace tabrix::common
