/*
 * Implements reads, writes, positioning and resizing over one contiguous byte vector. Reads are
 * checked against the number of valid bytes, while writes are checked against the capacity and may
 * enlarge the vector through reserve before they store anything, then raise the valid size if they
 * ended beyond it. Reads and writes move the same position, so reading back what was just written
 * needs a seek first.
 */
#include "libs/common/streams/ram_file.h"

#include <cstring>

#include "libs/common/errors/db_exception.h"
#include "libs/common/streams/stream_errors.h"

namespace tabrix::common {
namespace {

const work_string& internal_name() {
  static const work_string name("internal RAM file");
  return name;
}

}  // namespace

// The capacity is only allocated: size_ stays 0, so a new file reads as empty whatever its
// capacity. A negative capacity counts as 0.
ram_file::ram_file(const work_string& name, int64_t capacity, int32_t resizable)
    : resizable_(resizable), name_(name) {
  if (capacity > kMaxSize) throw db_exception(118);
  buffer_.resize(static_cast<size_t>(capacity < 0 ? 0 : capacity));
}

void ram_file::require(int64_t count) const {
  if (position_ + count > size_) throw file_io_failed(name_);
}

int32_t ram_file::read_some(void* buffer, int32_t count) {
  const int64_t n = std::min<int64_t>(count, size_ - position_);
  if (n <= 0) return 0;
  std::memcpy(buffer, buffer_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

void ram_file::read(void* buffer, int32_t count) {
  if (count <= 0) return;
  require(count);
  std::memcpy(buffer, buffer_.data() + position_, static_cast<size_t>(count));
  position_ += count;
}

void ram_file::skip(int64_t count) {
  require(count);
  position_ += count;
}

// With "ab\ncd" and size 10 this stores "ab", returns 2 and leaves the position at 3. With size 3
// it stops before the line feed, and the next call returns 0 for it. As 0 also comes back at the
// end, more() must tell the two apart.
int32_t ram_file::get_line(char* buffer, int32_t size) {
  int32_t stored = 0;
  while (stored < size - 1 && position_ < size_) {
    const char c = static_cast<char>(buffer_[static_cast<size_t>(position_++)]);
    if (c == '\n') break;
    buffer[stored++] = c;
  }
  if (size > 0) buffer[stored] = '\0';
  return stored;
}

void ram_file::seek(int64_t offset, int origin) {
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = position_ + offset; break;
    case 2: target = size_ + offset; break;
    default: throw db_exception(110, name_);
  }
  if (target < 0 || target > kMaxSize || target > size_) throw db_exception(110, name_);
  position_ = target;
}

void ram_file::seek_to(int64_t position) {
  if (position > kMaxSize) throw db_exception(110, name_);
  seek(position, 0);
}

// Leaves the position at the new end, whereas set_size moves it only when it would lie past the
// end.
void ram_file::grow(int64_t size) {
  if (!resizable_) throw db_exception(112, internal_name());
  if (size > kMaxSize) throw db_exception(118);
  if (size > capacity()) reserve(size);
  size_ = size;
  position_ = size;
}

void ram_file::set_size(int64_t size) {
  if (!resizable_) throw db_exception(112, internal_name());
  if (size > kMaxSize) throw db_exception(118);
  if (size > capacity()) reserve(size);  // the buffer always holds the valid bytes
  size_ = size;
  if (position_ > size_) position_ = size_;
}

// Doubles from the current capacity: 100 with a request for 350 goes to 200, then 400, and the
// result is capped at kMaxSize. Requests within the capacity return before the resizable test, so
// a fixed file fails only beyond it.
void ram_file::reserve(int64_t count) {
  if (count <= capacity()) return;
  if (!resizable_) throw db_exception(111, internal_name());
  if (count > kMaxSize) throw db_exception(118);
  int64_t c = std::max<int64_t>(capacity(), 1);
  while (c < count) c *= 2;
  buffer_.resize(static_cast<size_t>(std::min(c, kMaxSize)));
}

void ram_file::write(const void* data, int32_t count) {
  if (count <= 0) return;
  const int64_t end = position_ + count;
  if (end > capacity()) reserve(end);
  std::memcpy(buffer_.data() + position_, data, static_cast<size_t>(count));
  position_ = end;
  size_ = std::max(size_, end);
}

// Advances without storing: the range keeps what the buffer already holds, zeros where nothing was
// ever written.
void ram_file::write_filler(int32_t count) {
  if (count <= 0) return;
  const int64_t end = position_ + count;
  if (end > capacity()) reserve(end);
  position_ = end;
  size_ = std::max(size_, end);
}

}  // namespace tabrix::common
