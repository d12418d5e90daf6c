#pragma once
// Replacing a file so that a failed write never loses the old one: the new contents go to a
// temporary file in the target's folder, are flushed to disk and then renamed over the target.
#include <string>
#include <string_view>

// Writes contents to path through a temporary sibling file, fsync and rename. The file gets
// owner-only permissions (settings files may hold credentials). On failure the target is left as
// it was, the temporary file is removed, false is returned and error (when given) says why.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           std::string* error = nullptr);
