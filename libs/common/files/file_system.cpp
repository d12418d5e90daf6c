/*
 * Copies, removes, renames, inspects and lists files, and takes paths apart. Operations that
 * change files first evict paths from the handle pool, then turn errno values into the library's
 * error codes. Copying goes through a replacement_file, so the target appears under its name only
 * once the data is complete.
 */
#include "libs/common/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "libs/common/errors/db_exception.h"
#include "libs/common/files/atomic_replace.h"
#include "libs/common/streams/file_handle.h"
#include "libs/common/streams/file_handle_pool.h"
#include "libs/common/wildcard/wildcard_kernel.h"

namespace tabrix::common {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

work_string text(const std::string& s) { return work_string(std::string_view(s)); }

// Comparing device and inode recognises one file under two names, such as a hard link or a
// symbolic link. If either path is missing the answer is false.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
bool exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

// Gives the file that a copy will really write: for source "a/b.txt", destination "out/" gives
// "out/b.txt", and so does "out" when it is an existing folder. Any other destination is taken as
// the file name itself.
work_string copy_target_path(const work_string& source, const work_string& destination) {
  if (destination.length() == 0 || destination.equals(source)) throw db_exception(114);
  const std::string d = destination.str();
  const std::string name = path_file_name(source).str();
  if (is_separator(d.back())) return text(d + name);
  if (path_is_folder(destination)) return text(d + "/" + name);
  return destination;
}

void file_copy(const work_string& source, const work_string& destination, int32_t overwrite) {
  file_handle_pool_evict(source);
  file_handle_pool_evict(destination);
  const work_string target = copy_target_path(source, destination);
  // copy_target_path compares just the spelling of the paths; this catches different spellings and
  // links, and the folder case, where the final name is known only now.
  if (same_file(source.str(), target.str())) throw db_exception(114);
  file_handle_pool_evict(target);
  file_handle in(source, 0, 0, 0, 1, 0);
  // This check spares a useless copy. A target created while the copy runs is still refused in
  // commit(), because replace_existing is false then.
  if (!overwrite && exists(target.str())) throw db_exception(106, target);
  replacement_file out(target, overwrite != 0);
  in.seek(0, 2);
  // The length is measured once, so data appended to the source during the copy is left out. A
  // source of 65000 bytes is moved as 30000, 30000 and 5000.
  int64_t remaining = in.tell();
  in.seek(0, 0);
  std::vector<char> buffer(30000);
  while (remaining > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(remaining, 30000));
    in.read(buffer.data(), n);
    out.stream().write(buffer.data(), n);
    remaining -= n;
  }
  out.commit();
  in.close();
}

// remove() deletes an empty folder too; a folder with content is refused and reported as 101. With
// report 0 a failure returns like a success.
void file_remove(const work_string& path, int32_t report) {
  file_handle_pool_evict(path);
  if (::remove(path.c_str()) == 0 || !report) return;
  switch (errno) {
    case ENOENT: throw db_exception(104, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EISDIR:
    case ENOTEMPTY: throw db_exception(101, path);
    default: throw file_io_failed(path);
  }
}

void file_rename(const work_string& old_path, const work_string& new_path) {
  file_handle_pool_evict(old_path);
  // RENAME_NOREPLACE makes the test for an existing target and the rename one step in the kernel.
  int rc = ::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {  // a file system without no-replace renames
    if (exists(new_path.str())) throw db_exception(106, new_path);
    rc = ::rename(old_path.c_str(), new_path.c_str());
  }
  if (rc == 0) return;
  switch (errno) {
    case ENOENT:
      // ENOENT fits both a missing source and a missing destination folder, so the source is
      // looked up to choose between 104 and 105.
      if (!exists(old_path.str())) throw db_exception(104, old_path);
      throw file_exception(105, new_path);
    case EEXIST:
    case ENOTEMPTY: throw db_exception(106, new_path);
    case EACCES:
    case EPERM:
    case EROFS: throw db_exception(101, new_path);
    case ENOTDIR: throw file_exception(105, new_path);
    default: throw file_io_failed(old_path);
  }
}

// Searches backwards for the last separator of either kind. A path without one is returned whole,
// and a path ending in one gives an empty name.
work_string path_file_name(const work_string& path) {
  const std::string_view p = path.view();
  for (size_t i = p.size(); i > 0; --i)
    if (is_separator(p[i - 1])) return work_string(p.substr(i));
  return path;
}

// "a/b/c" gives "a/b". The loop stops before the first character, so "/x" gives an empty text,
// just like a bare name.
work_string path_folder(const work_string& path) {
  const std::string_view p = path.view();
  for (size_t i = p.size(); i > 1; --i)
    if (is_separator(p[i - 1])) return work_string(p.substr(0, i - 1));
  return work_string();
}

// stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
// examined gives 0.
int32_t path_is_folder(const work_string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int32_t path_is_file(const work_string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int64_t file_mtime(const work_string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtime);
}

work_string folder_list_files(const work_string& folder, const work_string& pattern, const work_string& separator) {
  if (pattern.length() == 0) return work_string();
  std::string base = folder.str();
  if (base.empty()) base = ".";
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return work_string();
  if (!is_separator(base.back())) base.push_back('/');
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden files (and . and ..)
    struct stat st {};
    // The entry's name must be joined to the folder, since stat would otherwise look in the
    // current folder. A link to a regular file is listed, and an entry that vanished meanwhile is
    // skipped.
    if (::stat((base + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (wildcard_match(name.c_str(), static_cast<int>(name.size()), pattern.c_str(),
                       static_cast<int>(pattern.length()), true))
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());  // a stable order; directory order is arbitrary here
  std::string out;
  for (const auto& n : names) {
    // Names are not empty, so an empty result reliably means that no separator is due yet.
    if (!out.empty()) out.append(separator.view());
    out.append(n);
  }
  return text(out);
}

bool folder_unique_name(const work_string& folder, const work_string& prefix, const work_string& extension,
                        work_string& result) {
  // The first candidate carries no number: "t.tmp", then "t1.tmp" up to "t999.tmp". The name is
  // only looked up and no file is created; when all are taken, `result` stays unchanged.
  for (int i = 0; i < 1000; ++i) {
    const std::string candidate = folder.str() + "/" + prefix.str() + (i > 0 ? std::to_string(i) : "") + "." +
                                  extension.str();
    // Free means nothing at all is there: a folder of that name would make the file's creation fail.
    if (!exists(candidate)) {
      result = text(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace tabrix::common
