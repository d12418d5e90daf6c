/*
 * Matches names against wildcard patterns and renames them by turning a pattern pair into a
 * regular expression and its replacement text. Matching and the compatibility test are done by the
 * common wildcard kernel; the renaming is done here with std::regex. The list functions split
 * their text into words, pick the first pair that fits, and pass it to rename_by_pattern, where
 * the renames come together. Results reach the caller's buffer only when they fit with their
 * terminator.
 */
#include "core/base/wildcard.h"

#include <cctype>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/wildcard/wildcard_kernel.h"

namespace {

constexpr int kFirstTokenMax = 128;

int text_length(const char* t, int n) {
  if (t == nullptr) return 0;
  return n < 0 ? static_cast<int>(std::strlen(t)) : n;
}

// Counts from the first byte, so a text that begins with a blank has an empty first token.
int first_token_length(const char* t) {
  int n = 0;
  while (t && n < kFirstTokenMax && static_cast<unsigned char>(t[n]) > 32) ++n;
  return n;
}

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> words;
  const char* p = text ? text : "";
  while (*p) {
    while (*p && is_space(*p)) ++p;
    const char* start = p;
    while (*p && !is_space(*p)) ++p;
    if (p > start) words.emplace_back(start, static_cast<size_t>(p - start));
  }
  return words;
}

bool copy_out(char* out, int outSize, int* outLength, const std::string& result) {
  // The extra 1 is the terminator: a result of 8 bytes needs outSize 9. On failure out and
  // outLength are left untouched.
  if (static_cast<int>(result.size()) + 1 > outSize) return false;
  std::memcpy(out, result.data(), result.size());
  out[result.size()] = '\0';
  if (outLength) *outLength = static_cast<int>(result.size());
  return true;
}

}  // namespace

bool wildcard_match(const char* name, int nameLength, const char* pattern, int patternLength, bool caseless) {
  return tabrix::common::wildcard_match(name, nameLength, pattern, patternLength, caseless);
}

bool match_first_token(const char* name, const char* pattern, bool caseless) {
  return wildcard_match(name, first_token_length(name), pattern, first_token_length(pattern), caseless);
}

bool match_pattern_list(const char* name, int nameLength, const char* list, int listLength, bool caseless) {
  if (list == nullptr) return false;
  nameLength = text_length(name, nameLength);
  const char* end = listLength < 0 ? nullptr : list + listLength;
  // A zero byte ends the list even when listLength reaches further.
  auto at_end = [&](const char* p) { return (end && p >= end) || *p == '\0'; };
  const char* p = list;
  for (;;) {
    while (!at_end(p) && is_space(*p)) ++p;
    if (at_end(p)) return false;
    const char* start = p;
    if (*p == '"') {
      // Runs to the first later quote that is not doubled; the pattern keeps the opening quote.
      ++p;
      while (!at_end(p) && !(*p == '"' && (at_end(p + 1) || p[1] != '"'))) p += (*p == '"') ? 2 : 1;
      // For the list "my x" b, start is the opening quote and p the closing one, so the pattern
      // passed on is the 5 bytes from the opening quote to x; b is tried next.
      const int len = static_cast<int>(p - start);
      if (wildcard_match(name, nameLength, start, len, caseless)) return true;
      if (!at_end(p)) ++p;  // the closing quote
      continue;
    }
    while (!at_end(p) && !is_space(*p)) ++p;
    if (wildcard_match(name, nameLength, start, static_cast<int>(p - start), caseless)) return true;
  }
}

bool match_text(const char* name, const char* pattern, bool caseless) {
  return wildcard_match(name, text_length(name, -1), pattern, text_length(pattern, -1), caseless);
}

bool patterns_compatible(const char* source, int sourceLength, const char* destination, int destinationLength) {
  return tabrix::common::patterns_compatible(source, text_length(source, sourceLength), destination,
                                             text_length(destination, destinationLength));
}

