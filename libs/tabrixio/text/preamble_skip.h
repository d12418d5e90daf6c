#pragma once
// The lines of titles and notes before a delimited table, found when the skip option is not
// given: leading lines whose field counts are out of step with the table that runs to the end of
// the sample.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixio/text/file_options.h"

namespace tabrix::io {

inline constexpr size_t kPreambleScanLines = 60;

// The number of leading lines of `lines` (the first lines of the file) to skip; 0 when the
// table starts at the first line or the evidence is not clear.
int32_t detect_preamble_lines(const std::vector<std::string>& lines, const text_layout& layout);

}  // namespace tabrix::io
