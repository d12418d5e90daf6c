#pragma once
// The text of a library error: the message table's text of its code with the '%' marks filled from
// its argument, one separator-delimited part per mark (a separator inside double quotes does not
// split). Unknown codes have an empty text.
#include "libs/common/errors/db_exception.h"
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

work_string error_message(const db_exception& e);

}  // namespace tabrix::common
