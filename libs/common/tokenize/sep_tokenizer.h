#pragma once
// Splits a text at a (possibly multi-character) separator; separators inside double quotes do not
// split, and the quotes stay in the part.
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class sep_tokenizer {
 public:
  sep_tokenizer() = default;
  sep_tokenizer(work_string text, work_string separator, int32_t start) {
    reset(std::move(text), std::move(separator), start);
  }
  // Returns whether the tokenizer starts exhausted (an empty text).
  bool reset(work_string text, work_string separator, int32_t start);
  // The next part; db_exception 904 when exhausted. A separator that ends the text yields one
  // more, empty, part.
  work_string next();
  void skip(int32_t n);
  bool exhausted() const { return exhausted_; }
  int32_t position() const { return position_; }

 private:
  work_string text_, separator_;
  int32_t position_ = 0;
  bool exhausted_ = true;
};

}  // namespace tabrix::common
