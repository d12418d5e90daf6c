// Fuzz entry of the SAS transport-file reader: any bytes opened as a ".xpt" file.
#include <cstdio>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/stats/fuzz/stats_fuzz_common.h"
#include "libs/tabrixio/stats/sasport_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabrix::io;
  const std::string path = fuzz::stats_scratch_file("xpt", data, size);
  try {
    sasport_file d(path, 0, 0);
    fuzz::walk_dataset(d);
  } catch (const tabrix::common::db_exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
