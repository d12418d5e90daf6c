/*
 * Moves zip entries between archives, disk and memory through minizip. Extraction opens the
 * archive, walks its entries and streams each to disk through a fixed buffer, while one byte
 * budget passed by reference counts down across them. The reader holds one handle with a single
 * current entry, so opening an entry or reading a raw one closes the previous one first. Raw
 * entries travel from reader to writer without being inflated. Extraction reports a bad entry by
 * returning false, whereas the reader's whole-entry calls and the writer raise library errors
 * carrying the archive path.
 */
#include "libs/tabrixio/excel/zip_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "libs/common/errors/debug_log.h"
#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {
namespace {

namespace fs = std::filesystem;
constexpr size_t kCopyBuffer = 8192;

// unzOpen64 reports failure only as a null handle, so the path is examined and opened with fopen
// first. That separates a missing folder (105), a missing file (104), denied access (101) and
// exhausted descriptors (100) from a file that is no archive (1500).
unzFile open_archive(const std::string& path) {
  std::error_code ec;
  const fs::path p(path);
  if (!fs::exists(p, ec)) {
    // A bare file name has no parent path, and an empty path does not exist; without the first
    // test such a name would be reported as a missing folder instead of a missing file.
    if (p.has_parent_path() && !fs::exists(p.parent_path(), ec))
      throw common::file_exception(105, path);
    raise(104, path);
  }
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    if (errno == EACCES || errno == EPERM) raise(101, path);
    if (errno == EMFILE || errno == ENFILE) raise(100);
    raise(109, path);
  }
  std::fclose(probe);
  unzFile z = unzOpen64(path.c_str());
  if (!z) raise(1500, path);  // opens, but is no zip archive
  return z;
}

