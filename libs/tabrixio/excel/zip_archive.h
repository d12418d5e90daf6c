#pragma once
// Zip packages: extracting every entry (or one) under a destination folder, and adding a file
// from disk as a compressed entry of an existing archive. Entry names are checked before
// anything is written: absolute names, drive letters and ".." parts are refused, so nothing
// lands outside the destination, and the total size extracted is capped. The working directory
// of the process is never changed.
#include <cstdint>
#include <string>

namespace tabrix::io {

// Total bytes one extraction may write (xlsx packages are far smaller).
inline constexpr uint64_t kMaxExtractedBytes = uint64_t{4} << 30;

// The entry name as a relative path with "/" separators, or "" when it is refused.
std::string safe_entry_path(const std::string& entry_name);

// Raise the library's file errors (104, 105, 101 ...) when the archive cannot be opened.
bool unzip_extract_all(const std::string& archive, const std::string& destination,
                       uint64_t max_bytes = kMaxExtractedBytes);
bool unzip_extract_one(const std::string& archive, const std::string& destination, const std::string& entry,
                       uint64_t max_bytes = kMaxExtractedBytes);

using zip_handle = void*;
zip_handle zip_open_for_adding(const std::string& archive);
// Entry names are written with "/" separators. False with the error text on failure.
bool zip_add_file(zip_handle archive, const std::string& source, const std::string& entry, std::string& error);
int32_t zip_close_archive(zip_handle archive);

}  // namespace tabrix::io
