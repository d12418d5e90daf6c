/*
 * Implements a copy-on-write text: handles share a counted block, and a writer calls unshare first
 * to get its own. The stored count includes the terminating NUL, so even an empty text holds one
 * character. put_run treats the current length as capacity, while the caller keeps the number of
 * characters used. Concatenation and formatting build new texts and leave their inputs alone.
 */
#include "libs/common/workstring/work_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "libs/common/errors/counted_alloc.h"
#include "libs/common/errors/db_exception.h"

namespace tabrix::common {

namespace {

[[noreturn]] void out_of_memory() { throw db_exception(1929, "working array"); }

char* alloc_chars(size_t count) {
  auto* p = static_cast<char*>(db_alloc(count));
  if (!p) out_of_memory();
  return p;
}

}  // namespace

// Blocks and characters come from the counted allocator, so the library's allocation counters
// account for every text.
work_string::Block* work_string::new_block(size_t count) {
  auto* b = static_cast<Block*>(db_alloc(sizeof(Block)));
  if (!b) out_of_memory();
  b->refs = 1;
  b->count = static_cast<int32_t>(count);
  // No handle owns the block yet, so it must be freed here if its characters cannot be allocated.
  try {
    b->data = alloc_chars(count);
  } catch (...) {
    db_free(b, sizeof(Block));
    throw;
  }
  b->data[count - 1] = '\0';
  return b;
}

void work_string::release(Block* b) {
  if (b && --b->refs == 0) {
    db_free(b->data, static_cast<size_t>(b->count));
    db_free(b, sizeof(Block));
  }
}

work_string::work_string() : block_(new_block(1)) {}

work_string::work_string(const char* text) : work_string(text, text ? std::strlen(text) : 0) {}

work_string::work_string(const char* text, size_t length) : block_(new_block(length + 1)) {
  if (length) std::memcpy(block_->data, text, length);
}

work_string::work_string(const work_string& other) : block_(other.block_) { ++block_->refs; }

work_string::work_string(work_string&& other) noexcept : block_(other.block_) {
  // The source gets an empty text of its own, because the methods use block_ without a null test.
  other.block_ = new_block(1);
}

work_string& work_string::operator=(const work_string& other) {
  if (block_ != other.block_) {
    ++other.block_->refs;
    release(block_);
    block_ = other.block_;
  }
  return *this;
}

work_string& work_string::operator=(work_string&& other) noexcept {
  // After the swap the source holds this handle's old text until it is assigned or destroyed.
  if (this != &other) std::swap(block_, other.block_);
  return *this;
}

work_string::~work_string() { release(block_); }

work_string work_string::create(size_t length) { return work_string(new_block(length + 1)); }

void work_string::unshare() {
  if (block_->refs <= 1) return;
  Block* copy = new_block(block_->count);
  std::memcpy(copy->data, block_->data, block_->count);
  --block_->refs;
  block_ = copy;
}

char* work_string::mutable_data() {
  unshare();
  return block_->data;
}

void work_string::resize(size_t length) {
  unshare();
  if (static_cast<int32_t>(length + 1) == block_->count) {
    block_->data[length] = '\0';
    return;
  }
  // The new buffer is allocated before the old one is freed, so a failed request keeps the text.
  // Growing "hello" to 300 copies bytes 0 to 5, the old NUL included, leaves 6 to 299
  // uninitialised and puts a NUL at 300.
  char* fresh = alloc_chars(length + 1);
  std::memcpy(fresh, block_->data, std::min<size_t>(length, block_->count));
  fresh[length] = '\0';
  db_free(block_->data, static_cast<size_t>(block_->count));
  block_->data = fresh;
  block_->count = static_cast<int32_t>(length + 1);
}

// chars must lie outside this text, since growing frees the old buffer before the copy. No NUL is
// written after the run, so the caller ends with a resize to running_length.
void work_string::put_run(int32_t& running_length, const char* chars, size_t n) {
  unshare();
  size_t capacity = length();
  size_t need = static_cast<size_t>(running_length) + n;
  if (need > capacity) {
    // Doubling keeps many short puts cheap, as the text is not copied for each of them.
    size_t grown = capacity == 0 ? 100 : capacity * 2;
    while (grown < need) grown *= 2;
    resize(grown);
  }
  std::memcpy(block_->data + running_length, chars, n);
  running_length += static_cast<int32_t>(n);
}

void work_string::put_char(int32_t& running_length, char c) { put_run(running_length, &c, 1); }

int work_string::compare(const char* other, size_t other_count) const {
  // other_count must include the NUL, as this count does. "ab" (3) against "abc" (4) is then
  // decided at the third byte, 0 below 'c'.
  size_t common = std::min<size_t>(block_->count, other_count);
  int c = std::memcmp(block_->data, other, common);
  if (c != 0) return c < 0 ? -1 : 1;
  if (static_cast<size_t>(block_->count) == other_count) return 0;
  return static_cast<size_t>(block_->count) < other_count ? -1 : 1;
}

bool work_string::equals(const char* other, size_t other_count) const {
  return static_cast<size_t>(block_->count) == other_count &&
         std::memcmp(block_->data, other, other_count) == 0;
}

void work_string::copy_out(char* buffer, int32_t capacity, int32_t* length_out) const {
  int32_t n = static_cast<int32_t>(length());
  // The full length is reported even when the copy is cut short or skipped, so a caller can pass a
  // null buffer to learn the size.
  if (length_out) *length_out = n;
  if (!buffer || capacity <= 0) return;
  int32_t k = std::min(n, capacity);
  std::memcpy(buffer, block_->data, k);
  // A text that fills or exceeds the buffer gets no NUL: with capacity 3, "hello" gives "hel" and
  // length 5.
  if (n < capacity) buffer[n] = '\0';
}

work_string work_string::surround(const char* prefix, size_t prefix_length, const char* suffix,
                                  size_t suffix_length) const {
  size_t n = length();
  work_string out = create(prefix_length + n + suffix_length);
  // A fresh block has one handle, so it can be written without unsharing.
  char* d = out.block_->data;
  if (prefix_length) std::memcpy(d, prefix, prefix_length);
  if (n) std::memcpy(d + prefix_length, block_->data, n);
  if (suffix_length) std::memcpy(d + prefix_length + n, suffix, suffix_length);
  return out;
}

namespace {
work_string join(const char* a, size_t na, const char* b, size_t nb) {
  work_string out = work_string::create(na + nb);
  char* d = out.mutable_data();
  if (na) std::memcpy(d, a, na);
  if (nb) std::memcpy(d + na, b, nb);
  return out;
}
}  // namespace

work_string work_string_concat(const work_string& a, const work_string& b) {
  return join(a.data(), a.length(), b.data(), b.length());
}

work_string work_string_concat_cs(const char* text, const work_string& b) {
  // A null text counts as empty.
  return join(text ? text : "", text ? std::strlen(text) : 0, b.data(), b.length());
}

work_string work_string_concat_sc(const work_string& a, const char* text) {
  return join(a.data(), a.length(), text ? text : "", text ? std::strlen(text) : 0);
}

work_string work_string_format_int(int32_t value) {
  // The longest value, -2147483648, takes 11 characters and a NUL.
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "%d", value);
  return work_string(buf, static_cast<size_t>(n));
}

work_string work_string_format_real(double value, int precision) {
  char buf[64];
  // %g drops trailing zeros and uses an exponent for very large or small values; with precision
  // 17, 0.1 gives 0.10000000000000001.
  int n = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
  return work_string(buf, static_cast<size_t>(n));
}

}  // namespace tabrix::common
