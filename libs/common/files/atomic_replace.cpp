/*
 * Writes a file's new content to a temporary sibling through a file_handle and puts it in the
 * target's place on commit(). Failures of the staged file are turned into exceptions, with errno
 * telling an existing target (106) from other errors.
 */
#include "libs/common/files/atomic_replace.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace tabrix::common {

replacement_file::replacement_file(const work_string& target, bool replace_existing)
    : target_(target), replace_existing_(replace_existing) {
  if (!staged_.open(target.str(), FileAccess::LikeTarget)) throw_open_error(errno, target_, false, "rf");
  file_ = std::make_unique<file_handle>(work_string(std::string_view(staged_.path())), 0, 1, 0, 1, 0);
}

replacement_file::~replacement_file() = default;

void replacement_file::commit() {
  // The stream must be closed before the staged file syncs and renames what was written through
  // it.
  file_->close();
  if (!staged_.commit(replace_existing_)) {
    if (errno == EEXIST) throw db_exception(106, target_);
    throw file_io_failed(target_);
  }
}

void atomic_replace_file(const work_string& path, const void* data, int64_t size) {
  replacement_file out(path, true);
  const auto* p = static_cast<const char*>(data);
  for (int64_t done = 0; done < size;) {
    // The stream takes 32-bit lengths, so larger data goes out in pieces of at most 1 GiB.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 30));
    out.stream().write(p + done, n);
    done += n;
  }
  out.commit();
}

}  // namespace tabrix::common
