#pragma once
// The one way a file is replaced. The new content goes to a temporary file beside the target
// (same folder, so the rename never crosses file systems), is flushed to the device (fsync) and
// renamed over the target; then the folder is synced so that the rename survives a crash. Until
// the rename the target is untouched, and a temporary that is never committed is removed.
// Plain and non-throwing: a failing step returns false with errno set and error() saying why;
// each layer reports that in its own way.
#include <cstdio>
#include <string>
#include <string_view>

namespace tabrix::common {

// Who may read the file that replaces the target. Settings may hold credentials and stay
// owner-only (0600); documents keep the mode of the file they replace, or get the mode of a new
// file (0666 less the umask), never the owner-only mode of a temporary file.
enum class FileAccess { OwnerOnly, LikeTarget };

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();  // removes a temporary that was not committed
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the empty temporary beside target: hidden, named after the target and ending in its
  // extension, so a writer that picks a format by the name sees the target's. The permissions
  // that access gives are set on commit; until then only the owner can read the temporary.
  bool open(const std::string& target, FileAccess access);
  // Picks the temporary's name but leaves no file under it, for a writer that creates the file
  // itself and may refuse one that exists. A writer that picks its format by another extension
  // than the target's gets a name ending in that one.
  bool reserve(const std::string& target, FileAccess access, const std::string& extension = std::string());
  // Fills the opened temporary with a copy of source (the target itself for an update) and
  // positions it at its start.
  bool copy_from(const std::string& source);

  bool active() const { return !path_.empty(); }
  // The temporary, for writers that open a file by name: they write into it (or create it after
  // reserve()) and close it before commit().
  const std::string& path() const { return path_; }
  const std::string& target() const { return target_; }
  int descriptor() const { return fd_; }
  // A stream over the descriptor (fdopen with mode, made once); the staged file closes it.
  std::FILE* stream(const char* mode = "wb");
  bool write(std::string_view bytes);

  // Flushes the stream, syncs and closes the temporary and renames it over the target, then syncs
  // the folder. With replace_existing false the rename fails (EEXIST) when the target exists by
  // then. On failure the temporary is removed and the target stays as it was.
  bool commit(bool replace_existing = true);
  // Removes the temporary now.
  void abandon();
  const std::string& error() const { return error_; }

 private:
  bool start(const std::string& target, FileAccess access, std::string extension);
  bool fail(const std::string& what);
  bool sync_and_close();
  void close_descriptor();

  std::string target_;
  std::string path_;
  FileAccess access_ = FileAccess::LikeTarget;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  std::string error_;
};

// The whole new content of path in one step.
bool replace_file_contents(const std::string& path, std::string_view contents, FileAccess access,
                           std::string* error = nullptr);
// Replaces target by a copy of source's bytes.
bool replace_file_with_copy(const std::string& target, const std::string& source, FileAccess access,
                            std::string* error = nullptr);

}  // namespace tabrix::common
