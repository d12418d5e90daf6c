#pragma once
// What the spreadsheet fuzz entries share: a scratch file per process and a bounded walk over
// every sheet of an opened file (its data block and the cells of its first rows).
#include <cstdint>
#include <string>

#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io::fuzz {

// A file name private to this process, with the given extension.
const std::string& scratch_path(const char* extension);
void write_scratch(const std::string& path, const uint8_t* data, size_t size);
void walk_sheets(SpreadsheetFile& file);

}  // namespace tabrix::io::fuzz
