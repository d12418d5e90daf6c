/*
 * Loads a whole disk file into memory, where the inherited ram_file operations work on it, and
 * writes the memory back when the file was opened as writable.
 */
#include "libs/common/files/cached_file.h"

#include "libs/common/errors/db_exception.h"
#include "libs/common/files/atomic_replace.h"
#include "libs/common/streams/file_handle.h"

namespace tabrix::common {

cached_file::cached_file(const work_string& file_name, int32_t create_mode, int32_t writable)
    : ram_file(work_string("ram file"), 1024, 1), file_name_(file_name), writable_(writable) {
  file_handle f(file_name_, create_mode, writable, 0, 1, 0);
  f.seek(0, 2);
  const int64_t n = f.tell();
  if (n > kMaxSize) throw db_exception(118);
  reserve(n);
  size_ = n;
  f.seek(0, 0);
  f.read(buffer_.data(), static_cast<int32_t>(n));
  position_ = 0;
  f.close();
}

void cached_file::commit() {
  // Set before the write, so that after a failed commit() the destructor does not try again.
  committed_ = true;
  if (!writable_) return;
  atomic_replace_file(file_name_, buffer_.data(), size_);
}

cached_file::~cached_file() {
  if (committed_) return;
  // An exception leaving a destructor would end the process.
  try {
    commit();
  } catch (const db_exception&) {
    // Destructors cannot report; callers that must know call commit() first.
  }
}

}  // namespace tabrix::common
