#pragma once
// The attribute slots of a type record: up to eight owned attributes, packed from the start, with
// a null ninth entry ending the list.
#include <cstdint>

#include "libs/common/cellattr/cell_attr.h"

namespace tabrix::common {

class cell_attr_slots {
 public:
  static constexpr int kSlots = 8;
  cell_attr_slots() = default;
  cell_attr_slots(const cell_attr_slots& other) { copy_from(other); }
  cell_attr_slots& operator=(const cell_attr_slots& other);
  ~cell_attr_slots() { clear(); }

  // Adds an attribute of `kind` from `value` (an int32 for the integer and colour kinds, a text
  // for the font face and display format; null gives 0 or an empty text) and `extra` (the font
  // height). A full table or an unknown kind adds nothing. Returns the table.
  ds_ext_cell_attr** add(int32_t kind, const void* value, const int32_t* extra);
  void clear();
  // Deep copy: clones of the other's attributes in the same positions.
  void copy_from(const cell_attr_slots& other);
  int count() const;
  ds_ext_cell_attr* at(int i) const { return table_[i]; }
  // The first attribute of `kind`, or null.
  ds_ext_cell_attr* find(int32_t kind) const;
  ds_ext_cell_attr** table() { return table_; }

 private:
  ds_ext_cell_attr* table_[kSlots + 1] = {};
};

}  // namespace tabrix::common
