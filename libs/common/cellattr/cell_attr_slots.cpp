/*
 * Builds, owns and copies a small table of heap-allocated attributes. add relies on make_attr to
 * pick the concrete class and puts the result in the first empty slot; count and find stop at the
 * first null, so the entries must stay packed. Copies go through Clone, so two tables never share
 * an attribute and each can delete its own.
 */
#include "libs/common/cellattr/cell_attr_slots.h"

#include <new>

namespace tabrix::common {
namespace {

int32_t int_of(const void* value) { return value ? *static_cast<const int32_t*>(value) : 0; }
const char* text_of(const void* value) { return value ? static_cast<const char*>(value) : ""; }

// Returns null for an unknown kind or a failed allocation. add then stores that null in a slot
// that was already empty, so the table stays as it was.
ds_ext_cell_attr* make_attr(int32_t kind, const void* value, const int32_t* extra) {
  switch (kind) {
    case kAttrType: return new (std::nothrow) ds_ext_type_attr(int_of(value));
    case kAttrTextColor: return new (std::nothrow) ds_ext_textcolor_attr(static_cast<uint32_t>(int_of(value)));
    case kAttrFillColor: return new (std::nothrow) ds_ext_fillcolor_attr(static_cast<uint32_t>(int_of(value)));
    case kAttrFont: return new (std::nothrow) ds_ext_font_attr(text_of(value), extra ? *extra : 0);
    case kAttrHorzJust: return new (std::nothrow) ds_ext_horzjust_attr(int_of(value));
    case kAttrMergeRange: return new (std::nothrow) ds_ext_merge_range_attr(int_of(value));
    case kAttrBorder: return new (std::nothrow) ds_ext_border_attr(int_of(value));
    case kAttrDispFmt: return new (std::nothrow) ds_ext_dispfmt_attr(text_of(value));
    default: return nullptr;
  }
}

}  // namespace

cell_attr_slots& cell_attr_slots::operator=(const cell_attr_slots& other) {
  // copy_from clears this table first, so a self-copy would delete the attributes it is about to
  // clone.
  if (this != &other) copy_from(other);
  return *this;
}

int cell_attr_slots::count() const {
  int n = 0;
  while (n < kSlots && table_[n]) ++n;
  return n;
}

ds_ext_cell_attr** cell_attr_slots::add(int32_t kind, const void* value, const int32_t* extra) {
  const int n = count();
  if (n < kSlots) table_[n] = make_attr(kind, value, extra);
  return table_;
}

void cell_attr_slots::clear() {
  // The ninth entry is left alone: it is the null that ends the list when all eight slots are
  // full.
  for (int i = 0; i < kSlots; ++i) {
    delete table_[i];
    table_[i] = nullptr;
  }
}

void cell_attr_slots::copy_from(const cell_attr_slots& other) {
  clear();
  for (int i = 0; i < kSlots; ++i) table_[i] = other.table_[i] ? other.table_[i]->Clone() : nullptr;
}

ds_ext_cell_attr* cell_attr_slots::find(int32_t kind) const {
  for (int i = 0; i < kSlots && table_[i]; ++i)
    if (table_[i]->kind == kind) return table_[i];
  return nullptr;
}

}  // namespace tabrix::common
