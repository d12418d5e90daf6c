/*
 * Implements a copy-on-write array over counted blocks, with integer sorts, sorted differences and
 * bit counts on top. Copies and moves only raise the block's count, and methods that change
 * elements call unshare first, so other handles do not see the change. The byte size handed to the
 * allocator is recomputed from count and element size each time, so data and count must change
 * together. Functions such as concat_raw fill a fresh array through put and return it.
 */
#include "libs/common/workstring/work_array.h"

#include <cstring>
#include <utility>

#include "libs/common/errors/counted_alloc.h"
#include "libs/common/errors/db_exception.h"

namespace tabrix::common {
namespace {

constexpr int32_t kOutOfMemory = 1929;

[[noreturn]] void out_of_memory() { throw db_exception(kOutOfMemory, "working array"); }

}  // namespace

work_array::Block* work_array::new_block(int32_t element_size) {
  auto* b = static_cast<Block*>(db_alloc(sizeof(Block)));
  if (!b) out_of_memory();
  *b = Block{element_size, nullptr, 0, 1};
  return b;
}

void work_array::release(Block* b) {
  if (!b || --b->refs > 0) return;
  db_free(b->data, static_cast<size_t>(b->count) * static_cast<size_t>(b->element_size));
  db_free(b, sizeof(Block));
}

work_array::work_array(int32_t element_size) : block_(new_block(element_size)) {}
work_array::work_array(const work_array& other) : block_(other.block_) { ++block_->refs; }
work_array::work_array(work_array&& other) noexcept : block_(other.block_) { ++block_->refs; }

work_array& work_array::operator=(const work_array& other) {
  if (block_ != other.block_) {
    ++other.block_->refs;
    release(block_);
    block_ = other.block_;
  }
  return *this;
}

// Moves share rather than steal, so the moved-from handle stays valid without allocating.
work_array& work_array::operator=(work_array&& other) noexcept {
  if (block_ != other.block_) {
    ++other.block_->refs;
    release(block_);
    block_ = other.block_;
  }
  return *this;
}

work_array::~work_array() { release(block_); }

void work_array::unshare() {
  if (block_->refs <= 1) return;
  // The copy is completed before the old count drops, so a failed allocation leaves this handle on
  // its shared block. That count cannot reach zero here, as the block had at least two handles.
  Block* copy = new_block(block_->element_size);
  if (block_->count > 0) {
    copy->data = db_alloc(bytes(block_->count));
    if (!copy->data) {
      db_free(copy, sizeof(Block));
      out_of_memory();
    }
    std::memcpy(copy->data, block_->data, bytes(block_->count));
    copy->count = block_->count;
  }
  --block_->refs;
  block_ = copy;
}

void* work_array::mutable_data() {
  unshare();
  return block_->data;
}

void work_array::allocate(int32_t count) {
  unshare();
  // Clearing first sets count to 0, so a failed request leaves a valid empty array.
  clear();
  if (count <= 0) return;
  void* p = db_alloc(bytes(count));
  if (!p) out_of_memory();
  block_->data = p;
  block_->count = count;
}

void work_array::resize(int32_t count) {
  unshare();
  if (block_->count == 0) return allocate(count);
  if (count <= 0) return clear();
  void* p = db_realloc(block_->data, bytes(block_->count), bytes(count));
  if (!p) out_of_memory();
  block_->data = p;
  block_->count = count;
}

void work_array::clear() {
  unshare();
  db_free(block_->data, bytes(block_->count));
  block_->data = nullptr;
  block_->count = 0;
}

void work_array::put(int32_t index, int32_t count, const void* source) {
  if (count <= 0) return;
  unshare();
  // memmove lets source lie inside this array's own data; if the block was shared, its other
  // handles keep the old data alive for the read.
  std::memmove(static_cast<char*>(block_->data) + bytes(index), source, bytes(count));
}

// source must not point into this array when the two counts differ, because resize may move or
// free the data before the final put reads it.
void work_array::splice(int32_t position, int32_t old_count, const void* source, int32_t new_count) {
  unshare();
  const int32_t tail = block_->count - position - old_count;
  const int32_t grown = block_->count - old_count + new_count;
  // Shrinking moves the tail before resize cuts it off; growing needs the room first and must read
  // the data pointer again afterwards. In {1, 2, 3, 4}, replacing one element at position 1 by {7,
  // 8} has tail 2 and new count 5: 3 and 4 move from index 2 to 3, then 7 and 8 go in at 1.
  if (new_count < old_count) {
    char* d = static_cast<char*>(block_->data);
    std::memmove(d + bytes(position + new_count), d + bytes(position + old_count), bytes(tail));
    resize(grown);
  } else if (new_count > old_count) {
    resize(grown);
    char* d = static_cast<char*>(block_->data);
    std::memmove(d + bytes(position + new_count), d + bytes(position + old_count), bytes(tail));
  }
  if (source && new_count > 0) put(position, new_count, source);
}

void work_array::drop_ends(int32_t front, int32_t back) {
  const int32_t keep = block_->count - front - back;
  if (keep <= 0) return;
  if (front > 0) splice(0, front, nullptr, 0);
  if (back > 0) resize(keep);
}

bool work_array::equals(const void* source, int32_t count) const {
  // The count test keeps memcmp away from the null data of an empty array.
  return count == block_->count && (count == 0 || std::memcmp(block_->data, source, bytes(count)) == 0);
}

int work_array::compare(const void* source, int32_t count) const {
  const int32_t common = count < block_->count ? count : block_->count;
  // Bytes are ordered, not element values: on a little-endian machine the int32 256 (00 01 00 00)
  // comes before 1 (01 00 00 00).
  const int r = common > 0 ? std::memcmp(block_->data, source, bytes(common)) : 0;
  if (r != 0) return r < 0 ? -1 : 1;
  return block_->count == count ? 0 : (block_->count < count ? -1 : 1);
}

work_array work_array::mid(const work_array& source, int32_t start, int32_t count) {
  if (start == 0 && count == source.count()) return source;
  work_array out(source.element_size());
  out.allocate(count);
  out.put(0, count, static_cast<const char*>(source.data()) + source.bytes(start));
  return out;
}

work_array work_array::concat(const work_array& a, const work_array& b) {
  // b's size is worked out with a's element size, so both arrays need the same one.
  return concat_raw(a, b.data(), b.count());
}

work_array work_array::concat_raw(const work_array& a, const void* elements, int32_t n) {
  work_array out(a.element_size());
  out.allocate(a.count() + n);
  out.put(0, a.count(), a.data());
  out.put(a.count(), n, elements);
  return out;
}

work_array work_array::prepend_raw(const work_array& a, const void* elements, int32_t n) {
  work_array out(a.element_size());
  out.allocate(n + a.count());
  out.put(0, n, elements);
  out.put(n, a.count(), a.data());
  return out;
}

namespace {

template <class T>
void quicksort(T* a, int32_t n) {
  constexpr int32_t kShortRun = 7;
  int32_t stack[2 * 64];
  int top = 0;
  int32_t l = 0, ir = n - 1;
  for (;;) {
    // Runs of up to seven elements are finished here; then the next waiting range is popped, upper
    // end first because it was pushed last.
    if (ir - l < kShortRun) {
      for (int32_t j = l + 1; j <= ir; ++j) {
        T v = a[j];
        int32_t i = j - 1;
        for (; i >= l && a[i] > v; --i) a[i + 1] = a[i];
        a[i + 1] = v;
      }
      if (top == 0) return;
      ir = stack[--top];
      l = stack[--top];
      continue;
    }
    // Median of three: the middle element goes to l + 1 and the swaps leave a[l + 1] <= a[l] <=
    // a[ir]. First, middle and last of 9, 1, 5 end as 5, 1, 9, so 5 becomes the pivot.
    const int32_t k = l + (ir - l) / 2;
    std::swap(a[k], a[l + 1]);
    if (a[l] > a[ir]) std::swap(a[l], a[ir]);
    if (a[l + 1] > a[ir]) std::swap(a[l + 1], a[ir]);
    if (a[l + 1] > a[l]) std::swap(a[l + 1], a[l]);
    const T pivot = a[l];  // a[l + 1] <= pivot <= a[ir] bound the scans
    int32_t i = l + 1, j = ir;
    for (;;) {
      // Both scans also stop on elements equal to the pivot, so they stay within the range and
      // long runs of duplicates still split evenly.
      do ++i; while (a[i] < pivot);
      do --j; while (a[j] > pivot);
      if (j < i) break;
      std::swap(a[i], a[j]);
    }
    // j has stopped on an element not above the pivot, so this exchange puts the pivot in its
    // final place.
    a[l] = a[j];
    a[j] = pivot;
    // The larger part waits on the stack; the smaller is sorted next.
    if (ir - i + 1 >= j - l) {
      stack[top++] = i;
      stack[top++] = ir;
      ir = j - 1;
    } else {
      stack[top++] = l;
      stack[top++] = j - 1;
      l = i;
    }
  }
}

template <class T>
work_array sorted_difference(const work_array& a, const work_array& minus) {
  const T* x = a.as<T>();
  const T* m = minus.as<T>();
  const int32_t n = a.count(), k = minus.count();
  // m[0] and m[k - 1] are read below, so minus must have an element from here on.
  if (k == 0 || n == 0) return work_array::mid(a, 0, n);
  work_array out(a.element_size());
  out.allocate(n);
  T* o = out.mutable_as<T>();
  int32_t kept = 0, i = 0, j = 0;
  while (i < n && x[i] < m[0]) o[kept++] = x[i++];
  int32_t end = n;
  while (end > i && x[end - 1] > m[k - 1]) --end;
  // Only the overlapping range needs the merge. {1, 2, 2, 2, 3} less {2, 2} copies 1 ahead of it,
  // drops two 2s as i and j advance together, keeps the third because minus is used up, and copies
  // 3 afterwards.
  while (i < end) {
    while (j < k && m[j] < x[i]) ++j;
    if (j < k && m[j] == x[i]) {
      ++j;
      ++i;
    } else {
      o[kept++] = x[i++];
    }
  }
  while (i < n) o[kept++] = x[i++];
  out.resize(kept);
  return out;
}

}  // namespace

void sort_int32_values(int32_t* values, int32_t count) {
  if (count > 1) quicksort(values, count);
}
void sort_int64_values(int64_t* values, int32_t count) {
  if (count > 1) quicksort(values, count);
}
// mutable_as unshares, so other handles keep the unsorted order.
void work_array_sort_int(work_array& a) { sort_int32_values(a.mutable_as<int32_t>(), a.count()); }
void work_array_sort_int64(work_array& a) { sort_int64_values(a.mutable_as<int64_t>(), a.count()); }

work_array work_array_difference_int(const work_array& a, const work_array& minus) {
  return sorted_difference<int32_t>(a, minus);
}
work_array work_array_difference_int64(const work_array& a, const work_array& minus) {
  return sorted_difference<int64_t>(a, minus);
}

int bit_count32(uint32_t word) {
  static const auto kBytes = [] {
    struct Table { uint8_t n[256]; } t{};
    // Each entry is its lowest bit plus the entry for b >> 1, which is already filled: n[5] = 1 +
    // n[2] = 2.
    for (int b = 0; b < 256; ++b) t.n[b] = static_cast<uint8_t>((b & 1) + t.n[b >> 1]);
    return t;
  }();
  return kBytes.n[word & 0xFF] + kBytes.n[(word >> 8) & 0xFF] + kBytes.n[(word >> 16) & 0xFF] + kBytes.n[word >> 24];
}

int64_t work_bitset_count(int64_t bit_count, const work_array& words) {
  if (bit_count <= 0) return 0;
  const uint32_t* w = words.as<uint32_t>();
  const int64_t whole = bit_count / 32;
  int64_t n = 0;
  for (int64_t i = 0; i < whole; ++i) n += bit_count32(w[i]);
  // rest is 1 to 31 here, so the shift is valid, and w[whole] is read only when some of its bits
  // are wanted. For 40 bits that is one whole word, then 8 bits under the mask 0xFF.
  if (const int rest = static_cast<int>(bit_count % 32)) n += bit_count32(w[whole] & ((uint32_t{1} << rest) - 1));
  return n;
}

}  // namespace tabrix::common
