/*
 * Reads or writes a file block by block through one buffer, at offsets it tracks itself.
 * buffer_position_ is the file offset of the buffer's first byte and cursor_ the place inside it,
 * so their sum is the current position. For a reader, filled_ counts the loaded bytes and fill()
 * fetches the next block; for a writer it stays at the buffer size and flush_block() empties the
 * buffer. The last partial block goes out in close(), which also puts a replacement in place of
 * the old file.
 */
#include "libs/common/files/unbuffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "libs/common/streams/stream_errors.h"
#include "libs/common/text/byte_search.h"

namespace tabrix::common {

unbuffered_file::unbuffered_file(const work_string& name, int32_t create_mode, int32_t writable, int32_t retry_ms,
                                 int32_t buffer_size)
    : name_(name), target_(name), writable_(writable ? 1 : 0), unwinding_at_start_(std::uncaught_exceptions()) {
  if (create_mode < 0 || create_mode > 3) throw db_exception(107, name_);
  const std::string path = name.str();
  if (path.empty()) throw db_exception(117, name_);
  // Mode 3 replaces only when writing; a reader given mode 3 opens the existing file like mode 0.
  replacing_ = writable_ && create_mode == 3;
  int flags = O_CLOEXEC | (writable_ ? O_WRONLY : O_RDONLY);
  if (create_mode == 1) {
    flags |= O_CREAT | O_EXCL;
  } else if (create_mode == 2) {
    flags |= O_CREAT;
  }
  if (replacing_) {
    // A private temporary beside the target: nothing else holds it, so no lock is waited for.
    if (!staged_.open(path, FileAccess::LikeTarget)) throw_open_error(errno, target_, true, "uf");
    // staged_ owns this descriptor. Having it set also skips the open and lock loop below.
    fd_ = staged_.descriptor();
  }
  // Each round opens the file anew, so a file swapped in during the wait is the one that gets
  // locked. With retry_ms 500 there are tries at 0, 250 and 500 ms before error 102.
  for (int32_t waited = 0; fd_ < 0; waited += 250) {
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) throw_open_error(errno, target_, true, "uf");
    struct flock fl {};
    fl.l_type = writable_ ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    // The zeroed start and length cover the whole file. An open file description lock also
    // conflicts between two opens within one process, which an ordinary POSIX lock would not.
    if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) break;
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err != EAGAIN && err != EACCES) throw_open_error(err, target_, true, "uf");
    if (waited >= retry_ms) throw db_exception(102, target_);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  struct statvfs vs {};
  const int64_t block = fstatvfs(fd_, &vs) == 0 && vs.f_bsize > 0 ? static_cast<int64_t>(vs.f_bsize) : 4096;
  const int64_t wanted = std::max<int64_t>(buffer_size, 1);
  // Rounds up to whole file system blocks: 5000 with 4096-byte blocks gives 8192, and 0 gives one
  // block.
  buffer_.resize(static_cast<size_t>((wanted + block - 1) / block * block));
  filled_ = writable_ ? static_cast<int32_t>(buffer_.size()) : 0;
  detect_text_kind(1000, true);
  seek(0, 0);
}

// Returns true even when no byte was left, so callers compare cursor_ with filled_ again. A file
// of exactly one buffer needs this: the first fill is complete, and only the second, with 0 bytes,
// sets at_end_.
bool unbuffered_file::fill() {
  if (at_end_) return false;
  buffer_position_ += cursor_;
  cursor_ = 0;
  ssize_t got = 0;
  const size_t want = buffer_.size();
  while (static_cast<size_t>(got) < want) {
    const ssize_t n = ::pread(fd_, buffer_.data() + got, want - static_cast<size_t>(got), buffer_position_ + got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw file_io_failed(target_);
    }
    if (n == 0) break;
    got += n;
  }
  filled_ = static_cast<int32_t>(got);
  if (static_cast<size_t>(got) < want) at_end_ = true;
  return true;
}

