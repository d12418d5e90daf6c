#pragma once
// A cursor over a text or byte array.
#include <cstdint>

#include "libs/common/workstring/work_string.h"

namespace tabrix::common {

class text_reader {
 public:
  text_reader(work_string text, int32_t position) : text_(std::move(text)), position_(position) {}
  // The next n characters; db_exception 904 when fewer remain.
  work_string read(int32_t n);
  void skip(int32_t n);
  // Copies the next n bytes; 904 when fewer remain.
  void read_bytes(void* buffer, int32_t n);
  bool match(const char* literal);
  int32_t position() const { return position_; }
  int32_t remaining() const { return static_cast<int32_t>(text_.length()) - position_; }

 private:
  void require(int32_t n) const;
  work_string text_;
  int32_t position_;
};

}  // namespace tabrix::common
