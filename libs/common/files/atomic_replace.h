#pragma once
// Replacing a file so that a failed write never loses the old one: the new content goes to a
// temporary file in the target's folder, is flushed to the device (fsync) and renamed over the
// target; the folder is synced so the rename survives a crash.
#include <cstdint>
#include <string>

#include "libs/common/streams/file_handle.h"
#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class replacement_file {
 public:
  // Creates the temporary sibling of `target`; `replace_existing` false makes commit() fail with
  // 106 when the target exists by then.
  replacement_file(const work_string& target, bool replace_existing);
  ~replacement_file();  // without commit: the temporary file is removed
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;

  file_handle& stream() { return *file_; }
  // fsync, close and rename over the target; failures throw and leave the target as it was.
  void commit();

 private:
  work_string target_;
  work_string temp_path_;
  bool replace_existing_;
  bool committed_ = false;
  file_handle* file_ = nullptr;
};

// Writes `size` bytes as the new content of `path` through a replacement_file.
void atomic_replace_file(const work_string& path, const void* data, int64_t size);

// The folder holding `path` ("." for a bare name). fsync of that folder makes a rename or a new
// entry in it survive a crash; it is best effort, the file's own data being synced already.
std::string folder_of_path(const std::string& path);
// Creates an empty temporary file beside `target` (".name.XXXXXX" in its folder) with the
// target's permissions, or those of a new file under the process umask (not the owner-only ones
// of a temporary file), so the file renamed over the target reads as any file written in place.
// Returns the descriptor and sets temp_path, or -1 with errno set.
int create_temp_beside(const std::string& target, std::string& temp_path);
void sync_folder_of(const std::string& path);

}  // namespace tabrix::common
