#include "data/datasets/foreign_file_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_library.h"
#include "data/workfile/file_types.h"
#include "libs/common/files/atomic_replace.h"

namespace {

namespace fs = std::filesystem;

// The temporary sibling a file is written under: hidden, with the target's extension.
std::string temporary_sibling(const std::string& target) {
  const fs::path p(target);
  std::random_device seed;
  std::mt19937_64 gen(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = p.parent_path() / ("." + p.stem().string() + ".tabrix-" +
                                                  std::to_string(gen() % 1000000000ULL) + p.extension().string());
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate.string();
  }
  return std::string();
}

bool flush_to_disk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Replaces target by the finished temporary file, keeping the permissions of the file replaced.
bool commit_temporary(const std::string& temp, const std::string& target) {
  std::error_code ec;
  if (!fs::exists(temp, ec)) return false;  // a write that left no file has failed
  if (fs::exists(target, ec)) fs::permissions(temp, fs::status(target, ec).permissions(), ec);
  if (!flush_to_disk(temp)) return false;
  fs::rename(temp, target, ec);
  if (ec) return false;
  tabrix::common::sync_folder_of(target);
  return true;
}

}  // namespace

bool ForeignFileTarget::Begin(DatasetSpec& spec) {
  if (ErrorCode()) return false;
  isFile_ = spec.IsFile();
  if (!isFile_) return true;
  target_ = spec.source.str();
  std::error_code ec;
  const bool exists = fs::exists(target_, ec);
  if (exists && !spec.overwrite && !spec.update) {
    // Create mode: a program is refused, a typed command asks first.
    if (InProgram() || !confirm_overwrite(vstring(target_))) {
      if (InProgram()) SetErrorText(kErrLibraryMessage, vstring("File '" + target_ + "' already exists"), vstring());
      else SetError(kErrSilent);
      return false;
    }
  }
  temp_ = temporary_sibling(target_);
  if (temp_.empty()) {
    SetErrorText(kErrWriting, vstring(target_), vstring());
    return false;
  }
  // An update starts from the file as it is; the copy takes the changes.
  if (spec.update && exists) {
    fs::copy_file(target_, temp_, ec);
    if (ec) {
      fs::remove(temp_, ec);
      SetErrorText(kErrWriting, vstring(target_), vstring("- " + ec.message()));
      return false;
    }
  }
  spec.source = vstring(temp_);
  return true;
}

bool ForeignFileTarget::Finish(DatasetSpec& spec) {
  if (!isFile_) return ErrorCode() == 0;
  spec.source = vstring(target_);
  std::error_code ec;
  if (ErrorCode()) {
    fs::remove(temp_, ec);  // only what this write made
    // The library's messages name the file as the user gave it.
    ErrorState& state = CurrentErrorState();
    state.name.replace(temp_.c_str(), target_.c_str());
    state.detail.replace(temp_.c_str(), target_.c_str());
    return false;
  }
  if (!commit_temporary(temp_, target_)) {
    fs::remove(temp_, ec);
    SetErrorText(kErrWriting, vstring(target_), vstring());
    return false;
  }
  return true;
}
