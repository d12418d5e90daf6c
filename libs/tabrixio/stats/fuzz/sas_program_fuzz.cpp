// Fuzz entry of the SAS program reader: any bytes opened as a ".sas" program are parsed into a
// dataset or refused with a db_exception.
#include <cstdio>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/stats/fuzz/stats_fuzz_common.h"
#include "libs/tabrixio/stats/sas_program_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabrix::io;
  const std::string path = fuzz::stats_scratch_file("sas", data, size);
  try {
    sas_program_file d(path, 0, 0);
    // The value sets; the data table would need the program's data file.
    for (int32_t t = 1; t < d.get_table_count(); ++t) {
      std::string name, description;
      int32_t kind = 0;
      d.get_table_info(name, description, &kind, t);
      d.open_table(name, 0, 0);
      while (d.read_row()) {
      }
      d.close_table();
    }
  } catch (const tabrix::common::db_exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
