/*
 * Copies out the decided type, width and flags, skipping any pointer that is null.
 */
#include "core/base/column_type.h"

int ColumnTypeStats::GetResult(int* type, int* width, int* flags) const {
  int32_t t = 0, w = 0;
  uint32_t f = 0;
  const int cls = stats_.result(&t, &w, &f);
  if (type) *type = t;
  if (width) *width = w;
  if (flags) *flags = static_cast<int>(f);
  return cls;
}
