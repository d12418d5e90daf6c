/*
 * Passes each new attribute on to the description's own slot table.
 */
#include "core/base/cell_attributes.h"

ds_ext_cell_attr** DsElemDesc::AddAttribute(int kind, const void* value, const int* extra) {
  return attributes_.add(kind, value, extra);
}
