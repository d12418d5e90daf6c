#pragma once
// Zip packages: extracting every entry (or one) under a destination folder, and adding a file
// from disk as a compressed entry of an existing archive. Entry names are checked before
// anything is written: absolute names, drive letters and ".." parts are refused, so nothing
// lands outside the destination, and the total size extracted is capped. The working directory
// of the process is never changed.
#include <cstdint>
#include <string>
#include <vector>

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

// Reads entries of a package in place, one at a time, without writing anything to disk. Entries
// whose names safe_entry_path refuses are not listed, and what one entry inflates to is capped.
class zip_reader {
 public:
  // Raises the library's file errors, 1500 when the file is no zip archive.
  explicit zip_reader(const std::string& archive, uint64_t max_entry_bytes = kMaxExtractedBytes);
  ~zip_reader();
  zip_reader(const zip_reader&) = delete;
  zip_reader& operator=(const zip_reader&) = delete;

  const std::string& archive() const { return archive_; }
  // Stored names in archive order (safe names only).
  const std::vector<std::string>& entry_names() const { return names_; }
  // The stored name equal to `name` without regard to ASCII case, or "".
  std::string find_entry(const std::string& name) const;
  // Makes the entry current for read(); false when it cannot be opened.
  bool open_entry(const std::string& stored_name);
  // Up to `count` inflated bytes of the current entry; 0 at its end, -1 on a damaged entry or
  // when the entry inflates beyond the cap.
  int32_t read(void* buffer, int32_t count);
  void close_entry();
  // The whole entry; raises 1500 with the archive name when it cannot be read.
  std::string read_entry(const std::string& stored_name);
  // The compressed bytes of an entry as stored, with what a writer needs to store them again.
  struct raw_entry {
    std::string name;
    std::string bytes;
    int method = 0;
    int level = 0;
    uint32_t crc = 0;
    uint64_t uncompressed_size = 0;
    uint32_t dos_date = 0;
    uint16_t internal_attributes = 0;
    uint32_t external_attributes = 0;
  };
  raw_entry read_raw(const std::string& stored_name);

 private:
  std::string archive_;
  void* handle_ = nullptr;
  std::vector<std::string> names_;
  uint64_t max_entry_bytes_;
  uint64_t budget_ = 0;
  bool open_ = false;
};

// Builds a new zip archive; entries go in the order added.
class zip_writer {
 public:
  // Raises 103 with the path when the file cannot be created.
  explicit zip_writer(const std::string& path);
  ~zip_writer();
  zip_writer(const zip_writer&) = delete;
  zip_writer& operator=(const zip_writer&) = delete;
  // Deflated; raises 103 with the archive path on a write failure.
  void add(const std::string& name, const std::string& bytes);
  // Stored again exactly as read.
  void add_raw(const zip_reader::raw_entry& entry);
  // Writes the central directory; raises 103 when that fails.
  void close();

 private:
  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace tabrix::io
