// The factory's choice between the two Stata classes: files opened for writing, and files of the
// binary layout, go to stata_file; files of release 117 and later to the read-only stata117_file.
#include "libs/tabrixio/stats/stata_format.h"

#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/stats/stata117_file.h"
#include "libs/tabrixio/stats/stata_file.h"

namespace tabrix::io {

int32_t stata_release_of(const std::string& name) {
  stat_stream f(name, 0, 0);
  if (f.size() == 0) return 0;
  const int32_t first = f.u8();
  if (stata_release_readable(first)) return first;
  return stata117_release_of(f);
}

std::unique_ptr<Dataset> open_stata_dataset(const open_request& r) {
  if (r.mode == 1 || r.disposition != 0) return std::make_unique<stata_file>(r.name, r.disposition, r.mode, r.text1);
  const int32_t release = stata_release_of(r.name);
  if (release < 117) return std::make_unique<stata_file>(r.name, 0, 0, std::string());
  return std::make_unique<stata117_file>(r.name);
}

}  // namespace tabrix::io