bool validate_rename_list(const char* text) {
  const std::vector<std::string> words = words_of(text);
  for (const std::string& w : words)
    for (char c : w)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '$' && c != '*' && c != '?' && c != '_') return false;
  // An odd count leaves a source without a destination. A text with no words passes, having no
  // pair to reject.
  if (words.size() % 2 != 0) return false;
  for (size_t i = 0; i + 1 < words.size(); i += 2)
    if (!patterns_compatible(words[i].c_str(), static_cast<int>(words[i].size()), words[i + 1].c_str(),
                             static_cast<int>(words[i + 1].size())))
      return false;
  return true;
}

void wildcard_to_regex(vstring& out, const char* pattern, bool replacement, bool keepFirst, bool keepLast) {
  const std::string p = pattern ? pattern : "";
  // A lone star is handled apart, whatever the keep flags say: it captures the whole name as group
  // 1.
  if (p == "*") {
    out = replacement ? "$01" : "^(.*)$";
    return;
  }
  std::string r;
  size_t first = 0, last = p.size();
  // A dropped star leaves that end of the expression open, so the text there stays outside the
  // match and the replacement does not touch it.
  if (!keepFirst && !p.empty() && p.front() == '*') first = 1;
  bool trailingDropped = false;
  if (!keepLast && last > first && p.back() == '*') --last, trailingDropped = true;
  if (!replacement && (keepFirst || p.empty() || p.front() != '*')) r += '^';
  int group = 0;
  for (size_t i = first; i < last; ++i) {
    const char c = p[i];
    if (c == '*' || c == '?') {
      if (replacement) {
        // Group references are written with two digits, which limits them to 99. The fixed width
        // also keeps a following digit apart: the destination *1 becomes $011, group 01 and then a
        // literal 1.
        if (++group >= 100) {
          SetError(kErrInternal);
          out = "";
          return;
        }
        r += '$';
        r += static_cast<char>('0' + group / 10);
        r += static_cast<char>('0' + group % 10);
      } else {
        if (++group >= 100) {
          SetError(kErrInternal);
          out = "";
          return;
        }
        // The capture is lazy, so with several stars the earlier ones take as little text as the
        // rest of the expression allows.
        r += c == '*' ? "(.*?)" : "(.)";
      }
      continue;
    }
    if (replacement) {
      // In replacement text a dollar sign starts a reference; doubled, it stands for itself.
      if (c == '$') r += '$';
      r += c;
    } else {
      if (std::strchr("$()+.[\\]^{|}", c)) r += '\\';
      r += c;
    }
  }
  if (!replacement && (keepLast || !trailingDropped)) r += '$';
  out = r;
}

// A star at the same end of both patterns is dropped from both. X* to NEW_X* gives ^X and NEW_X,
// so X1 becomes NEW_X1 with its tail left in place. A star that only one side has at that end is
// kept, because its text must then be captured, moved or discarded.
void rename_patterns_to_regex(vstring& expression, vstring& replacement, const char* source, const char* destination) {
  const std::string s = source ? source : "", d = destination ? destination : "";
  // A source of stars alone can capture the whole name, so the destination must keep its end stars
  // to put the text back: * to *_OLD gives $01_OLD. An empty source counts as such too, which
  // keeps front and back from being called on an empty string.
  const bool sourceAllStars = s.find_first_not_of('*') == std::string::npos;
  wildcard_to_regex(expression, s.c_str(), false, !d.empty() && d.front() != '*', !d.empty() && d.back() != '*');
  wildcard_to_regex(replacement, d.c_str(), true, sourceAllStars || s.front() != '*',
                    sourceAllStars || s.back() != '*');
}

