#pragma once
// Word stream of query expressions: quoted texts, bracketed names, operators and plain words.
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class word_scanner {
 public:
  explicit word_scanner(work_string text);
  // The next word; db_exception 904 at the end of the text.
  work_string next();
  int32_t rewind();
  bool match(const char* literal);
  int32_t skip_set(const char* set, int32_t n, int32_t start) const;
  int32_t find_unquoted_any(const char* set, int32_t n, int32_t start) const;
  int32_t position() const { return position_; }
  bool at_end() const { return static_cast<size_t>(position_) >= text_.length(); }

 private:
  void skip_blanks();
  work_string text_;
  int32_t position_ = 0;
};

}  // namespace tabrix::common
