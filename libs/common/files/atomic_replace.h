#pragma once
// The library's face of the staged file (libs/common/files/staged_file.h): a replacement written
// through a file_handle, whose failures throw the library's exceptions.
#include <cstdint>
#include <memory>

#include "libs/common/files/staged_file.h"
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
  bool replace_existing_;
  StagedFile staged_;
  std::unique_ptr<file_handle> file_;
};

// Writes `size` bytes as the new content of `path` through a replacement_file.
void atomic_replace_file(const work_string& path, const void* data, int64_t size);

}  // namespace tabrix::common
