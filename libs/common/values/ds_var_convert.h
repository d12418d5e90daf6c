#pragma once
// Moves one dataset value between physical forms described by type records. Failures never
// throw: the result code says what happened (0 success, 2 not supported, 3 invalid format,
// 4 not a value of the format, 5 out of range, 6 too small for single precision, 7 text cut,
// 8 fraction or digits lost, 9 not finite), the status says what the value is (0 normal,
// 1 missing, 5 too large, 6 too small, 7-9 infinities and NaN), and the destination receives the
// type's special value for statuses 1 to 6 and 9.
#include <cstdint>

#include "libs/common/values/ds_var_type.h"

namespace tabrix::common {

int32_t ds_var_convert(const ds_var_type& source, const void* source_bytes, int32_t incoming_status,
                       const ds_var_type& destination, void* destination_bytes, int32_t* out_status);

}  // namespace tabrix::common
