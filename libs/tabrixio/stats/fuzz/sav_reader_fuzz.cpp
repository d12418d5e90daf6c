// Fuzz entry of the SPSS system-file reader: any bytes opened as a ".sav" file.
#include <cstdio>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/stats/fuzz/stats_fuzz_common.h"
#include "libs/tabrixio/stats/spss_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabrix::io;
  const std::string path = fuzz::stats_scratch_file("sav", data, size);
  try {
    SpssFile d(path, 0, 0);
    fuzz::walk_dataset(d);
  } catch (const tabrix::common::db_exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
