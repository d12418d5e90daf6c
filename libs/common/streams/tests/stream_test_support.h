/*
 * Gives the stream tests a temporary folder tied to an object's lifetime, file access that
 * bypasses the streams under test, a count of open descriptors, and a way to compare exceptions by
 * code.
 */
#pragma once
// A scratch folder per test, removed afterwards.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common::testing_support {

class scratch_folder {
 public:
  scratch_folder() {
    std::string templ = (std::filesystem::temp_directory_path() / "tabrix-stream-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    path_ = mkdtemp(templ.data());
  }
  ~scratch_folder() {
    // The overload with an error code reports failure without throwing, as a destructor must.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file on
  // return.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Also counts ".", ".." and the descriptor of the listing itself; compare two results instead of
// using one alone.
inline int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Returns 0 when f throws nothing; exceptions other than db_exception pass through.
template <typename F>
int error_code_of(F&& f) {
  try {
    f();
  } catch (const db_exception& e) {
    return e.code();
  }
  return 0;
}

}  // namespace tabrix::common::testing_support
