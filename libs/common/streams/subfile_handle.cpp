/*
 * Confines reads and writes to a fixed range of a parent file and translates positions relative to
 * the window into parent positions. A typical operation checks the range with require, calls
 * synchronise to put the shared parent stream where this window left off, lets the parent do the
 * transfer and finally calls advance. That order matters: a refused request leaves the parent
 * untouched, and a transfer that throws leaves position_ unchanged.
 */
#include "libs/common/streams/subfile_handle.h"

#include <algorithm>

namespace tabrix::common {

subfile_handle::subfile_handle(file_handle& parent, int64_t start, int64_t length, int32_t writing)
    : parent_(parent), writing_(writing), start_(start), length_(length) {
  // Tested before add_subfile, because a constructor that throws runs no destructor and the parent
  // would keep a pointer to a dead object.
  if (writing && !parent.writable()) throw db_exception(107, parent.name());
  parent_.seek_to(start_);
  parent_.add_subfile(this);
  parent_.current_subfile = this;
}

// Uses the parent by reference, so the parent must outlive its sub-files.
subfile_handle::~subfile_handle() { parent_.remove_subfile(this); }

// Ending exactly at length_ is allowed: at position 90 of 100, 10 bytes pass and 11 throw.
// violated_ is set first, so the violation stays visible after the exception has been caught.
void subfile_handle::require(int64_t bytes) {
  if (bytes < 0 || position_ + bytes > length_) {
    violated_ = 1;
    throw bounds_violation(parent_.name());
  }
}

// With windows A and B used in turn, each switch costs one seek, while repeated calls on the same
// window cost none.
void subfile_handle::synchronise() {
  if (parent_.current_subfile == this) return;
  parent_.current_subfile = this;
  parent_.seek_to(start_ + position_);
}

// extent_ is the furthest position reached and never shrinks, so going back to overwrite earlier
// bytes keeps the end.
void subfile_handle::advance(int64_t bytes) {
  position_ += bytes;
  extent_ = std::max(extent_, position_);
}

// Clips the request to the window instead of throwing, and treats a negative count as 0. The
// clipped amount is then demanded in full from the parent's read, so a parent file that ends
// inside the window is an error, not a short read.
int32_t subfile_handle::read_some(void* buffer, int32_t count) {
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(std::max(count, 0), length_ - position_));
  synchronise();
  parent_.read(buffer, n);
  advance(n);
  return n;
}

void subfile_handle::read(void* buffer, int32_t count) {
  require(count);
  synchronise();
  parent_.read(buffer, count);
  advance(count);
}

void subfile_handle::skip(int64_t count) {
  require(count);
  synchronise();
  parent_.skip(count);
  advance(count);
}

int32_t subfile_handle::more() { return position_ < (writing_ ? extent_ : length_) ? 1 : 0; }

int32_t subfile_handle::get_line(char* buffer, int32_t size) {
  synchronise();
  // The extra 1 leaves room for the NUL: with 10 bytes left the size is at most 11, which admits
  // 10 characters.
  const int32_t n = parent_.get_line(buffer, static_cast<int32_t>(std::min<int64_t>(size, length_ - position_ + 1)));
  advance(n);
  return n;
}

// Calls the parent's method of the same name, so the parent's handling of byte order applies and
// not this object's byte_order.
#define TABRIX_SUB_READ(name, T)  \
  T subfile_handle::name() {      \
    require(sizeof(T));           \
    synchronise();                \
    const T v = parent_.name();   \
    advance(sizeof(T));           \
    return v;                     \
  }
TABRIX_SUB_READ(read_char, char)
TABRIX_SUB_READ(read_uchar, uint8_t)
TABRIX_SUB_READ(read_short, int16_t)
TABRIX_SUB_READ(read_int, int32_t)
TABRIX_SUB_READ(read_float, float)
TABRIX_SUB_READ(read_double, double)
#undef TABRIX_SUB_READ

#define TABRIX_SUB_READ_ARRAY(name, T)                         \
  int32_t subfile_handle::name(T* values, int32_t count) {     \
    if (count <= 0) return 0;                                  \
    require(static_cast<int64_t>(count) * sizeof(T));          \
    synchronise();                                             \
    parent_.name(values, count);                               \
    advance(static_cast<int64_t>(count) * sizeof(T));          \
    return count;                                              \
  }
TABRIX_SUB_READ_ARRAY(read_ints, int32_t)
TABRIX_SUB_READ_ARRAY(read_floats, float)
TABRIX_SUB_READ_ARRAY(read_doubles, double)
#undef TABRIX_SUB_READ_ARRAY

void subfile_handle::seek(int64_t offset, int origin) {
  // Targets are parent positions: with start 1000, position 50, origin 1 and offset 20 the target
  // is 1070 and position_ becomes 70. For a writing sub-file, origin 2 counts from the extent, not
  // from the full length.
  int64_t target;
  switch (origin) {
    case 0: target = start_ + offset; break;
    case 1: target = start_ + position_ + offset; break;
    case 2: target = start_ + (writing_ ? extent_ : length_) + offset; break;
    default: throw db_exception(110, parent_.name());
  }
  // The position just behind the window is valid. A refused seek leaves both the parent and
  // position_ where they were.
  if (target < start_ || target > start_ + length_) {
    violated_ = 1;
    throw bounds_violation(parent_.name());
  }
  parent_.seek_to(target);
  position_ = target - start_;
  parent_.current_subfile = this;
}

void subfile_handle::write(const void* data, int32_t count) {
  if (count <= 0) return;
  require(count);
  synchronise();
  parent_.write(data, count);
  advance(count);
}

// The window check covers the whole value, so one that would straddle the end is refused before
// any byte of it is written.
#define TABRIX_SUB_WRITE(name, T) \
  void subfile_handle::name(T v) { \
    require(sizeof(T));            \
    synchronise();                 \
    parent_.name(v);               \
    advance(sizeof(T));            \
  }
TABRIX_SUB_WRITE(write_char, char)
TABRIX_SUB_WRITE(write_uchar, uint8_t)
TABRIX_SUB_WRITE(write_short, int16_t)
TABRIX_SUB_WRITE(write_ushort, uint16_t)
TABRIX_SUB_WRITE(write_int, int32_t)
TABRIX_SUB_WRITE(write_uint, uint32_t)
TABRIX_SUB_WRITE(write_float, float)
TABRIX_SUB_WRITE(write_double, double)
#undef TABRIX_SUB_WRITE

#define TABRIX_SUB_WRITE_ARRAY(name, T)                            \
  void subfile_handle::name(const T* values, int32_t count) {      \
    if (count <= 0) return;                                        \
    require(static_cast<int64_t>(count) * sizeof(T));              \
    synchronise();                                                 \
    parent_.name(values, count);                                   \
    advance(static_cast<int64_t>(count) * sizeof(T));              \
  }
TABRIX_SUB_WRITE_ARRAY(write_ints, int32_t)
TABRIX_SUB_WRITE_ARRAY(write_floats, float)
TABRIX_SUB_WRITE_ARRAY(write_doubles, double)
#undef TABRIX_SUB_WRITE_ARRAY

void subfile_handle::write_filler(int32_t count) {
  if (count <= 0) return;
  require(count);
  synchronise();
  // Filler goes to the parent's write_zeros, not through the generic loop that writes "X", and it
  // counts towards the extent like other written data.
  parent_.write_zeros(count);
  advance(count);
}

}  // namespace tabrix::common
