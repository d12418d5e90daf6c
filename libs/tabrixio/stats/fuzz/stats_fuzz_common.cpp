/*
 * Turns fuzz input into a scratch file and then reads the dataset opened on it, with caps of 64
 * tables and 10000 rows a table, so that input claiming huge counts still ends.
 */
#include "libs/tabrixio/stats/fuzz/stats_fuzz_common.h"

#include <unistd.h>

#include <cstdio>

namespace tabrix::io::fuzz {

// The process id keeps parallel fuzzers apart, while runs within one process reuse and truncate
// the same file.
std::string stats_scratch_file(const char* extension, const uint8_t* data, size_t size) {
  const std::string path = "/tmp/tabrix-stats-fuzz-" + std::to_string(getpid()) + "." + extension;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

void walk_dataset(Dataset& d) {
  const int32_t tables = d.get_table_count();
  for (int32_t t = 0; t < tables && t < 64; ++t) {
    std::string name, description;
    int32_t kind = 0;
    if (!d.get_table_info(name, description, &kind, t)) continue;
    d.open_table(name, 0, 0);
    ds_variable var;
    const int32_t count = d.get_var_count();
    for (int32_t i = 0; i < count; ++i) d.get_var(var, i);
    for (int32_t row = 0; row < 10000 && d.read_row(); ++row) {
      std::string text;
      // Seconds (type 31) are not shown as text here.
      for (auto& cell : d.row_cells())
        if (cell->spec().type != 31) cell->format_text(text);
    }
    d.close_table();
  }
}

}  // namespace tabrix::io::fuzz
