#pragma once
// work_array: a handle to a shared, reference-counted block of fixed-size elements with copy on
// write, the numeric and byte buffer type of the libraries. Block and data come from the counted
// allocator; running out of memory throws db_exception 1929 ("working array"). Indexes and counts
// are not validated: callers keep start + count within the block. Reference counts are plain
// integers: handles that share a block stay on one thread.
#include <cstddef>
#include <cstdint>

namespace tabrix::common {

class work_array {
 public:
  explicit work_array(int32_t element_size = 1);
  work_array(const work_array& other);
  work_array(work_array&& other) noexcept;
  work_array& operator=(const work_array& other);
  work_array& operator=(work_array&& other) noexcept;
  ~work_array();

  int32_t element_size() const { return block_->element_size; }
  int32_t count() const { return block_->count; }
  int32_t ref_count() const { return block_->refs; }
  const void* data() const { return block_->data; }
  void* mutable_data();  // unshares first
  template <class T> const T* as() const { return static_cast<const T*>(block_->data); }
  template <class T> T* mutable_as() { return static_cast<T*>(mutable_data()); }

  // A fresh block of count elements (data null for count <= 0); the old contents are dropped.
  void allocate(int32_t count);
  // Keeps the common prefix; new elements are uninitialised. Count 0 clears.
  void resize(int32_t count);
  void clear();
  void put(int32_t index, int32_t count, const void* source);
  // Replaces old_count elements at position by new_count elements of source (room only when
  // source is null); the tail moves and the array shrinks or grows by the difference.
  void splice(int32_t position, int32_t old_count, const void* source, int32_t new_count);
  // Removes front elements at the start and back at the end; nothing when nothing would remain.
  void drop_ends(int32_t front, int32_t back);
  void unshare();

  bool equals(const void* source, int32_t count) const;
  // Bytes of the common prefix (unsigned), then the shorter first: -1, 0, 1.
  int compare(const void* source, int32_t count) const;

  // count elements from start; the source block itself when that is all of it.
  static work_array mid(const work_array& source, int32_t start, int32_t count);
  static work_array concat(const work_array& a, const work_array& b);
  static work_array concat_raw(const work_array& a, const void* elements, int32_t n);
  static work_array prepend_raw(const work_array& a, const void* elements, int32_t n);

 private:
  struct Block {
    int32_t element_size;
    void* data;
    int32_t count;
    int32_t refs;
  };
  explicit work_array(Block* b) : block_(b) {}
  static Block* new_block(int32_t element_size);
  static void release(Block* b);
  size_t bytes(int32_t n) const { return static_cast<size_t>(n) * static_cast<size_t>(block_->element_size); }

  Block* block_;
};

// Ascending in-place sorts of 32-bit and 64-bit integers: an iterative quicksort (median of three,
// insertion sort for short runs, the smaller part first so the stack stays within log2 n).
void sort_int32_values(int32_t* values, int32_t count);
void sort_int64_values(int64_t* values, int32_t count);
void work_array_sort_int(work_array& a);
void work_array_sort_int64(work_array& a);
// Both sorted ascending: the elements of a not in minus, in order; each element of minus removes
// at most one equal element of a.
work_array work_array_difference_int(const work_array& a, const work_array& minus);
work_array work_array_difference_int64(const work_array& a, const work_array& minus);

int bit_count32(uint32_t word);
// Set bits among the first bit_count bits of an array of 32-bit words.
int64_t work_bitset_count(int64_t bit_count, const work_array& words);

}  // namespace tabrix::common
