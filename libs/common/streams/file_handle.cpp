/*
 * Implements a locked, buffered disk file with typed, byte-order-aware reads and writes. A handle
 * gets its stream from the pool or from open_stream, which opens, locks and if asked truncates the
 * file; release_stream later parks or closes it. Sequential reads and writes pass through
 * set_direction, because one stdio stream serves both ways and needs a reposition between them.
 * Typed values go through the item and array templates, which reverse bytes when the file order is
 * not 1. scratch_ is shared by array writes, verification and block moves, so its contents last
 * only for one call.
 */
#include "libs/common/streams/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "libs/common/encodings/foreign_floats.h"
#include "libs/common/errors/library_state.h"
#include "libs/common/streams/file_handle_pool.h"
#include "libs/common/streams/subfile_handle.h"

namespace tabrix::common {
namespace {

// Reverses the bytes of a scalar, so a 16-bit 0x0102 becomes 0x0201; one-byte types come back
// unchanged.
template <typename T>
T reversed(T v) {
  auto* p = reinterpret_cast<uint8_t*>(&v);
  std::reverse(p, p + sizeof(T));
  return v;
}

enum class open_result { ok, sharing, failed };

// Windows-style share modes through open-file-description locks (held by this descriptor only,
// released when it is closed).
bool lock_share_mode(int fd, bool writable) {
  // Zero start and length cover the whole file, including bytes added later. The zeroed l_pid is
  // also required for open-file-description locks.
  struct flock fl {};
  fl.l_type = writable ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

file_handle::file_handle(const work_string& name, int32_t create_mode, int32_t writable, int32_t retry_ms,
                         int32_t file_byte_order, int32_t pooled)
    : name_(name), create_mode_(create_mode), writable_(writable ? 1 : 0), file_byte_order_(file_byte_order),
      pooled_(pooled) {
  if (create_mode < 0 || create_mode > 3) throw db_exception(107, name_);
  // The pool may hand back a writable stream for a read-only request, so copies are passed and the
  // handle adopts the parked values only when a stream is returned.
  int32_t parked_mode = create_mode_, parked_writable = writable_;
  if (pooled_) stream_ = file_handle_pool_take(name_, parked_mode, parked_writable);
  if (stream_) {
    create_mode_ = parked_mode;
    writable_ = parked_writable;
    // A reused stream skips open_stream, so the cut to length 0 has to be done here. The
    // destructor does not run when a constructor throws, hence the explicit fclose.
    if (create_mode_ == 3 && ftruncate(fileno(stream_), 0) != 0) {
      std::fclose(stream_);
      stream_ = nullptr;
      throw file_io_failed(name_);
    }
  } else {
    open_stream(retry_ms);
  }
  // 1 means writing and 0 reading; a writable handle starts out ready to write, and the first read
  // switches it.
  direction_ = writable_;
  open_ = 1;
}

// borrowed_ makes release_stream leave the stream alone, and the byte order keeps its default of
// 1, so typed values are not reversed.
file_handle::file_handle(FILE* stream, int32_t writable)
    : stream_(stream), writable_(writable ? 1 : 0), direction_(writable ? 1 : 0), borrowed_(1), open_(1) {}

// Each attempt opens the file afresh and tries the lock once; only a lock conflict is retried.
// Waiting goes in steps of 250 ms: a retry_ms of 0 gives one attempt, while 600 gives attempts at
// about 0, 250, 500 and 750 ms before error 102.
void file_handle::open_stream(int32_t retry_ms) {
  int flags = O_CLOEXEC | (writable_ ? O_RDWR : O_RDONLY);
  if (create_mode_ == 1) flags |= O_CREAT | O_EXCL;
  if (create_mode_ >= 2) flags |= O_CREAT;
  const std::string path = name_.str();
  if (path.empty()) throw db_exception(117, name_);
  for (int32_t waited = 0;; waited += 250) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) throw_open_error(errno, name_, create_mode_ == 0, "fh");
    struct stat st {};
    // Opening a directory read-only succeeds on POSIX systems, so it has to be refused explicitly.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      throw db_exception(101, name_);
    }
    if (lock_share_mode(fd, writable_ != 0)) {
      // Cut only once the file is ours, so a refused open never truncates another's file.
      if (create_mode_ == 3 && writable_ && ftruncate(fd, 0) != 0) {
        // close may change errno, so the cause is saved first.
        const int err = errno;
        ::close(fd);
        throw_open_error(err, name_, create_mode_ == 0, "fh");
      }
      // From here the stream owns the descriptor, and fclose will also drop the lock. Neither mode
      // string truncates the file.
      stream_ = fdopen(fd, writable_ ? "r+b" : "rb");
      if (!stream_) {
        const int err = errno;
        ::close(fd);
        throw_open_error(err, name_, create_mode_ == 0, "fh");
      }
      return;
    }
    const int err = errno;
    ::close(fd);
    // These two codes mean that another descriptor holds a conflicting lock; anything else is a
    // real failure and is not retried.
    if (err != EAGAIN && err != EACCES) throw_open_error(err, name_, create_mode_ == 0, "fh");
    if (waited >= retry_ms) throw db_exception(102, name_);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

// Returns false when buffered data could not be written or the stream could not be closed.
// Clearing open_ first makes a second call harmless, so the destructor does nothing after close().
// An owned stream_ becomes null here, so no further I/O may follow on the handle.
bool file_handle::release_stream() {
  if (!open_) return true;
  open_ = 0;
  if (borrowed_) return true;
  FILE* s = stream_;
  stream_ = nullptr;
  if (pooled_) {
    // Flushing before parking reports write errors to this handle, while its owner can still learn
    // of them.
    if (std::fflush(s) != 0) {
      std::fclose(s);
      return false;
    }
    // When the pool refuses the stream, ownership stays here and it is closed below.
    if (file_handle_pool_park(name_, create_mode_, writable_, s)) return true;
  }
  return std::fclose(s) == 0;
}

void file_handle::close() {
  if (!release_stream()) throw file_io_failed(name_);
}

// A destructor must not throw, so a failed close goes to the library's report callback, or to
// stderr when none is set.
file_handle::~file_handle() {
  if (!release_stream()) {
    const std::string text = "closing file '" + name_.str() + "' failed: " + std::strerror(errno);
    library_state& s = this_library();
    if (s.report) {
      s.report(text.c_str());
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  }
}

void file_handle::flush() {
  if (std::fflush(stream_) != 0) throw file_io_failed(name_);
}

void file_handle::sync() {
  // fsync covers only what the kernel already has, so the stdio buffer must be emptied first.
  flush();
  if (fsync(fileno(stream_)) != 0) throw file_io_failed(name_);
}

// Standard C requires a flush or reposition between writing and reading on one stream, and a
// reposition before writing after a read. A seek by 0 satisfies both without moving the position.
// Asking a read-only handle to write raises 107.
void file_handle::set_direction(int32_t direction) {
  if (direction == direction_) return;
  if (direction == 1 && !writable_) throw db_exception(107, name_);
  if (fseeko(stream_, 0, SEEK_CUR) != 0) throw file_io_failed(name_);
  direction_ = direction;
}

int32_t file_handle::read_some(void* buffer, int32_t count) {
  set_direction(0);
  if (count <= 0) return 0;
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), stream_);
  // A short count without a stream error means end of file and is returned as it is; read() treats
  // the same case as a failure.
  if (n < static_cast<size_t>(count) && std::ferror(stream_)) throw file_io_failed(name_);
  return static_cast<int32_t>(n);
}

void file_handle::read(void* buffer, int32_t count) {
  set_direction(0);
  if (count <= 0) return;
  if (std::fread(buffer, 1, static_cast<size_t>(count), stream_) != static_cast<size_t>(count))
    throw file_io_failed(name_);
}

// Reads and discards instead of seeking, because a seek past the end would succeed while a short
// read throws. A count of 600 is taken as 256, 256 and 88.
void file_handle::skip(int64_t count) {
  set_direction(0);
  char piece[256];
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, 256));
    if (std::fread(piece, 1, n, stream_) != n) throw file_io_failed(name_);
    count -= static_cast<int64_t>(n);
  }
}