// Unpacks the bit fields of a DOS stamp, which holds local time in two-second steps. A low half of
// 0x53CA gives hour 10, minute 30 and 10 * 2 = 20 seconds.
time_t dos_time_to_unix(uint32_t dos) {
  std::tm t{};
  // DOS years count from 1980 and tm_year from 1900, so a field of 44 becomes 124. The month needs
  // the -1 because tm_mon starts at 0.
  t.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
  t.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
  t.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
  t.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
  t.tm_min = static_cast<int>((dos >> 5) & 0x3F);
  t.tm_sec = static_cast<int>(dos & 0x1F) * 2;
  // The stamp says nothing about daylight saving, so mktime has to work it out for that day.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

uint32_t unix_to_dos_time(time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  // The year field cannot go below 1980; an earlier year would shift a negative number into the
  // other fields.
  if (t.tm_year < 80) return 0;
  return static_cast<uint32_t>(((t.tm_year - 80) << 25) | ((t.tm_mon + 1) << 21) | (t.tm_mday << 16) |
                               (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

// Writes the current entry under the destination; 0 on success, else a library code or -1.
int extract_current(unzFile z, const fs::path& destination, uint64_t& budget) {
  unz_file_info64 info;
  char name[256];
  int rc = unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
  if (rc != UNZ_OK) {
    common::db_trace("error %d with zipfile in unzGetCurrentFileInfo\n", rc);
    return rc;
  }
  const std::string relative = safe_entry_path(name);
  if (relative.empty()) {
    common::db_trace("refused entry name %s\n", name);
    return -1;
  }
  std::error_code ec;
  const fs::path out = destination / relative;
  // safe_entry_path keeps a trailing slash, which marks a folder entry: it has no data, so
  // creating the folder completes it.
  if (relative.back() == '/') {
    fs::create_directories(out, ec);
    return ec ? -1 : 0;
  }
  // Checking the declared size first refuses an oversized entry before any file is created for it.
  if (info.uncompressed_size > budget) {
    common::db_trace("entry %s exceeds the extraction size limit\n", name);
    return -1;
  }
  // An archive need not list its folders, so they are made here. The error code is not examined
  // because a missing folder makes the fopen below fail.
  fs::create_directories(out.parent_path(), ec);
  rc = unzOpenCurrentFilePassword(z, nullptr);
  if (rc != UNZ_OK) {
    common::db_trace("error %d with zipfile in unzOpenCurrentFilePassword\n", rc);
    return rc;
  }
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) {
    common::db_trace("error opening %s\n", out.c_str());
    unzCloseCurrentFile(z);
    return -1;
  }
  std::vector<char> buffer(kCopyBuffer);
  int result = 0;
  for (;;) {
    const int n = unzReadCurrentFile(z, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      result = n;
      break;
    }
    if (n == 0) break;
    // The declared size may lie: the budget counts what is actually inflated.
    if (static_cast<uint64_t>(n) > budget) {
      result = -1;
      break;
    }
    // The caller's budget shrinks too, so in unzip_extract_all later entries get only what earlier
    // ones left.
    budget -= static_cast<uint64_t>(n);
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) {
      common::db_trace("error in writing extracted file\n");
      result = -1;
      break;
    }
  }
  // fclose flushes the last buffered bytes, so a full disk may show up only here and must count as
  // a failure.
  const bool closed = std::fclose(f) == 0;
  if (result == 0 && !closed) result = -1;
  // The entry's time is set after fclose, since a late flush would otherwise replace it with the
  // current time.
  if (result == 0) {
    const time_t when = dos_time_to_unix(static_cast<uint32_t>(info.dosDate));
    utimbuf times{when, when};
    utime(out.c_str(), &times);
    // Closing a fully read entry is when minizip compares the CRC, so its result decides whether
    // the extraction succeeded.
    return unzCloseCurrentFile(z);
  }
  unzCloseCurrentFile(z);
  return result;
}

}  // namespace

// Rebuilds the name part by part, dropping empty and "." parts: "a\.\b//c.xml" becomes
// "a/b/c.xml". A ".." part refuses the whole name, even in "a/../b", which would stay inside the
// destination. A name such as "./" leaves nothing and so also counts as refused.
std::string safe_entry_path(const std::string& entry) {
  if (entry.empty() || entry[0] == '/' || entry[0] == '\\') return std::string();
  if (entry.size() >= 2 && entry[1] == ':') return std::string();
  std::string out;
  std::string part;
  // Ends one part and returns false for "..". The slash is added only when a separator followed
  // the part, so "dir/" keeps its slash and a file name gains none.
  auto take = [&](bool separator) {
    if (part == "..") return false;
    if (!part.empty() && part != ".") {
      out += part;
      if (separator) out += '/';
    }
    part.clear();
    return true;
  };
  for (char c : entry) {
    if (c == '/' || c == '\\') {
      if (!take(true)) return std::string();
    } else if (c == '\0') {
      return std::string();
    } else {
      part.push_back(c);
    }
  }
  if (!take(false)) return std::string();
  return out;
}

// Stops at the first entry that fails and leaves the files already extracted in place. An archive
// without entries gives true.
bool unzip_extract_all(const std::string& archive, const std::string& destination, uint64_t max_bytes) {
  unzFile z = open_archive(archive);
  const fs::path dest = destination.empty() ? fs::current_path() : fs::path(destination);
  unz_global_info64 global;
  bool ok = true;
  uint64_t budget = max_bytes;
  if (unzGetGlobalInfo64(z, &global) == UNZ_OK && global.number_entry > 0) {
    for (uint64_t i = 0; i < global.number_entry; ++i) {
      if (extract_current(z, dest, budget) != 0) {
        ok = false;
        break;
      }
      // Stepping past the last entry returns an end-of-list code, which would be mistaken for a
      // failure.
      if (i + 1 < global.number_entry) {
        const int rc = unzGoToNextFile(z);
        if (rc != UNZ_OK) {
          common::db_trace("error %d with zipfile in unzGoToNextFile\n", rc);
          ok = false;
          break;
        }
      }
    }
  }
  unzClose(z);
  return ok;
}

bool unzip_extract_one(const std::string& archive, const std::string& destination, const std::string& entry,
                       uint64_t max_bytes) {
  unzFile z = open_archive(archive);
  const fs::path dest = destination.empty() ? fs::current_path() : fs::path(destination);
  bool ok = false;
  // The 0 selects the platform's default case rule, whereas the reader passes 1 for an exact
  // match.
  if (unzLocateFile(z, entry.c_str(), 0) == UNZ_OK) {
    uint64_t budget = max_bytes;
    ok = extract_current(z, dest, budget) == 0;
  } else {
    common::db_trace("file %s not found in the zipfile\n", entry.c_str());
  }
  unzClose(z);
  return ok;
}

// Expects an existing archive. The added entries become part of it once zip_close_archive writes
// the new central directory.
zip_handle zip_open_for_adding(const std::string& archive) {
  return zipOpen64(archive.c_str(), APPEND_STATUS_ADDINZIP);
}

// Streams the source into a new entry. The entry is not closed here: minizip finishes an open
// entry when the next one starts or the archive is closed.
bool zip_add_file(zip_handle archive, const std::string& source, const std::string& entry, std::string& error) {
  error.clear();
  std::string name = entry;
  for (char& c : name)
    if (c == '\\') c = '/';
  zip_fileinfo info{};
  struct stat st;
  if (stat(source.c_str(), &st) == 0) info.dosDate = unix_to_dos_time(st.st_mtime);
  if (zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) != ZIP_OK) {
    error = "Could not create entry in zip file.";
    return false;
  }
  std::FILE* f = std::fopen(source.c_str(), "rb");
  if (!f) {
    error = "Could not open source file.";
    return false;
  }
  std::vector<char> buffer(kCopyBuffer);
  bool ok = true;
  for (;;) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    // A short count means either the end of the file or an error, and ferror tells them apart. A
    // short last block is still written, and the next read returns 0.
    if (n < buffer.size() && std::ferror(f)) {
      error = "Reading from source file encountered error.";
      ok = false;
      break;
    }
    if (n == 0) break;
    if (zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(n)) < 0) {
      error = "Write to zip file encountered error.";
      ok = false;
      break;
    }
  }
  std::fclose(f);
  return ok;
}