bool rename_by_pattern(char* out, int outSize, int* outLength, const char* name, int nameLength, const char* source,
                       int sourceLength, const char* destination, int destinationLength, bool caseless, bool validate,
                       bool firstOnly) {
  const std::string n(name ? name : "", static_cast<size_t>(text_length(name, nameLength)));
  std::string s(source ? source : "", static_cast<size_t>(text_length(source, sourceLength)));
  const std::string d(destination ? destination : "", static_cast<size_t>(text_length(destination, destinationLength)));
  if (validate && !patterns_compatible(s.c_str(), static_cast<int>(s.size()), d.c_str(), static_cast<int>(d.size()))) {
    // An incompatible pair gets a second chance when the source is exactly the name, case
    // included. The source then becomes a star, so that for the name ABC a destination NEW_*, if
    // compatible with it, yields NEW_ABC.
    if (s != n || !patterns_compatible("*", 1, d.c_str(), static_cast<int>(d.size()))) return false;
    s = "*";
  }
  vstring expression, replacement;
  rename_patterns_to_regex(expression, replacement, s.c_str(), d.c_str());
  // The conversion returns no status, so too many wildcards show only in the error state.
  if (ErrorCode() == 500) return false;
  try {
    auto syntax = std::regex::ECMAScript;
    if (caseless) syntax |= std::regex::icase;
    const std::regex re(expression.str(), syntax);
    auto how = std::regex_constants::format_default;
    // Without this every match is replaced. With *A* to *B* the expression is just A, so CACA
    // becomes CBCB, or CBCA when only the first match counts.
    if (firstOnly) how |= std::regex_constants::format_first_only;
    // A name that the expression does not match is copied out unchanged and still counts as
    // success.
    return copy_out(out, outSize, outLength, std::regex_replace(n, re, replacement.str(), how));
  } catch (const std::regex_error&) {
    return false;
  }
}

bool rename_first_tokens(char* out, int outSize, int* outLength, const char* name, const char* source,
                         const char* destination, bool caseless, bool validate) {
  return rename_by_pattern(out, outSize, outLength, name, first_token_length(name), source, first_token_length(source),
                           destination, first_token_length(destination), caseless, validate, false);
}

bool rename_with_list(char* out, int outSize, int* outLength, const char* name, int nameLength, const char* pairs,
                      const char* exclusions, bool caseless) {
  const std::string n(name ? name : "", static_cast<size_t>(text_length(name, nameLength)));
  if (exclusions) {
    for (const std::string& w : words_of(exclusions)) {
      if (w.size() != n.size()) continue;
      bool equal = true;
      for (size_t i = 0; i < w.size() && equal; ++i)
        equal = caseless ? std::tolower(static_cast<unsigned char>(w[i])) == std::tolower(static_cast<unsigned char>(n[i]))
                         : w[i] == n[i];
      if (equal) return false;
    }
  }
  const std::vector<std::string> words = words_of(pairs);
  // Steps over whole pairs; a last word without a partner is ignored.
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    const std::string& s = words[i];
    const std::string& d = words[i + 1];
    // Matching first is necessary, since rename_by_pattern would report success for a name that
    // its source does not match. A pair that matches but cannot rename lets the search go on to
    // the next pair.
    if (!wildcard_match(n.c_str(), static_cast<int>(n.size()), s.c_str(), static_cast<int>(s.size()), caseless)) continue;
    if (rename_by_pattern(out, outSize, outLength, n.c_str(), static_cast<int>(n.size()), s.c_str(),
                          static_cast<int>(s.size()), d.c_str(), static_cast<int>(d.size()), caseless, true, true))
      return true;
  }
  return false;
}

bool rename_name_by_list(vstring& name, const char* pairs, const char* exclusions, bool caseless) {
  // Room for any rename of the name: its own length plus the longest destination pattern.
  const int room = name.len() + static_cast<int>(std::strlen(pairs ? pairs : "")) + 1;
  std::string buffer(static_cast<size_t>(room), '\0');
  int length = 0;
  if (!rename_with_list(buffer.data(), room, &length, name.optr(), name.len(), pairs, exclusions, caseless)) return false;
  // Assigned only after success, so a failed rename leaves the caller's name as it was.
  name = vstring(buffer.c_str(), length);
  return true;
}
