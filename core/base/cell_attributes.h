#pragma once
// Cell attributes of the main program: the element description handed to the dataset library with
// each written cell. The attribute classes are the common library's single definition, so both
// sides agree on type codes, value layouts and the order of the four value operations.
#include <cstdint>

#include "libs/common/cellattr/cell_attr.h"
#include "libs/common/cellattr/cell_attr_slots.h"

using tabrix::common::ds_ext_border_attr;
using tabrix::common::ds_ext_cell_attr;
using tabrix::common::ds_ext_color_attr;
using tabrix::common::ds_ext_dispfmt_attr;
using tabrix::common::ds_ext_fillcolor_attr;
using tabrix::common::ds_ext_font_attr;
using tabrix::common::ds_ext_horzjust_attr;
using tabrix::common::ds_ext_merge_range_attr;
using tabrix::common::ds_ext_textcolor_attr;
using tabrix::common::ds_ext_type_attr;

struct DsElemDesc {
  int32_t value_type = 0;
  int32_t length = -1;
  int32_t extra1 = -1;
  int32_t extra2 = -1;
  uint8_t flag = 0;
  int32_t reserved = 0;

  DsElemDesc() = default;
  DsElemDesc(const DsElemDesc&) = default;  // deep: the slots clone their attributes
  DsElemDesc& operator=(const DsElemDesc&) = default;

  // Appends one attribute of `kind` (0-7); `value` points at an int32, or at a text for the font
  // face (kind 3, with the size in *extra) and the display format (kind 7). A full table (8) or
  // an unknown kind adds nothing. Returns the null-terminated table.
  ds_ext_cell_attr** AddAttribute(int kind, const void* value, const int* extra);
  void ClearAttributes() { attributes_.clear(); }
  ds_ext_cell_attr** Attributes() { return attributes_.table(); }
  int AttributeCount() const { return attributes_.count(); }

 private:
  tabrix::common::cell_attr_slots attributes_;
};
