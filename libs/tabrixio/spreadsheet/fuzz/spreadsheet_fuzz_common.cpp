/*
 * Support for fuzzing the spreadsheet readers through real files: input bytes go to a scratch file
 * for each extension, and an opened file is then walked sheet by sheet with caps on the work done.
 */
#include "libs/tabrixio/spreadsheet/fuzz/spreadsheet_fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace tabrix::io::fuzz {

namespace {

std::map<std::string, std::string>& scratch_paths() {
  static std::map<std::string, std::string> paths;
  return paths;
}

void remove_scratch_files() {
  for (const auto& [extension, path] : scratch_paths()) std::remove(path.c_str());
}

}  // namespace

const std::string& scratch_path(const char* extension) {
  std::string& p = scratch_paths()[extension];
  if (p.empty()) {
    // Size 1 means this is the first extension, so the cleanup is registered once. The map already
    // exists by then, so at exit the handler runs before the map is destroyed.
    if (scratch_paths().size() == 1) std::atexit(remove_scratch_files);
    p = "/tmp/tabrix-sheet-fuzz-" + std::to_string(getpid()) + extension;
  }
  return p;
}

void write_scratch(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void walk_sheets(SpreadsheetFile& file) {
  const int32_t sheets = file.sheet_count == 0 ? 1 : file.sheet_count;
  for (int32_t s = 0; s < sheets && s < 16; ++s) {
    file.is_sheet_empty(s);
    if (!file.select_sheet(s)) continue;
    // A sheet of the whole grid is scanned row by row: keep the search to small extents.
    if (file.end_row - file.first_row <= 2000) {
      int32_t fr, fc, lr, lc;
      file.sheet_data_block(fr, fc, lr, lc, s);
      // Selecting again lets the reads below start from a freshly selected sheet, whatever the
      // search did.
      file.select_sheet(s);
    }
    file.set_read_window(file.first_row, file.first_column, file.first_row + 200, file.end_column - 1);
    for (uint32_t r = file.first_row; r <= file.first_row + 200 && r < file.end_row; ++r) {
      int32_t kind, length, column, flag = 0;
      const void* value;
      int32_t cells = 0;
      // The cap ends a row whose reader keeps returning cells.
      while (file.read_cell(kind, value, length, column, r, flag) && ++cells < 100000) {
        if ((kind == kCellText && length > 0 && !value) || (kind != kCellEmpty && kind != kCellText && !value))
          __builtin_trap();  // a cell with a value kind always has its value
      }
    }
  }
}

}  // namespace tabrix::io::fuzz
