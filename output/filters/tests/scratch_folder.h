#pragma once
// A folder of the test's own under the temporary folder, removed afterwards (kept when
// TABRIX_KEEP_GRAPHS is set, to look at the files).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    if (!std::getenv("TABRIX_KEEP_GRAPHS")) std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& Folder() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};