int32_t zip_close_archive(zip_handle archive) { return zipClose(archive, nullptr); }

// Walks the directory once to fill names_. The stored spelling is kept rather than the cleaned
// one, because unzLocateFile has to match the name as the archive holds it.
zip_reader::zip_reader(const std::string& archive, uint64_t max_entry_bytes)
    : archive_(archive), max_entry_bytes_(max_entry_bytes) {
  handle_ = open_archive(archive);
  unzFile z = static_cast<unzFile>(handle_);
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    unz_file_info64 info;
    std::vector<char> name(4096);
    if (unzGetCurrentFileInfo64(z, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      break;
    const std::string stored(name.data());
    if (info.size_filename < name.size() && !safe_entry_path(stored).empty()) names_.push_back(stored);
    else common::db_trace("refused entry name %s\n", stored.c_str());
  }
}

zip_reader::~zip_reader() {
  close_entry();
  unzClose(static_cast<unzFile>(handle_));
}

// Treats both slashes as equal, so "XL\Workbook.xml" finds "xl/workbook.xml". The first match in
// archive order wins, and the returned spelling is the one open_entry needs.
std::string zip_reader::find_entry(const std::string& name) const {
  for (const std::string& n : names_) {
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i) {
      char a = n[i], b = name[i];
      if (a == '\\') a = '/';
      if (b == '\\') b = '/';
      same = std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    }
    if (same) return n;
  }
  return std::string();
}

// Needs the exact stored name, since the lookup is case-sensitive. The budget is refilled here, so
// the cap applies to each entry rather than to the reader's lifetime.
bool zip_reader::open_entry(const std::string& stored_name) {
  close_entry();
  unzFile z = static_cast<unzFile>(handle_);
  if (unzLocateFile(z, stored_name.c_str(), 1) != UNZ_OK) return false;
  if (unzOpenCurrentFilePassword(z, nullptr) != UNZ_OK) return false;
  open_ = true;
  budget_ = max_entry_bytes_;
  return true;
}

int32_t zip_reader::read(void* buffer, int32_t count) {
  if (!open_) return -1;
  const int n = unzReadCurrentFile(static_cast<unzFile>(handle_), buffer, static_cast<unsigned>(count));
  if (n < 0) return -1;
  // With a cap of 100 and reads of 64 bytes, the first leaves 36 and the second returns -1; the
  // bytes it put in the buffer are not to be used.
  if (static_cast<uint64_t>(n) > budget_) return -1;
  budget_ -= static_cast<uint64_t>(n);
  return n;
}

// The flag makes repeated calls harmless, so the destructor, open_entry and read_raw can call this
// unconditionally.
void zip_reader::close_entry() {
  if (!open_) return;
  unzCloseCurrentFile(static_cast<unzFile>(handle_));
  open_ = false;
}

