#include "libs/common/files/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "libs/common/files/file_system.h"

namespace tabrix::common {

std::string folder_of_path(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int create_temp_beside(const std::string& target, std::string& temp_path) {
  const size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string pattern = folder_of_path(target) + "/." + name + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return -1;
  temp_path.assign(buf.data());
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  return fd;
}

void sync_folder_of(const std::string& path) {
  const int fd = ::open(folder_of_path(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

replacement_file::replacement_file(const work_string& target, bool replace_existing)
    : target_(target), replace_existing_(replace_existing) {
  static std::atomic<unsigned> counter{0};
  const std::string base = target.str();
  for (int attempt = 0; !file_; ++attempt) {
    const std::string temp = base + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    try {
      temp_path_ = work_string(std::string_view(temp));
      file_ = new file_handle(temp_path_, 1, 1, 0, 1, 0);
    } catch (const db_exception& e) {
      if (e.code() != 106 || attempt > 100) throw;
    }
  }
}

replacement_file::~replacement_file() {
  delete file_;
  if (!committed_) ::unlink(temp_path_.c_str());
}

void replacement_file::commit() {
  file_->sync();
  file_->close();
  const std::string target = target_.str();
  if (replace_existing_) {
    if (::rename(temp_path_.c_str(), target.c_str()) != 0) throw file_io_failed(target_);
  } else {
    file_rename(temp_path_, target_);
  }
  committed_ = true;
  sync_folder_of(target);
}

void atomic_replace_file(const work_string& path, const void* data, int64_t size) {
  replacement_file out(path, true);
  const auto* p = static_cast<const char*>(data);
  for (int64_t done = 0; done < size;) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 30));
    out.stream().write(p + done, n);
    done += n;
  }
  out.commit();
}

}  // namespace tabrix::common
