// Fuzz entry of the BIFF reader: any bytes opened as an .xls file (a plain BIFF stream or a
// compound document) must give a workbook or an error, never a crash or a hang.
#include <cstdint>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/fuzz/spreadsheet_fuzz_common.h"
#include "libs/tabrixio/spreadsheet/biff_file.h"

using namespace tabrix::io;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzz::scratch_path(".xls");
  fuzz::write_scratch(path, data, size);
  try {
    XLFile file(path, 0, false, false);
    fuzz::walk_sheets(file);
  } catch (const db_exception&) {
    // Refused: what a damaged file must give.
  }
  return 0;
}
