// Fuzz entry of the Stata readers (both layouts): any bytes opened as a ".dta" file.
#include <cstdio>

#include "libs/common/errors/db_exception.h"
#include "libs/tabrixio/stats/fuzz/stats_fuzz_common.h"
#include "libs/tabrixio/stats/stata_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabrix::io;
  const std::string path = fuzz::stats_scratch_file("dta", data, size);
  try {
    open_request r;
    r.code = 100;
    r.name = path;
    std::unique_ptr<Dataset> d = open_stata_dataset(r);
    fuzz::walk_dataset(*d);
  } catch (const tabrix::common::db_exception&) {
  }
  std::remove(path.c_str());
  return 0;
}
