#pragma once
// Keyed scrambling of protected record fields (user names and passwords of security records).
// The field key is chosen by the caller; the library's secret comes from the host setting
// "SCRAMBLEKEY" (default "5D2C6E0B"), so a site can replace the built-in value.
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

// mode 1 encodes (output one character longer: a check character), 0 decodes.
work_string field_scramble(const work_string& text, const work_string& key, int mode);

}  // namespace tabrix::common
