// Fuzz entry of the SPSS portable-file reader: any bytes opened as a ".por" file.
#include <cstdio>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/stats/fuzz/stats_fuzz_common.h"
#include "libs/tabrixio/stats/spssport_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabrix::io;
  const std::string path = fuzz::stats_scratch_file("por", data, size);
  try {
    spssport_file d(path, 0, 0);
    fuzz::walk_dataset(d);
  } catch (const tabrix::common::db_exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
