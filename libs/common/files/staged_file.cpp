/*
 * Replaces a file by preparing a temporary one in the same folder, then syncing it and renaming it
 * over the target. An object is opened or reserved, filled through its descriptor, its stdio
 * stream or an outside writer, and committed. A non-empty path_ means a temporary name that
 * abandon() still has to remove, which the destructor relies on. Failures return false with a text
 * in error_, and errno is preserved across cleanup because callers examine it.
 */
#include "libs/common/files/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tabrix::common {
namespace {

// "a/b" gives "a" and a bare name gives "."; "/x" needs its own case, since cutting at the slash
// would leave an empty path.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The process umask, read without changing it (umask() itself would race with other threads).
mode_t current_umask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(value);
  }
  // Used when /proc cannot be read; it gives new files mode 0644.
  return 022;
}

// OwnerOnly wins even over the mode of an existing target. Otherwise a replacement takes over the
// target's permission bits, and a new file gets what the umask leaves of 0666.
mode_t mode_for(const std::string& target, FileAccess access) {
  if (access == FileAccess::OwnerOnly) return 0600;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  return 0666 & ~current_umask();
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may accept fewer bytes than asked, so the loop goes on with the rest.
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool same_file(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool rename_over(const std::string& from, const std::string& to, bool replace_existing) {
  if (replace_existing) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Just these two errors mean that the flag is unsupported; others, such as EEXIST, are real
  // results and go back to the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without no-replace renames.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    // Set by hand so that the fallback reports an existing target exactly as renameat2 does.
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Best effort: the file's own data is synced already.
void sync_folder_of(const std::string& path) {
  // Syncing the folder makes the rename itself durable, as the new name is stored there and not in
  // the file.
  const int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

StagedFile::~StagedFile() { abandon(); }

// Creates the temporary file after dropping an earlier one, so an object can be used again. Target
// "data/t.db" gives a name like "data/.t.XXXXXX.db" with the X's replaced. It lies beside the
// target because rename cannot cross file systems, and its leading dot keeps folder_list_files
// from listing it.
bool StagedFile::start(const std::string& target, FileAccess access, std::string extension) {
  abandon();
  error_.clear();
  target_ = target;
  access_ = access;
  const size_t slash = target.find_last_of('/');
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // A dot at the start belongs to the name and does not begin an extension.
  if (dot != std::string::npos && dot != 0) {
    if (extension.empty()) extension = name.substr(dot);
    name.resize(dot);
  }
  const std::string pattern = folder_of(target) + "/." + name + ".XXXXXX" + extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkostemps rewrites the X's in place, hence the writable buffer, and needs the length of the
  // text after them. The file starts with mode 0600; its final mode is set at commit.
  fd_ = ::mkostemps(buffer.data(), static_cast<int>(extension.size()), O_CLOEXEC);
  if (fd_ < 0) return fail("cannot create a temporary file beside " + target);
  path_.assign(buffer.data());
  return true;
}

bool StagedFile::open(const std::string& target, FileAccess access) { return start(target, access, std::string()); }

// Keeps the unique name but removes the file, for a writer that creates it itself. path_ stays
// set, so commit() picks up the writer's file and abandon() deletes it.
bool StagedFile::reserve(const std::string& target, FileAccess access, const std::string& extension) {
  if (!start(target, access, extension)) return false;
  close_descriptor();
  ::unlink(path_.c_str());
  return true;
}

bool StagedFile::copy_from(const std::string& source) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail("cannot read " + source);
  std::vector<char> chunk(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = fail("cannot read " + source);
      break;
    }
    if (got == 0) break;
    if (!write_all(fd_, chunk.data(), static_cast<size_t>(got))) {
      ok = fail("cannot write " + target_);
      break;
    }
  }
  // close() may overwrite errno, which still describes a failed read or write.
  const int saved = errno;
  ::close(in);
  errno = saved;
  // Rewinds so that the copy can be read or edited from its start; a direct write() afterwards
  // overwrites its first bytes.
  return ok && (::lseek(fd_, 0, SEEK_SET) == 0 || fail("cannot write " + target_));
}

std::FILE* StagedFile::stream(const char* mode) {
  if (!stream_ && fd_ >= 0) {
    // From here on the stream owns the descriptor, so closing the stream closes fd_ as well. A
    // later call returns the same stream and ignores its mode.
    stream_ = ::fdopen(fd_, mode);
    if (!stream_) fail("cannot write " + target_);
  }
  return stream_;
}

bool StagedFile::write(std::string_view bytes) {
  // Once a stream exists, bytes must pass through it to stay in order with what it has buffered.
  if (stream_) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size()) return true;
  } else if (write_all(fd_, bytes.data(), bytes.size())) {
    return true;
  }
  return fail("cannot write " + target_);
}

