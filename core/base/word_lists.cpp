/*
 * Breaks text into words held as pointers into that text, and sorts, reduces, merges and joins
 * them. A word has no terminator of its own: it ends at the separator or at the end of the text,
 * so the helpers are given the separator and the text must stay alive as long as the pointers are
 * used. The callers here count first, size the storage, then call again to fill it. Dropping
 * duplicates relies on a preceding sort, an order that word_list_union keeps as well.
 * wildcard_rename stands apart and turns one name into another through a pair of patterns.
 */
#include "core/base/word_lists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/wildcard.h"

namespace {

int word_length(const char* w, char separator) {
  int n = 0;
  while (w[n] && w[n] != separator) ++n;
  return n;
}

constexpr int kMaxRenameToken = 128;
constexpr int kRenameBuffer = 32768;

}  // namespace

// With ',' the text "a,,b" gives 3 words in strict mode ("a", "", "b") and 2 otherwise; an empty
// text gives 1 and 0.
int split_words(const char** out, int capacity, const char* text, char separator, bool strict, bool store) {
  if (!text) return 0;
  int count = 0;
  const char* p = text;
  if (strict) {
    while (true) {
      if (store && count < capacity) out[count] = p;
      ++count;
      const char* next = std::strchr(p, separator);
      if (!next) break;
      p = next + 1;
    }
    // Counting went on past capacity, so the answer is cut to what was stored.
    return store ? std::min(count, capacity) : count;
  }
  while (*p) {
    while (*p == separator) ++p;
    if (!*p) break;
    if (store) {
      if (count >= capacity) break;
      out[count] = p;
    }
    ++count;
    while (*p && *p != separator) ++p;
  }
  return count;
}

int join_words(char* buffer, int length, const char* const* words, int count, char separator) {
  int total = 0, written = 0;
  for (int i = 0; i < count; ++i) {
    const int n = word_length(words[i], separator);
    if (i > 0) {
      // Room for the terminator is held back, while total keeps growing after the buffer is full:
      // "ab" and "c" in 4 bytes leave "ab " and return 4.
      if (buffer && written < length - 1) buffer[written++] = separator;
      ++total;
    }
    for (int k = 0; k < n; ++k)
      if (buffer && written < length - 1) buffer[written++] = words[i][k];
    total += n;
  }
  if (buffer && length > 0) buffer[written] = '\0';
  return total;
}

void join_words_to_text(vstring& out, const char* const* words, int count, char separator) {
  // The first pass only measures; the extra byte takes the terminator, which pop_back removes
  // again.
  std::string buffer(static_cast<size_t>(join_words(nullptr, 0, words, count, separator)) + 1, '\0');
  join_words(buffer.data(), static_cast<int>(buffer.size()), words, count, separator);
  buffer.pop_back();
  out = vstring(buffer);
}

