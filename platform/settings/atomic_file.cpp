/*
 * Writes the new contents to a uniquely named file beside the target, gives it its mode, syncs it
 * and renames it over the target. Readers of the path thus find either the old file or the
 * complete new one. Error texts come from errno, so it is saved before clean-up calls can change
 * it.
 */
#include "platform/settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "libs/common/files/atomic_replace.h"

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The process umask, read without changing it (umask() itself would race with other threads).
mode_t CurrentUmask() {
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned value = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "Umask: %o", &value) == 1) { found = true; break; }
    std::fclose(f);
    if (found) return static_cast<mode_t>(value);
  }
  return 022;
}

mode_t ModeFor(const std::string& path, FileAccess access) {
  if (access == FileAccess::OwnerOnly) return 0600;
  struct stat st;
  // An existing target passes on its permission bits; a new one under umask 022 gets 0666 & ~022 =
  // 0644.
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  return 0666 & ~CurrentUmask();
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view contents, std::string* error,
                           FileAccess access) {
  std::string pattern = path + ".tmpXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Fail(error, "cannot create a temporary file beside " + path);
  const std::string temp(name.data());
  // mkstemp creates the file for the owner only, so the wanted mode is set before the contents go
  // in.
  const bool written = ::fchmod(fd, ModeFor(path, access)) == 0 && WriteAll(fd, contents);
  const int writeErrno = errno;
  const bool synced = written && ::fsync(fd) == 0;
  const int syncErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !synced || !closed) {
    // Reports the first step that failed, as later calls may have overwritten errno.
    errno = !written ? writeErrno : (!synced ? syncErrno : errno);
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(temp.c_str());
    errno = renameErrno;
    return Fail(error, "cannot replace " + path);
  }
  tabrix::common::sync_folder_of(path);  // the rename is durable only once the folder is synced
  return true;
}
