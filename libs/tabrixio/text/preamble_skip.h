#pragma once
// The lines of titles and notes before a table, found when the skip option is not given: for a
// delimited table, leading lines whose field counts are out of step with the table that runs to
// the end of the sample; for a fixed-width table, lines whose characters do not line up with it.
#include <cstdint>
#include <string>
#include <vector>

#include "libs/tabrixio/text/file_options.h"

namespace tabrix::io {

inline constexpr size_t kPreambleScanLines = 60;

// The number of leading lines of `lines` (the first lines of the file) to skip; 0 when the
// table starts at the first line or the evidence is not clear.
int32_t detect_preamble_lines(const std::vector<std::string>& lines, const text_layout& layout);

// Lines a fixed-width table may be looked for in.
inline constexpr size_t kFixedPreambleScanLines = 58;

// Titles and notes above a fixed-width table (one line per record): the first line whose
// character classes break with the lines above it starts the data, and the lines just above it
// that fit the data's columns (headings) are kept. Returns the lines to skip; 0 when the table
// starts at the first line.
int32_t detect_fixed_preamble_lines(const std::vector<std::string>& lines);

}  // namespace tabrix::io
