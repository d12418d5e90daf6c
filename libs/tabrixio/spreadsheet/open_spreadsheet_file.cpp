#include "libs/tabrixio/spreadsheet/open_spreadsheet_file.h"

#include <filesystem>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/biff_file.h"
#include "libs/tabrixio/spreadsheet/lotus_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_edit_file.h"
#include "libs/tabrixio/spreadsheet/xlsx_file.h"

namespace tabrix::io {
namespace {

std::string extension_of(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return path.substr(dot);
}

std::unique_ptr<SpreadsheetFile> open_xlsx(const std::string& path, int32_t open_mode, bool write,
                                           bool stored_extent) {
  // The writer makes a workbook of one sheet: an existing workbook opened for update would lose
  // its other sheets, so only a new file or an explicit replacement is written.
  std::error_code ec;
  if (write && (open_mode == 0 || open_mode == 2) && std::filesystem::exists(path, ec))
    raise(1920, "Updating an existing xlsx workbook");
  return std::make_unique<XLXMLFile>(path, open_mode, write, stored_extent);
}

}  // namespace

std::unique_ptr<SpreadsheetFile> open_spreadsheet_file(int32_t format, const std::string& path, int32_t open_mode,
                                                       bool write, bool stored_extent, bool builtin_xlsx,
                                                       int32_t xlsx_option) {
  const std::string ext = extension_of(path);
  auto is = [&](const char* e) { return common::equal_ignoring_case(ext, e); };
  switch (format) {
    case 115: return std::make_unique<XLFile>(path, open_mode, write, stored_extent);
    case 118:
    case -1:
      if (is(".xlsx") || is(".xlsm")) return open_xlsx(path, open_mode, write, stored_extent);
      if (is(".xls")) return std::make_unique<XLFile>(path, open_mode, write, stored_extent);
      if (is(".wks") || is(".wk1")) return std::make_unique<LotusWk1File>(path, open_mode, write);
      if (is(".wk3")) return std::make_unique<LotusWk3File>(path, open_mode, write);
      return nullptr;
    case 121:
      // Cells are read by the package reader; writes go into the workbook as it stands, new or
      // existing, unless the caller asks for the built-in writer of one-sheet workbooks.
      if (write && !builtin_xlsx) return std::make_unique<OpenXLSXFile>(path, open_mode, write, xlsx_option);
      return open_xlsx(path, open_mode, write, stored_extent);
    default: return nullptr;
  }
}

}  // namespace tabrix::io
