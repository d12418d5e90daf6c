#pragma once
// File-system helpers over paths. Both '\' and '/' separate folders when a path is taken apart;
// joined paths use '/'. Removing, renaming and copying first evict the path from the file-handle
// pool so that a parked stream never blocks them.
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

// Copies source to destination (a folder receives a file of the source's name). The target is
// written through a temporary file and renamed into place, so a failed copy never leaves a
// partial target nor loses the file it replaces. 114 when both name the same file; 106 when the
// target exists and overwrite is 0.
void file_copy(const work_string& source, const work_string& destination, int32_t overwrite);
// With report nonzero every failure is reported (104 missing, 101 access denied, 103 other).
void file_remove(const work_string& path, int32_t report);
// Never replaces an existing file (106). 104 when the old path is missing, 105 when the new
// path's folder is missing, 101 for access, 103 for any other failure.
void file_rename(const work_string& old_path, const work_string& new_path);
work_string copy_target_path(const work_string& source, const work_string& destination);
work_string path_file_name(const work_string& path);
work_string path_folder(const work_string& path);
int32_t path_is_folder(const work_string& path);
int32_t path_is_file(const work_string& path);
// Seconds since 1970-01-01 UTC, or -1.
int64_t file_mtime(const work_string& path);
// The names of the regular, not hidden files of `folder` matching `pattern` (caseless),
// joined by `separator`; empty when none or when the folder cannot be listed.
work_string folder_list_files(const work_string& folder, const work_string& pattern, const work_string& separator);
// folder/prefix[i].extension for the first i in 0..999 at which nothing exists.
bool folder_unique_name(const work_string& folder, const work_string& prefix, const work_string& extension,
                        work_string& result);

}  // namespace tabrix::common
