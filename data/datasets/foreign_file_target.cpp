#include "data/datasets/foreign_file_target.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/datasets/dataset_library.h"
#include "data/workfile/file_types.h"

namespace fs = std::filesystem;

bool ForeignFileTarget::Begin(DatasetSpec& spec) {
  if (ErrorCode()) return false;
  isFile_ = spec.IsFile();
  if (!isFile_) return true;
  target_ = spec.source.str();
  std::error_code ec;
  const bool exists = fs::exists(target_, ec);
  if (exists && !spec.overwrite && !spec.update) {
    // Create mode: a program is refused, a typed command asks first.
    if (in_program() || !confirm_overwrite(vstring(target_))) {
      if (in_program()) SetErrorText(kErrLibraryMessage, vstring("File '" + target_ + "' already exists"), vstring());
      else SetError(kErrSilent);
      return false;
    }
  }
  // An update starts from the file as it is; the copy takes the changes. Otherwise the library
  // creates the file under the staged name itself.
  using tabrix::common::FileAccess;
  if (spec.update && exists) {
    if (!staged_.open(target_, FileAccess::LikeTarget) || !staged_.copy_from(target_)) {
      SetErrorText(kErrWriting, vstring(target_), vstring("- " + std::string(std::strerror(errno))));
      return false;
    }
  } else if (!staged_.reserve(target_, FileAccess::LikeTarget)) {
    SetErrorText(kErrWriting, vstring(target_), vstring());
    return false;
  }
  spec.source = vstring(staged_.path());
  return true;
}

bool ForeignFileTarget::Finish(DatasetSpec& spec) {
  if (!isFile_) return ErrorCode() == 0;
  spec.source = vstring(target_);
  if (ErrorCode()) {
    // The library's messages name the file as the user gave it.
    ErrorState& state = CurrentErrorState();
    state.name.replace(staged_.path().c_str(), target_.c_str());
    state.detail.replace(staged_.path().c_str(), target_.c_str());
    staged_.abandon();  // only what this write made
    return false;
  }
  if (!staged_.commit()) {
    SetErrorText(kErrWriting, vstring(target_), vstring());
    return false;
  }
  return true;
}