// A writer that replaced the temporary by a file of its own is synced through a descriptor of
// that file.
bool StagedFile::sync_and_close() {
  bool ok = !stream_ || std::fflush(stream_) == 0;
  if (ok && stream_ && std::ferror(stream_)) {
    // The error flag stems from an earlier write whose errno may be gone, so a general I/O error
    // is reported.
    errno = EIO;
    ok = false;
  }
  int sync_fd = fd_;
  // True when path_ no longer names the opened file: after reserve(), or when a writer put a new
  // file there.
  const bool fresh = fd_ < 0 || !same_file(fd_, path_);
  if (ok && fresh) {
    sync_fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ok = sync_fd >= 0;
  }
  // Permissions are widened only now, when the content is complete, and before the sync.
  ok = ok && ::fchmod(sync_fd, mode_for(target_, access_)) == 0 && ::fsync(sync_fd) == 0;
  int saved = errno;
  if (fresh && sync_fd >= 0) ::close(sync_fd);
  // Exactly one of the two closes runs, and it runs after a failure too. Its errno is kept only if
  // no earlier step failed.
  const bool closed = stream_ ? std::fclose(stream_) == 0 : fd_ < 0 || ::close(fd_) == 0;
  if (ok && !closed) saved = errno;
  stream_ = nullptr;
  fd_ = -1;
  errno = saved;
  return (ok && closed) || fail("cannot write " + target_);
}

bool StagedFile::commit(bool replace_existing) {
  if (!active()) {
    errno = EBADF;
    return fail("cannot write " + target_);
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  const bool ok = sync_and_close() &&
                  (rename_over(path_, target_, replace_existing) || fail("cannot replace " + target_));
  if (!ok) {
    abandon();
    return false;
  }
  // The temporary name is gone after the rename; clearing it stops abandon() from unlinking
  // whatever might use that name later.
  path_.clear();
  sync_folder_of(target_);
  return true;
}

void StagedFile::close_descriptor() {
  if (stream_) std::fclose(stream_);
  else if (fd_ >= 0) ::close(fd_);
  stream_ = nullptr;
  fd_ = -1;
}

void StagedFile::abandon() {
  // Lets a caller still see why commit() failed, as replacement_file does when it looks for
  // EEXIST.
  const int saved = errno;
  close_descriptor();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  errno = saved;
}

// Reads errno, so it must be called before anything else can change it. The constant false allows
// use inside conditions and returns.
bool StagedFile::fail(const std::string& what) {
  error_ = what + ": " + std::strerror(errno);
  return false;
}

bool replace_file_contents(const std::string& path, std::string_view contents, FileAccess access,
                           std::string* error) {
  StagedFile file;
  // The first failing step ends the chain, and the destructor then removes the temporary file,
  // leaving the old content in place.
  if (file.open(path, access) && file.write(contents) && file.commit()) return true;
  if (error) *error = file.error();
  return false;
}

bool replace_file_with_copy(const std::string& target, const std::string& source, FileAccess access,
                            std::string* error) {
  StagedFile file;
  if (file.open(target, access) && file.copy_from(source) && file.commit()) return true;
  if (error) *error = file.error();
  return false;
}

}  // namespace tabrix::common
