// Fuzz entry of the workfile reader: any bytes opened as a ".wf1" file must give a workbook or an
// error, never a crash, a hang or a leak. Built as a libFuzzer program with clang, and as a
// replay program (fuzz_replay.cpp) that runs the saved fixtures through the same entry.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"

namespace {

const std::string& scratch_path() {
  static const std::string path = [] {
    char templ[] = "/tmp/tabrix-wf1-fuzz-XXXXXX";
    const int fd = mkstemp(templ);
    if (fd >= 0) close(fd);
    std::string p = std::string(templ) + ".wf1";
    std::remove(templ);
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(scratch_path().c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  ClearError();
  std::unique_ptr<workbook> book = open_workbook(vstring(scratch_path()));
  if (book && book->PageCount() == 0) std::abort();  // a workbook always has a page
  ClearError();
  set_current_workfile(nullptr);
  std::remove(scratch_path().c_str());  // libFuzzer may end the process without running atexit
  return 0;
}
