/*
 * Splits expression text into words. position_ rests on the start of a word or at the end of the
 * text, because the constructor, rewind(), next() and match() each skip blanks after moving it.
 * The two search methods take their own start and leave position_ alone.
 */
#include "libs/common/tokenize/word_scanner.h"

#include <cstring>

#include "libs/common/errors/db_exception.h"

namespace tabrix::common {
namespace {

constexpr const char* kBlanks = " \t\r\n";
constexpr const char* kDelimiters = " ,<>=()";

bool printable(unsigned char c) { return c >= 0x20 && c != 0x7F; }
// strchr also finds the terminating zero of the set, so a zero character must be excluded first.
bool is_delimiter(char c) { return c != '\0' && std::strchr(kDelimiters, c) != nullptr; }
bool is_comparison(char c) { return c == '<' || c == '=' || c == '>'; }

}  // namespace

word_scanner::word_scanner(work_string text) : text_(std::move(text)) { rewind(); }

void word_scanner::skip_blanks() { position_ = skip_set(kBlanks, 4, position_); }

int32_t word_scanner::rewind() {
  position_ = skip_set(kBlanks, 4, 0);
  return position_;
}

work_string word_scanner::next() {
  const char* t = text_.data();
  const size_t len = text_.length();
  size_t p = static_cast<size_t>(position_);
  if (p >= len) throw db_exception(904);
  size_t end = p + 1;
  // Unsigned, so that bytes from 0x80 up count as printable and UTF-8 letters stay within a word.
  const unsigned char c = static_cast<unsigned char>(t[p]);
  if (c == '"' || c == '[') {
    const char close = c == '"' ? '"' : ']';
    while (end < len && t[end] != close) ++end;
    // Includes the closing character; an unclosed quote or bracket takes the rest of the text.
    if (end < len) ++end;
  } else if (!printable(c) || is_delimiter(static_cast<char>(c))) {
    // Joins at most two comparison characters: "<=" is one word, while "<=>" gives "<=" and ">".
    if (is_comparison(static_cast<char>(c)) && end < len && is_comparison(t[end])) ++end;
  } else {
    while (end < len && printable(static_cast<unsigned char>(t[end])) && !is_delimiter(t[end])) ++end;
  }
  work_string word(t + p, end - p);
  position_ = static_cast<int32_t>(end);
  // Skipping here makes at_end() true after the last word even when blanks follow it.
  skip_blanks();
  return word;
}

bool word_scanner::match(const char* literal) {
  const size_t n = std::strlen(literal);
  const size_t p = static_cast<size_t>(position_);
  if (p + n > text_.length() || std::memcmp(text_.data() + p, literal, n) != 0) return false;
  position_ = static_cast<int32_t>(p + n);
  skip_blanks();
  return true;
}

int32_t word_scanner::skip_set(const char* set, int32_t n, int32_t start) const {
  const size_t len = text_.length();
  size_t p = static_cast<size_t>(start);
  while (p < len && std::memchr(set, text_.data()[p], static_cast<size_t>(n))) ++p;
  return static_cast<int32_t>(std::min(p, len));
}

// Quote tracking begins at start, so start must lie outside quotes. Returns the text length when
// nothing is found.
int32_t word_scanner::find_unquoted_any(const char* set, int32_t n, int32_t start) const {
  const size_t len = text_.length();
  bool quoted = false;
  for (size_t p = static_cast<size_t>(start); p < len; ++p) {
    const char c = text_.data()[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && std::memchr(set, c, static_cast<size_t>(n))) {
      return static_cast<int32_t>(p);
    }
  }
  return static_cast<int32_t>(len);
}

}  // namespace tabrix::common