int32_t file_handle::more() {
  set_direction(0);
  const int c = std::fgetc(stream_);
  if (c == EOF) {
    if (std::ferror(stream_)) throw file_io_failed(name_);
    return 0;
  }
  // The byte is pushed back, so the next read still sees it; stdio guarantees room for one.
  std::ungetc(c, stream_);
  return 1;
}

int32_t file_handle::get_line(char* buffer, int32_t size) {
  set_direction(0);
  if (size <= 0) return 0;
  buffer[0] = '\0';
  if (size == 1) return 0;
  // fgets stores at most size - 1 characters, so a longer line arrives over several calls. A piece
  // without a line feed is therefore either an unfinished line or the end of the file.
  if (!std::fgets(buffer, size, stream_)) {
    if (std::ferror(stream_)) throw file_io_failed(name_);
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int32_t>(std::strlen(buffer));
}

template <typename T>
T file_handle::read_item() {
  set_direction(0);
  T v;
  if (std::fread(&v, sizeof v, 1, stream_) != 1) throw file_io_failed(name_);
  // Order 1 is passed through unchanged, which takes the host itself to be least significant byte
  // first.
  return file_byte_order_ != 1 ? reversed(v) : v;
}

char file_handle::read_char() { return read_item<char>(); }
uint8_t file_handle::read_uchar() { return read_item<uint8_t>(); }
int16_t file_handle::read_short() { return read_item<int16_t>(); }
int32_t file_handle::read_int() { return read_item<int32_t>(); }
float file_handle::read_float() { return read_item<float>(); }
double file_handle::read_double() { return read_item<double>(); }

template <typename T>
int32_t file_handle::read_array(T* values, int32_t count) {
  set_direction(0);
  if (count <= 0) return 0;
  if (std::fread(values, sizeof(T), static_cast<size_t>(count), stream_) != static_cast<size_t>(count))
    throw file_io_failed(name_);
  // Values are reversed in place in the caller's array, after the whole block has been read.
  if (file_byte_order_ != 1)
    for (int32_t i = 0; i < count; ++i) values[i] = reversed(values[i]);
  return count;
}

int32_t file_handle::read_shorts(int16_t* v, int32_t n) { return read_array(v, n); }
int32_t file_handle::read_ints(int32_t* v, int32_t n) { return read_array(v, n); }
int32_t file_handle::read_floats(float* v, int32_t n) { return read_array(v, n); }
int32_t file_handle::read_doubles(double* v, int32_t n) { return read_array(v, n); }

void file_handle::seek_to(int64_t position) {
  if (fseeko(stream_, position, SEEK_SET) != 0) throw db_exception(110, name_);
}

void file_handle::seek(int64_t offset, int origin) {
  // 1 is relative to the current position and 2 to the end; other values count from the start.
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  if (fseeko(stream_, offset, whence) != 0) throw db_exception(110, name_);
}

int64_t file_handle::tell() {
  const int64_t p = ftello(stream_);
  if (p < 0) throw file_io_failed(name_);
  return p;
}

// Only lengthens: a file already at or above size is left alone, with the position at its end.
// Growing from 100 to 1000 bytes writes 900 zeros.
void file_handle::grow(int64_t size) {
  set_direction(1);
  if (fseeko(stream_, 0, SEEK_END) != 0) throw db_exception(110, name_);
  const int64_t length = tell();
  if (length >= size) return;
  try {
    // write_zeros ends with a flush, so a full disk shows up inside this try block and the old
    // length can be restored.
    write_zeros(size - length);
  } catch (const db_exception&) {
    std::fflush(stream_);
    if (ftruncate(fileno(stream_), length) == 0) fseeko(stream_, length, SEEK_SET);
    throw db_exception(113, name_);
  }
}

void file_handle::set_size(int64_t size) {
  set_direction(1);
  // ftruncate works below the stdio buffer, so pending bytes must reach the file first or they
  // would be written after the resize. The position is not moved, even if it now lies past the
  // end.
  if (fseeko(stream_, 0, SEEK_CUR) != 0 || std::fflush(stream_) != 0) throw file_io_failed(name_);
  if (ftruncate(fileno(stream_), size) != 0) throw file_io_failed(name_);
}

void file_handle::write(const void* data, int32_t count) {
  set_direction(1);
  if (count <= 0) return;
  if (std::fwrite(data, 1, static_cast<size_t>(count), stream_) != static_cast<size_t>(count))
    throw file_io_failed(name_);
}

template <typename T>
void file_handle::write_item(T v) {
  set_direction(1);
  if (file_byte_order_ != 1) v = reversed(v);
  if (std::fwrite(&v, sizeof v, 1, stream_) != 1) throw file_io_failed(name_);
}

void file_handle::write_char(char c) { write_item(c); }
void file_handle::write_uchar(uint8_t c) { write_item(c); }
void file_handle::write_short(int16_t v) { write_item(v); }
void file_handle::write_ushort(uint16_t v) { write_item(v); }
void file_handle::write_int(int32_t v) { write_item(v); }
void file_handle::write_uint(uint32_t v) { write_item(v); }
void file_handle::write_float(float v) { write_item(v); }
void file_handle::write_double(double v) { write_item(v); }

template <typename T>
void file_handle::write_array(const T* values, int32_t count) {
  set_direction(1);
  if (count <= 0) return;
  if (file_byte_order_ == 1) {
    if (std::fwrite(values, sizeof(T), static_cast<size_t>(count), stream_) != static_cast<size_t>(count))
      throw file_io_failed(name_);
    return;
  }
  // The caller's array is const, so reversed copies go out through scratch_, 64 doubles or 256
  // shorts at a time.
  constexpr int32_t kPiece = static_cast<int32_t>(sizeof scratch_ / sizeof(T));
  T* piece = reinterpret_cast<T*>(scratch_);
  for (int32_t done = 0; done < count; done += kPiece) {
    const int32_t n = std::min(kPiece, count - done);
    for (int32_t i = 0; i < n; ++i) piece[i] = reversed(values[done + i]);
    if (std::fwrite(piece, sizeof(T), static_cast<size_t>(n), stream_) != static_cast<size_t>(n))
      throw file_io_failed(name_);
  }
}

void file_handle::write_shorts(const int16_t* v, int32_t n) { write_array(v, n); }
void file_handle::write_ints(const int32_t* v, int32_t n) { write_array(v, n); }
void file_handle::write_floats(const float* v, int32_t n) { write_array(v, n); }
void file_handle::write_doubles(const double* v, int32_t n) { write_array(v, n); }

void file_handle::write_line(const char* text, int32_t length) {
  write(text, length);
  // The line end is CR LF on every platform, as two raw bytes that ignore the file byte order.
  write("\r\n", 2);
}

// A file that ends too early raises the I/O error; differing bytes raise the verify error. On a
// mismatch the position is already past the piece of up to 256 bytes that was compared.
void file_handle::verify_bytes(const void* expected, int32_t count) {
  set_direction(0);
  const auto* want = static_cast<const uint8_t*>(expected);
  for (int32_t done = 0; done < count; done += 256) {
    const size_t n = static_cast<size_t>(std::min(256, count - done));
    if (std::fread(scratch_, 1, n, stream_) != n) throw file_io_failed(name_);
    if (std::memcmp(scratch_, want + done, n) != 0) throw file_verify_failed(name_);
  }
}

void file_handle::verify_int(int32_t expected) {
  if (read_item<int32_t>() != expected) throw file_verify_failed(name_);
}

void file_handle::verify_ints(const int32_t* expected, int32_t count) {
  auto* piece = reinterpret_cast<int32_t*>(scratch_);
  // 128 integers fill the 512-byte scratch_ exactly. read_array has already put them in host
  // order, so memcmp compares values.
  for (int32_t done = 0; done < count; done += 128) {
    const int32_t n = std::min(128, count - done);
    read_array(piece, n);
    if (std::memcmp(piece, expected + done, static_cast<size_t>(n) * 4) != 0) throw file_verify_failed(name_);
  }
}

void file_handle::verify_double(double expected) {
  const double v = read_item<double>();
  // A NaN on either side fails, even when both are NaN; 0.0 and -0.0 count as equal.
  if (std::isnan(v) || std::isnan(expected) || v != expected) throw file_verify_failed(name_);
}

void file_handle::verify_offset(int64_t expected, int32_t unit) {
  set_direction(0);
  if (read_offset(unit) != expected) throw file_verify_failed(name_);
}

double file_handle::read_ibm_double() {
  const uint64_t raw = read_item<uint64_t>();
  // The high half comes first whatever the file order, since read_item has already arranged all
  // eight bytes: 0x4110000000000000 gives {0x41100000, 0}.
  const uint32_t words[2] = {static_cast<uint32_t>(raw >> 32), static_cast<uint32_t>(raw)};
  double v;
  ibm_to_double(words, &v);
  return v;
}

void file_handle::write_ibm_double(double value) {
  uint32_t words[2];
  double_to_ibm(value, words);
  write_item((static_cast<uint64_t>(words[0]) << 32) | words[1]);
}

void file_handle::move_block(int64_t from, int64_t to, int64_t count) {
  if (count <= 0 || from == to) return;
  if (!writable_) throw db_exception(107, name_);
  // Moving toward the end over an overlap must copy the last piece first, or the source is
  // overwritten before it is read.
  const bool backwards = to > from && to < from + count;
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min<int64_t>(sizeof scratch_, count - done);
    // Moving 1000 bytes from 0 to 100 copies 512 bytes at offset 488 first, then 488 bytes at
    // offset 0.
    const int64_t offset = backwards ? count - done - n : done;
    if (fseeko(stream_, from + offset, SEEK_SET) != 0) throw db_exception(110, name_);
    if (std::fread(scratch_, 1, static_cast<size_t>(n), stream_) != static_cast<size_t>(n))
      throw file_io_failed(name_);
    if (fseeko(stream_, to + offset, SEEK_SET) != 0) throw db_exception(110, name_);
    if (std::fwrite(scratch_, 1, static_cast<size_t>(n), stream_) != static_cast<size_t>(n) ||
        std::fflush(stream_) != 0)
      throw file_io_failed(name_);
    done += n;
  }
  // The seeks above replace set_direction inside the loop. The last operation was a write, so this
  // makes the next read reposition first.
  direction_ = 1;
}

void file_handle::write_zeros(int64_t count) {
  set_direction(1);
  static const uint8_t zeros[256] = {};
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, 256));
    if (std::fwrite(zeros, 1, n, stream_) != n) throw file_io_failed(name_);
    count -= static_cast<int64_t>(n);
  }
  // Brings out write errors now rather than at a later call; grow depends on it.
  flush();
}

// Pushes onto the front of a list linked through the sub-files themselves; the handle does not own
// them.
void file_handle::add_subfile(subfile_handle* s) {
  s->next_subfile = subfiles_;
  subfiles_ = s;
  ++subfile_count_;
}

void file_handle::remove_subfile(subfile_handle* s) {
  // Walking the links rather than the nodes lets the first entry be unlinked like the others; an s
  // that is not listed changes nothing there.
  for (subfile_handle** p = &subfiles_; *p; p = &(*p)->next_subfile) {
    if (*p == s) {
      *p = s->next_subfile;
      --subfile_count_;
      break;
    }
  }
  // Prevents current_subfile from pointing at a sub-file that has left the list.
  if (current_subfile == s) current_subfile = nullptr;
}

}  // namespace tabrix::common
