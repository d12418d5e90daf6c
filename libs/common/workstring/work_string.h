#pragma once
// work_string: a handle to a shared, reference-counted, NUL-terminated character block with copy
// on write. Copying a handle costs one counter increment; writers unshare first. The count of a
// block includes the terminating NUL, so the empty string has count 1. Reference counts are plain
// integers: handles that share a block stay on one thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabrix::common {

class work_string {
 public:
  work_string();
  explicit work_string(const char* text);  // null counts as empty
  work_string(const char* text, size_t length);
  explicit work_string(std::string_view text) : work_string(text.data(), text.size()) {}
  work_string(const work_string& other);
  work_string(work_string&& other) noexcept;
  work_string& operator=(const work_string& other);
  work_string& operator=(work_string&& other) noexcept;
  ~work_string();

  // A text of `length` characters (contents unset) with a NUL at index length.
  static work_string create(size_t length);

  size_t length() const { return static_cast<size_t>(block_->count) - 1; }
  int32_t count() const { return block_->count; }  // including the NUL
  const char* c_str() const { return block_->data; }
  const char* data() const { return block_->data; }
  std::string_view view() const { return {block_->data, length()}; }
  // Reads as a string view wherever one is taken (the exception argument, plain-string APIs).
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  int32_t ref_count() const { return block_->refs; }

  // Copy on write: a shared block is replaced by a private copy.
  void unshare();
  // Writable characters (unshares first).
  char* mutable_data();
  // Resizes to `length` characters, keeping the common prefix; the NUL is rewritten.
  void resize(size_t length);

  // Growing buffer protocol: characters are written at a running length; when full the buffer
  // grows to 100 characters the first time, else doubles until the run fits. The NUL sits at the
  // end of the capacity; finish with resize(running length).
  void put_char(int32_t& running_length, char c);
  void put_run(int32_t& running_length, const char* chars, size_t n);

  // Byte comparison over the common length (unsigned), then the shorter first: <0, 0, >0.
  int compare(const char* other, size_t other_count) const;
  bool equals(const char* other, size_t other_count) const;
  int compare(const work_string& o) const { return compare(o.data(), o.count()); }
  bool equals(const work_string& o) const { return equals(o.data(), o.count()); }

  // Copies min(length, capacity) characters, adds a NUL only when length < capacity and reports
  // the full length (without NUL) through length_out when given.
  void copy_out(char* buffer, int32_t capacity, int32_t* length_out) const;

  // prefix + text + suffix.
  work_string surround(const char* prefix, size_t prefix_length, const char* suffix,
                       size_t suffix_length) const;

 private:
  struct Block {
    int32_t refs;
    int32_t count;
    char* data;
  };
  explicit work_string(Block* b) : block_(b) {}
  static Block* new_block(size_t count);
  static void release(Block* b);
  Block* block_;
};

work_string work_string_concat(const work_string& a, const work_string& b);
work_string work_string_concat_cs(const char* text, const work_string& b);
work_string work_string_concat_sc(const work_string& a, const char* text);

// Plain signed decimal, leading "-" for negatives, no padding.
work_string work_string_format_int(int32_t value);
// General ('g') style with the given number of significant digits.
work_string work_string_format_real(double value, int precision);

}  // namespace tabrix::common
