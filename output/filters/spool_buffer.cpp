/*
 * Collects output bytes in a string that either stays in memory or goes to disk as one document at
 * the end. Text and hexadecimal helpers funnel into WriteBytes, which each spool implements.
 * RamSpool appends, and its Seek cuts the text back; DiskSpool keeps a write position, so after
 * its Seek new bytes overwrite old ones and the tail stays. Nothing reaches the target file before
 * Close, which the destructor also calls on an open spool, so a caller that wants the old file
 * kept must call Discard first.
 */
#include "output/filters/spool_buffer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/files/staged_file.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;

int Spool::Puts(const char* text) { return text ? WriteBytes(text, static_cast<int>(std::strlen(text))) : 0; }

void Spool::AppendFileHex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const char kDigits[] = "0123456789abcdef";
  const size_t block = static_cast<size_t>(HexLineBlock());
  std::string hex;
  hex.reserve(data.size() * 2 + data.size() / 128 + 2);
  for (size_t i = 0; i < data.size(); ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
    // With a block of 256, a line break follows each 512 digits; a block of 0 gives one unbroken
    // run and must not reach the modulo.
    if (block && (i + 1) % block == 0) hex += "\r\n";
  }
  Write(hex);
}

// The whole of what was written is searched, so patterns near the start of a short document are
// found as well (reopening a short document must find its final brace).
int Spool::FindLast(const std::string& pattern) const {
  const std::string& bytes = Contents();
  if (pattern.empty() || pattern.size() > bytes.size()) return -1;
  const size_t at = bytes.rfind(pattern);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

RamSpool::RamSpool(int initial) : capacity_(initial <= 0 ? 100 : initial) { bytes_.reserve(capacity_); }

void RamSpool::Reserve(int n) {
  if (n <= capacity_) return;
  while (capacity_ < n) capacity_ *= 2;
  bytes_.reserve(capacity_);
}

int RamSpool::WriteBytes(const char* data, int count) {
  if (count <= 0) return 0;
  Reserve(static_cast<int>(bytes_.size()) + count);
  bytes_.append(data, count);
  return count;
}

int RamSpool::Seek(int offset) {
  if (offset < 0 || offset >= capacity_) return 0;
  bytes_.resize(offset);
  return 1;
}

namespace {
}  // namespace

DiskSpool::DiskSpool(const std::string& path, const char* mode) : path_(path) {
  const char* m = mode ? mode : "wb+";
  // The spool stays closed in this mode, so writes return 0 and Close succeeds without touching
  // the file that the filter writes itself.
  if (equal_ignoring_case(m, "skip")) return;
  if (std::strchr(m, 'r') || std::strchr(m, 'a')) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return;
    position_ = std::strchr(m, 'a') ? bytes_.size() : 0;
  } else {
    // Fail now, as an open would, when the folder does not exist or is not writable.
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that a path such as "/a.txt" checks "/" and not an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK) != 0) return;
  }
  open_ = true;
}

DiskSpool::~DiskSpool() {
  if (!open_) return;
  // The destructor cannot return the failure; the pending error tells the caller.
  Close();
}

int DiskSpool::WriteBytes(const char* data, int count) {
  if (!open_ || count <= 0) return 0;
  const size_t n = static_cast<size_t>(count);
  // A seek past the end leaves a gap, which is filled with zero bytes here; otherwise the
  // subtraction below would wrap around.
  if (position_ > bytes_.size()) bytes_.resize(position_, '\0');
  // Bytes under the write position are replaced and the rest extends the document: 5 bytes written
  // at position 4 of 6 replace 2 and leave 9.
  const size_t overlap = std::min(n, bytes_.size() - position_);
  bytes_.replace(position_, overlap, data, n);
  position_ += n;
  return count;
}

int DiskSpool::Seek(int offset) { return SeekFrom(offset, SEEK_SET); }

int DiskSpool::SeekFrom(int offset, int origin) {
  long base = origin == SEEK_END ? static_cast<long>(bytes_.size()) : origin == SEEK_CUR ? static_cast<long>(position_) : 0;
  const long target = base + offset;
  if (target < 0) return 0;
  position_ = static_cast<size_t>(target);
  return 1;
}

bool DiskSpool::Close() {
  if (!open_) return true;
  // Cleared before the write, so that after a failure neither a second Close nor the destructor
  // tries again.
  open_ = false;
  std::string why;
  if (!tabrix::common::replace_file_contents(path_, bytes_, tabrix::common::FileAccess::LikeTarget, &why)) {
    SetErrorText(kErrUnableToOpen, vstring(path_.c_str()), vstring(why.c_str()));
    return false;
  }
  return true;
}