int32_t unbuffered_file::read_some(void* out, int32_t count) {
  if (writable_) return 0;
  int32_t copied = 0;
  while (copied < count) {
    if (cursor_ == filled_ && !fill()) break;
    if (cursor_ == filled_) break;
    const int32_t n = std::min(count - copied, filled_ - cursor_);
    std::memcpy(static_cast<char*>(out) + copied, buffer_.data() + cursor_, static_cast<size_t>(n));
    cursor_ += n;
    copied += n;
  }
  return copied;
}

// A short read throws, though the bytes that were there have been copied and the position has
// moved past them.
void unbuffered_file::read(void* out, int32_t count) {
  if (count > 0 && read_some(out, count) < count) throw file_io_failed(target_);
}

int32_t unbuffered_file::more() {
  if (writable_) return 0;
  if (cursor_ < filled_) return 1;
  fill();
  return cursor_ < filled_ ? 1 : 0;
}

// Stores at most size bytes, line end included, and adds no terminating zero. A return of 0 from a
// reader with a positive size means the end of the file.
int32_t unbuffered_file::get_line(char* out, int32_t size) {
  if (writable_ || size <= 0) return 0;
  int32_t stored = 0;
  while (stored < size) {
    const int32_t avail = std::min(size - stored, filled_ - cursor_);
    const char* start = buffer_.data() + cursor_;
    const char* hit = find_either_byte(start, avail, '\r', '\n');
    const int32_t n = static_cast<int32_t>(hit - start);
    std::memcpy(out + stored, start, static_cast<size_t>(n));
    stored += n;
    cursor_ += n;
    if (n < avail || stored == size) break;
    if (cursor_ == filled_ && !fill()) break;
    if (cursor_ == filled_) break;
  }
  if (stored < size && cursor_ < filled_) {
    const char c = buffer_[static_cast<size_t>(cursor_)];
    if (c == '\n') {
      out[stored++] = c;
      ++cursor_;
    } else if (c == '\r') {
      out[stored++] = c;
      ++cursor_;
      // The CR was the buffer's last byte, so the next block is needed to see whether an LF
      // belongs to it.
      if (cursor_ == filled_) fill();
      if (stored < size && cursor_ < filled_ && buffer_[static_cast<size_t>(cursor_)] == '\n') {
        out[stored++] = '\n';
        ++cursor_;
      }
    }
  }
  return stored;
}

