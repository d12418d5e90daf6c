/*
 * Finds words by position without copying text, and narrows ranges past blanks. A caller starts
 * scan_word() at 0 and passes next back as from until it returns false. Separators inside quotes
 * or parentheses do not end a word.
 */
#include "platform/tabrixcommon/word_scan.h"

namespace tabrixcommon_detail {

bool scan_word(const std::string& s, size_t from, char separator, size_t& begin, size_t& end,
               size_t& next, bool& unmatched) {
  unmatched = false;
  const size_t n = s.size();
  size_t i = from;
  if (separator == 0) {
    while (i < n && is_blank(s[i])) ++i;
    if (i >= n) return false;
  } else if (i >= n) {
    return false;
  }
  begin = i;
  int depth = 0;
  bool quoted = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) unmatched = true;
      else --depth;
    } else if (depth == 0 && (separator == 0 ? is_blank(c) : c == separator)) {
      break;
    }
  }
  if (depth > 0) unmatched = true;
  end = i;
  // Stepping past the separator lets "a,,b" yield an empty middle word, while "a," yields just
  // "a".
  next = (separator != 0 && i < n) ? i + 1 : i;
  return true;
}

void trim_bounds(const std::string& s, size_t& begin, size_t& end) {
  while (begin < end && is_blank(s[begin])) ++begin;
  while (end > begin && is_blank(s[end - 1])) --end;
}

}  // namespace tabrixcommon_detail
