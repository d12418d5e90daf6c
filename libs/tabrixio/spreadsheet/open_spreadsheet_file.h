#pragma once
// Picks and constructs the spreadsheet file class for a format code and path.
#include <cstdint>
#include <memory>
#include <string>

#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io {

// 115 BIFF; 118 (or -1) by extension (.xls, .wk1/.wks, .wk3, .xlsx/.xlsm); 121 xlsx. Null for an
// unknown code or extension. Constructor errors propagate.
std::unique_ptr<SpreadsheetFile> open_spreadsheet_file(int32_t format, const std::string& path, int32_t open_mode,
                                                       bool write, bool stored_extent, bool builtin_xlsx,
                                                       int32_t xlsx_option);

}  // namespace tabrix::io