int compare_words(const char* a, const char* b, char separator) {
  for (int i = 0;; ++i) {
    // Mapping the separator to 0 makes "ab cd" and "ab" equal for ' ' and puts a prefix such as
    // "a" before "ab".
    const unsigned char x = a[i] == separator ? 0 : static_cast<unsigned char>(a[i]);
    const unsigned char y = b[i] == separator ? 0 : static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

void sort_words(const char** words, int count, char separator) {
  // Stability keeps equal words in text order, so unique_words then keeps the earliest occurrence.
  std::stable_sort(words, words + count,
                   [separator](const char* a, const char* b) { return compare_words(a, b, separator) < 0; });
}

int unique_words(const char** words, int count, bool duplicatesOnly, char separator) {
  // Writing in place is possible because kept never passes i. Sorted a a b c c becomes a b c, or a
  // c with duplicatesOnly.
  int kept = 0;
  for (int i = 0; i < count;) {
    int j = i + 1;
    while (j < count && compare_words(words[i], words[j], separator) == 0) ++j;
    if (!duplicatesOnly)
      words[kept++] = words[i];
    else if (j - i > 1)
      words[kept++] = words[i + 1];
    i = j;
  }
  return kept;
}

WordList::WordList(const char* text, uint32_t wanted) {
  const int n = split_words(nullptr, 0, text, ' ', false, false);
  words_.resize(static_cast<size_t>(n));
  split_words(words_.data(), n, text, ' ', false, true);
  EnsureFlags(wanted);
}

void WordList::EnsureFlags(uint32_t wanted) {
  if ((wanted & kWordsSorted) && !(flags_ & kWordsSorted)) {
    sort_words(words_.data(), Count(), ' ');
    // A new order makes the cached text stale. Sorting comes before the unique step so that equal
    // words are adjacent there.
    flags_ = (flags_ | kWordsSorted) & ~kWordsJoined;
  }
  if ((wanted & kWordsUnique) && !(flags_ & kWordsUnique)) {
    words_.resize(static_cast<size_t>(unique_words(words_.data(), Count(), false, ' ')));
    flags_ = (flags_ | kWordsUnique) & ~kWordsJoined;
  }
  if ((wanted & kWordsJoined) && !(flags_ & kWordsJoined)) {
    join_words_to_text(joined_, words_.data(), Count(), ' ');
    flags_ |= kWordsJoined;
  }
}

vstring WordList::Text() const {
  if (flags_ & kWordsJoined) return joined_;
  vstring out;
  join_words_to_text(out, words_.data(), Count(), ' ');
  return out;
}

vstring word_list_union(const char* first, const char* second, char separator) {
  auto prepared = [separator](const char* text) {
    std::vector<const char*> words(static_cast<size_t>(split_words(nullptr, 0, text, separator, false, false)));
    split_words(words.data(), static_cast<int>(words.size()), text, separator, false, true);
    sort_words(words.data(), static_cast<int>(words.size()), separator);
    words.resize(static_cast<size_t>(unique_words(words.data(), static_cast<int>(words.size()), false, separator)));
    return words;
  };
  const std::vector<const char*> a = prepared(first), b = prepared(second);
  std::vector<const char*> merged;
  merged.reserve(a.size() + b.size());
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const int c = compare_words(a[i], b[j], separator);
    // Equal words advance both sides, so the result stays free of duplicates: a b and b c merge to
    // a b c.
    if (c == 0) {
      merged.push_back(a[i++]);
      ++j;
    } else {
      merged.push_back(c < 0 ? a[i++] : b[j++]);
    }
  }
  merged.insert(merged.end(), a.begin() + static_cast<long>(i), a.end());
  merged.insert(merged.end(), b.begin() + static_cast<long>(j), b.end());
  vstring out;
  join_words_to_text(out, merged.data(), static_cast<int>(merged.size()), separator);
  return out;
}

bool wildcard_rename(const char* source, vstring& target, const char* sourcePattern, const char* targetPattern,
                     bool caseless) {
  auto token = [](const char* text) {
    std::string t(text ? text : "");
    const size_t blank = t.find(' ');
    if (blank != std::string::npos) t.resize(blank);
    if (t.size() > static_cast<size_t>(kMaxRenameToken)) t.resize(kMaxRenameToken);
    return t;
  };
  const std::string name = token(source), from = token(sourcePattern), to = token(targetPattern);
  std::string buffer(static_cast<size_t>(kRenameBuffer), '\0');
  int length = 0;
  if (!wildcard_match(name.c_str(), static_cast<int>(name.size()), from.c_str(), static_cast<int>(from.size()),
                      caseless) ||
      !rename_by_pattern(buffer.data(), kRenameBuffer, &length, name.c_str(), static_cast<int>(name.size()),
                         from.c_str(), static_cast<int>(from.size()), to.c_str(), static_cast<int>(to.size()), caseless,
                         true, false)) {
    // A more specific error already set by the calls above is kept; target is untouched on
    // failure.
    if (ErrorCode() == 0 || ErrorCode() == kErrInternal) {
      ClearError();
      SetError(kErrBadWildcards);
    }
    return false;
  }
  target = vstring(buffer.substr(0, static_cast<size_t>(length)));
  return true;
}
