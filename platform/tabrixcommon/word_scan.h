#pragma once
// Word boundaries shared by vstring's word lists and the command tokenizer (internal).
#include <string>

namespace tabrixcommon_detail {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Finds the word that starts at or after from. With separator 0, words are separated by blanks;
// otherwise by the separator (the item is then returned untrimmed in [begin, end) and next is
// the position after its separator). Quotes and parentheses group. Returns false when there is
// no further word. unmatched is set when a parenthesis does not match.
bool scan_word(const std::string& s, size_t from, char separator, size_t& begin, size_t& end,
               size_t& next, bool& unmatched);

// The trimmed bounds of [begin, end).
void trim_bounds(const std::string& s, size_t& begin, size_t& end);

}  // namespace tabrixcommon_detail