std::string zip_reader::read_entry(const std::string& stored_name) {
  if (!open_entry(stored_name)) raise(1500, archive_);
  std::string out;
  std::vector<char> buffer(kCopyBuffer * 8);
  for (;;) {
    const int32_t n = read(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n < 0) {
      close_entry();
      raise(1500, archive_);
    }
    if (n == 0) break;
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  // A CRC mismatch shows only when the entry is closed.
  const int rc = unzCloseCurrentFile(static_cast<unzFile>(handle_));
  // Cleared by hand because close_entry would discard the close result tested next.
  open_ = false;
  if (rc != UNZ_OK) raise(1500, archive_);
  return out;
}

zip_reader::raw_entry zip_reader::read_raw(const std::string& stored_name) {
  close_entry();
  unzFile z = static_cast<unzFile>(handle_);
  raw_entry e;
  unz_file_info64 info;
  if (unzLocateFile(z, stored_name.c_str(), 1) != UNZ_OK ||
      unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      unzOpenCurrentFile2(z, &e.method, &e.level, 1) != UNZ_OK)
    raise(1500, archive_);
  // Nothing is inflated here, so the cap is applied to the compressed size.
  if (info.compressed_size > max_entry_bytes_) {
    unzCloseCurrentFile(z);
    raise(1500, archive_);
  }
  e.name = stored_name;
  // The CRC and uncompressed size cannot be derived from the compressed bytes without inflating
  // them, so they are carried along for add_raw.
  e.crc = static_cast<uint32_t>(info.crc);
  e.uncompressed_size = info.uncompressed_size;
  e.dos_date = static_cast<uint32_t>(info.dosDate);
  e.internal_attributes = static_cast<uint16_t>(info.internal_fa);
  e.external_attributes = static_cast<uint32_t>(info.external_fa);
  std::vector<char> buffer(kCopyBuffer * 8);
  for (;;) {
    const int n = unzReadCurrentFile(z, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0 || e.bytes.size() + static_cast<size_t>(std::max(n, 0)) > info.compressed_size) {
      unzCloseCurrentFile(z);
      raise(1500, archive_);
    }
    if (n == 0) break;
    e.bytes.append(buffer.data(), static_cast<size_t>(n));
  }
  unzCloseCurrentFile(z);
  return e;
}

zip_writer::zip_writer(const std::string& path) : path_(path) {
  handle_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!handle_) raise(103, path);
}

// Finishes an archive that was never closed, but drops the result; call close() to learn whether
// the directory was written.
zip_writer::~zip_writer() {
  if (handle_) zipClose(static_cast<zipFile>(handle_), nullptr);
}

void zip_writer::add(const std::string& name, const std::string& bytes) {
  zip_fileinfo info{};
  info.dosDate = unix_to_dos_time(std::time(nullptr));
  zipFile z = static_cast<zipFile>(handle_);
  // The local header precedes the data, so minizip must be told beforehand whether the size needs
  // 64-bit fields.
  if (!z || zipOpenNewFileInZip64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                                  bytes.size() >= 0xFFFFFFFFull) != ZIP_OK)
    raise(103, path_);
  size_t done = 0;
  while (done < bytes.size()) {
    // Blocks of at most 1 MiB keep the length within unsigned: 2.5 MiB goes out as 1, 1 and 0.5.
    const unsigned n = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 20));
    if (zipWriteInFileInZip(z, bytes.data() + done, n) != ZIP_OK) raise(103, path_);
    done += n;
  }
  if (zipCloseFileInZip(z) != ZIP_OK) raise(103, path_);
}

void zip_writer::add_raw(const zip_reader::raw_entry& e) {
  zip_fileinfo info{};
  info.dosDate = e.dos_date;
  info.internal_fa = e.internal_attributes;
  info.external_fa = e.external_attributes;
  zipFile z = static_cast<zipFile>(handle_);
  if (!z || zipOpenNewFileInZip2_64(z, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method, e.level, 1,
                                    e.uncompressed_size >= 0xFFFFFFFFull) != ZIP_OK)
    raise(103, path_);
  size_t done = 0;
  while (done < e.bytes.size()) {
    const unsigned n = static_cast<unsigned>(std::min<size_t>(e.bytes.size() - done, 1u << 20));
    if (zipWriteInFileInZip(z, e.bytes.data() + done, n) != ZIP_OK) raise(103, path_);
    done += n;
  }
  // minizip saw only compressed bytes, so the original size and CRC must be supplied.
  if (zipCloseFileInZipRaw64(z, e.uncompressed_size, e.crc) != ZIP_OK) raise(103, path_);
}

void zip_writer::close() {
  zipFile z = static_cast<zipFile>(handle_);
  // Cleared before zipClose so that the destructor cannot close the handle again when raise
  // throws. A later add or close then raises 103.
  handle_ = nullptr;
  if (!z || zipClose(z, nullptr) != ZIP_OK) raise(103, path_);
}

}  // namespace tabrix::io
