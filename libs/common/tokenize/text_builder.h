#pragma once
// A growing text buffer for line-oriented protocol texts and name=value lists.
#include <cstdint>
#include <string>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class text_builder {
 public:
  explicit text_builder(int32_t capacity);
  void append(const char* chars, int32_t n);
  void append_string(const work_string& text) { append(text.data(), static_cast<int32_t>(text.length())); }
  void append_line(const work_string& text);
  // separator (when something was written since the mark), name, and "=value" when the value is
  // not empty, quoted when it holds the separator's first character.
  void add_pair(const char* name, const char* value, const char* separator);
  work_string take();
  void reset();
  bool has_line() const;
  work_string next_line();
  int32_t used() const { return used_; }
  int32_t mark() const { return mark_; }
  int32_t capacity() const { return static_cast<int32_t>(buffer_.size()); }
  bool line_seen() const { return line_seen_; }

 private:
  std::string buffer_;  // size = capacity
  int32_t used_ = 0;
  int32_t mark_ = 0;
  bool line_seen_ = false;
};

}  // namespace tabrix::common
