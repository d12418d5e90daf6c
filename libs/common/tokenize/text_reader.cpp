/*
 * Moves a cursor forward through a text. The reading methods call require() before they touch
 * position_, so a refused read leaves the cursor where it was.
 */
#include "libs/common/tokenize/text_reader.h"

#include <cstring>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common {

void text_reader::require(int32_t n) const {
  if (n < 0 || n > remaining()) throw db_exception(904);
}

work_string text_reader::read(int32_t n) {
  require(n);
  work_string part(text_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return part;
}

void text_reader::skip(int32_t n) {
  require(n);
  position_ += n;
}

void text_reader::read_bytes(void* buffer, int32_t n) {
  require(n);
  std::memcpy(buffer, text_.data() + position_, static_cast<size_t>(n));
  position_ += n;
}

bool text_reader::match(const char* literal) {
  const int32_t n = static_cast<int32_t>(std::strlen(literal));
  // The length test comes first so that memcmp stays inside the text. A mismatch returns false
  // without moving, where read() would throw.
  if (n > remaining() || std::memcmp(text_.data() + position_, literal, static_cast<size_t>(n)) != 0)
    return false;
  position_ += n;
  return true;
}

}  // namespace tabrix::common
