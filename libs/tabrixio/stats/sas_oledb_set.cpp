#include "libs/tabrixio/stats/sas_oledb_set.h"

#include <algorithm>
#include <filesystem>

#include "libs/common/text/text_helpers.h"
#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/stats/stat_text.h"

using tabrix::common::trim_spaces;

namespace tabrix::io {

std::string sas_oledb_library_of(const std::string& raw) {
  std::string name = trim_spaces(raw);
  std::replace(name.begin(), name.end(), '\\', '/');
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

SASOleDbSet::SASOleDbSet(const std::string& name, int32_t create_mode, int32_t writable) {
  if (create_mode != 0 || writable != 0) raise(1900, "SAS");
  // A name without a folder lies in the current folder.
  const std::string library = sas_oledb_library_of(name);
  std::error_code ec;
  if (!library.empty() && !std::filesystem::is_directory(library, ec)) raise(105, library);
  // The missing file is named before the missing provider: that is what the user can mend.
  const std::string file = trim_spaces(name);
  if (!std::filesystem::is_regular_file(file, ec)) raise(104, file);
  raise(2201, "SAS.LocalProvider");
}

void SASOleDbSet::raise_not_open() { raise(1905); }

}  // namespace tabrix::io
