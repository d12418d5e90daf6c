#pragma once
// Replacing a file so that a failed write never loses the old one: the new contents go to a
// temporary file in the target's folder, are flushed to disk and then renamed over the target.
#include <string>
#include <string_view>

// Who may read the written file. Settings may hold credentials and stay owner-only; documents a
// user exports keep the mode of the file they replace, or get the usual 0666 less the umask.
enum class FileAccess { OwnerOnly, LikeTarget };

// Writes contents to path through a temporary sibling file, fsync and rename. On failure the
// target is left as it was, the temporary file is removed, false is returned and error (when
// given) says why.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           std::string* error = nullptr,
                           FileAccess access = FileAccess::OwnerOnly);