work_string unbuffered_file::read_line() {
  std::string line;
  char piece[512];
  for (;;) {
    const int32_t n = get_line(piece, sizeof piece);
    line.append(piece, static_cast<size_t>(n));
    // A full piece without a line end means the line goes on: 1000 characters come as 512 and then
    // 488 plus the line end.
    if (n < static_cast<int32_t>(sizeof piece) || piece[n - 1] == '\n' || piece[n - 1] == '\r') {
      // A lone CR at a piece boundary may still be followed by its LF.
      if (n > 0 && piece[n - 1] == '\r' && cursor_ < filled_ && buffer_[static_cast<size_t>(cursor_)] == '\n') ++cursor_;
      break;
    }
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return work_string(std::string_view(line));
}

// Counts the line end too: abc followed by CR LF returns 5, and a last line without an end returns
// just its length.
int32_t unbuffered_file::skip_line() {
  if (writable_) return 0;
  int32_t passed = 0;
  for (;;) {
    if (cursor_ == filled_ && !fill()) return passed;
    if (cursor_ == filled_) return passed;
    const char* start = buffer_.data() + cursor_;
    const char* hit = find_either_byte(start, filled_ - cursor_, '\r', '\n');
    const int32_t n = static_cast<int32_t>(hit - start);
    passed += n;
    cursor_ += n;
    if (cursor_ < filled_) break;
  }
  const char c = buffer_[static_cast<size_t>(cursor_)];
  ++cursor_;
  ++passed;
  if (c == '\r') {
    if (cursor_ == filled_) fill();
    if (cursor_ < filled_ && buffer_[static_cast<size_t>(cursor_)] == '\n') {
      ++cursor_;
      ++passed;
    }
  }
  return passed;
}

void unbuffered_file::seek_raw(int64_t p) {
  if (p < 0) throw db_exception(110, target_);
  const int64_t size = static_cast<int64_t>(buffer_.size());
  // Blocks start at multiples of the buffer size: with 4096, position 5000 loads from 4096 and
  // sets cursor_ to 904.
  const int64_t aligned = p - p % size;
  if (aligned == buffer_position_ && filled_ != 0) {
    cursor_ = static_cast<int32_t>(p - aligned);
    return;
  }
  // Without this reset fill() would refuse to load after the end had once been reached.
  at_end_ = false;
  filled_ = 0;
  cursor_ = 0;
  buffer_position_ = aligned;
  fill();
  cursor_ = static_cast<int32_t>(p - aligned);
}

void unbuffered_file::seek(int64_t offset, int origin) {
  if (writable_) return;
  if (origin == 0) {
    // Only this origin skips the mark; the other two work with plain file offsets.
    seek_raw(data_start + offset);
  } else if (origin == 1) {
    const int64_t c = buffer_position_ + cursor_;
    if (offset < 0 && -offset > c) throw db_exception(110, target_);
    seek_raw(c + offset);
  } else {
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw db_exception(110, target_);
    seek_raw(st.st_size + offset);
  }
}

void unbuffered_file::set_size(int64_t size) {
  if (size != 0) return;
  if (ftruncate(fd_, 0) != 0) throw file_io_failed(target_);
  // Bytes not yet flushed are dropped as well, and the next block is written at offset 0.
  buffer_position_ = 0;
  cursor_ = 0;
}

void unbuffered_file::write(const void* data, int32_t count) {
  if (!writable_) throw db_exception(107, target_);
  const auto* p = static_cast<const char*>(data);
  while (count > 0) {
    const int32_t n = std::min(count, filled_ - cursor_);
    std::memcpy(buffer_.data() + cursor_, p, static_cast<size_t>(n));
    cursor_ += n;
    p += n;
    count -= n;
    // Flushing as soon as the buffer is full leaves room for the next pass, so n is never 0 in
    // this loop.
    if (cursor_ == filled_) flush_block();
  }
}

void unbuffered_file::flush_block() {
  int32_t done = 0;
  while (done < cursor_) {
    // pwrite may take fewer bytes than asked, so the loop goes on from done.
    const ssize_t n = ::pwrite(fd_, buffer_.data() + done, static_cast<size_t>(cursor_ - done), buffer_position_ + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw db_exception(errno == ENOSPC ? 113 : 103, target_);
    }
    done += static_cast<int32_t>(n);
  }
  buffer_position_ += cursor_;
  cursor_ = 0;
}

void unbuffered_file::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  try {
    if (writable_) {
      flush_block();
      // Mode 2 opens an existing file without emptying it, so the old tail is cut here: 40 bytes
      // written over 100 leave 40. A replacement skips fsync because commit() syncs the temporary.
      if (ftruncate(fd, buffer_position_) != 0 || (!replacing_ && fsync(fd) != 0)) throw file_io_failed(target_);
    }
  } catch (...) {
    // Cleared before the rethrow so that the destructor does not close a second time.
    fd_ = -1;
    if (replacing_) staged_.abandon();
    else ::close(fd);
    throw;
  }
  fd_ = -1;
  if (replacing_) {
    if (!staged_.commit()) throw file_io_failed(target_);
  } else if (::close(fd) != 0) {
    throw file_io_failed(target_);
  }
}

unbuffered_file::~unbuffered_file() {
  if (fd_ < 0) return;
  // Comparing with the count taken at construction lets a writer created during another
  // exception's unwinding still finish normally.
  if (std::uncaught_exceptions() > unwinding_at_start_) {  // interrupted: keep the old file
    if (!replacing_) ::close(fd_);  // a replacement's temporary goes with staged_
    return;
  }
  try {
    close();
  } catch (const db_exception&) {
    // Destructors cannot report; writers that must know call close() first.
  }
}

}  // namespace tabrix::common
