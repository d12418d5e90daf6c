#pragma once
// The exported interfaces' error protocol: catch db_exception at the edge, keep its code and
// message as this library's error number and message.
#include <cstdint>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common {

// Stores the code and the message (cut at 255 characters); returns the code.
int32_t library_record_error(const db_exception& e);
int32_t library_errno();
const char* library_errmsg();
void library_clear_error();

}  // namespace tabrix::common
