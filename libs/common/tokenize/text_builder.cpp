/*
 * Collects text in a buffer whose size is the capacity. used_ is the end of the written text and
 * mark_ the start of the lines not yet handed out by next_line(). take() and reset() set both to
 * zero but keep the grown buffer.
 */
#include "libs/common/tokenize/text_builder.h"

#include <cstring>

namespace tabrix::common {

// At least one, because doubling a capacity of zero in append() would never end.
text_builder::text_builder(int32_t capacity) : buffer_(static_cast<size_t>(capacity > 0 ? capacity : 1), '\0') {}

void text_builder::append(const char* chars, int32_t n) {
  if (n <= 0) return;
  size_t cap = buffer_.size();
  while (static_cast<size_t>(used_) + static_cast<size_t>(n) > cap) cap *= 2;
  buffer_.resize(cap, '\0');
  std::memcpy(buffer_.data() + used_, chars, static_cast<size_t>(n));
  used_ += n;
  // Looks at the buffer's end, not at chars, so CR and LF from separate calls count too. The flag
  // stays set until reset().
  if (used_ >= 2 && buffer_[used_ - 2] == '\r' && buffer_[used_ - 1] == '\n') line_seen_ = true;
}

void text_builder::append_line(const work_string& text) {
  append_string(text);
  append("\r\n", 2);
}

void text_builder::add_pair(const char* name, const char* value, const char* separator) {
  const bool have_separator = separator && *separator;
  if (have_separator && used_ > mark_) append(separator, static_cast<int32_t>(std::strlen(separator)));
  append(name, static_cast<int32_t>(std::strlen(name)));
  if (value && *value) {
    append("=", 1);
    const bool quote = have_separator && std::strchr(value, separator[0]) != nullptr;
    if (quote) append("\"", 1);
    append(value, static_cast<int32_t>(std::strlen(value)));
    if (quote) append("\"", 1);
  }
}

work_string text_builder::take() {
  work_string text(buffer_.data(), static_cast<size_t>(used_));
  reset();
  return text;
}

void text_builder::reset() {
  used_ = 0;
  mark_ = 0;
  line_seen_ = false;
}

bool text_builder::has_line() const {
  return std::memchr(buffer_.data() + mark_, '\n', static_cast<size_t>(used_ - mark_)) != nullptr;
}

work_string text_builder::next_line() {
  const char* start = buffer_.data() + mark_;
  const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(used_ - mark_)));
  // An empty line also returns an empty text; has_line() tells the two apart.
  if (!lf) return work_string();
  size_t n = static_cast<size_t>(lf - start);
  mark_ += static_cast<int32_t>(n) + 1;
  // For "ab\r\n" n is 3 and mark_ moves by 4; dropping the CR leaves "ab".
  if (n > 0 && start[n - 1] == '\r') --n;
  return work_string(start, n);
}

}  // namespace tabrix::common
