/*
 * Cuts a text at a separator, one part for each next() call. When no further separator is found,
 * next() returns the rest and sets exhausted_; the call after that throws 904.
 */
#include "libs/common/tokenize/sep_tokenizer.h"

#include <cstring>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common {

bool sep_tokenizer::reset(work_string text, work_string separator, int32_t start) {
  text_ = std::move(text);
  separator_ = std::move(separator);
  position_ = start;
  exhausted_ = text_.length() == 0;
  return exhausted_;
}

work_string sep_tokenizer::next() {
  if (exhausted_) throw db_exception(904);
  const char* t = text_.data();
  const size_t len = text_.length();
  const size_t seplen = separator_.length();
  const size_t from = static_cast<size_t>(position_);
  bool quoted = false;
  size_t i = from;
  if (seplen > 0) {
    for (; i + seplen <= len; ++i) {
      if (t[i] == '"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && std::memcmp(t + i, separator_.data(), seplen) == 0) {
        // For "a;b;" this leaves position_ at 2, then 4. exhausted_ is still false there, so the
        // empty part after the last separator is also returned.
        position_ = static_cast<int32_t>(i + seplen);
        return work_string(t + from, i - from);
      }
    }
  }
  exhausted_ = true;
  position_ = static_cast<int32_t>(len);
  return from < len ? work_string(t + from, len - from) : work_string();
}

void sep_tokenizer::skip(int32_t n) {
  for (int32_t i = 0; i < n && !exhausted_; ++i) next();
}

}  // namespace tabrix::common
