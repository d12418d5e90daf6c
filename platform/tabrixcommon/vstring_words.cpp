// The blank-separated word lists of vstring.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "libs/common/text/text_helpers.h"
#include "libs/common/wildcard/wildcard_kernel.h"
#include "platform/tabrixcommon/vstring.h"
#include "platform/tabrixcommon/word_scan.h"

using tabrix::common::char_upper;

namespace {

using Words = std::vector<std::string>;

// Separator 0 makes scan_word() split at blanks outside quotes and parentheses, so f(a b) "c d" e
// gives three words, quotes kept. The words are copies and do not depend on s afterwards.
Words split_words(const std::string& s) {
  Words out;
  size_t pos = 0, b = 0, e = 0, next = 0;
  bool unmatched = false;
  while (tabrixcommon_detail::scan_word(s, pos, 0, b, e, next, unmatched)) {
    out.emplace_back(s, b, e - b);
    pos = next;
  }
  return out;
}

Words split_words(const char* s) { return split_words(std::string(s ? s : "")); }

// Joins the words from index from up to but excluding to, with to cut to the list's size; an empty
// range gives an empty text. The result sits in a string from common_temp_vstring(), not in the
// object the method was called on.
vstring& joined(const Words& w, size_t from = 0, size_t to = std::string::npos) {
  vstring& r = common_temp_vstring();
  std::string& out = r.str();
  out.clear();
  to = std::min(to, w.size());
  for (size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ' ';
    out += w[i];
  }
  return r;
}

bool same_word(const std::string& a, const std::string& b) {
  return vstring(a).caselessEqual(b.c_str()) != 0;
}

bool contains(const Words& w, const std::string& x) {
  return std::any_of(w.begin(), w.end(), [&](const std::string& y) { return same_word(x, y); });
}

bool matches_any(const Words& patterns, const std::string& word) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return wildcard_match(p.c_str(), word.c_str()); });
}

char fold(char c, bool ignoreCase) { return ignoreCase ? char_upper(c) : c; }

// Wildcard match that records what each wildcard took.
bool match_capture(const char* p, const char* t, std::vector<std::string>& caps) {
  if (*p == '\0') return *t == '\0';
  if (*p == '*') {
    // Tries the shortest stretch first and lengthens it until the rest matches: for "a*b" against
    // "aXbYb" the '*' ends up with "XbY".
    for (const char* u = t;; ++u) {
      caps.emplace_back(t, u);
      if (match_capture(p + 1, u, caps)) return true;
      // Each failed branch removes what it added, so on success caps holds one entry for each
      // wildcard, in pattern order.
      caps.pop_back();
      if (*u == '\0') return false;
    }
  }
  if (*t == '\0') return false;
  if (*p == '?') {
    caps.emplace_back(t, 1);
    if (match_capture(p + 1, t + 1, caps)) return true;
    caps.pop_back();
    return false;
  }
  return fold(*p, true) == fold(*t, true) && match_capture(p + 1, t + 1, caps);
}

std::string strip_enclosing_quotes(std::string w) {
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') return w.substr(1, w.size() - 2);
  return w;
}

}  // namespace

bool wildcard_match(const char* pattern, const char* text, bool ignoreCase) {
  if (!pattern || !text) return false;
  // The shared matcher takes the text before the pattern, the reverse of this function's order.
  return tabrix::common::wildcard_match(text, static_cast<int>(std::strlen(text)), pattern,
                                        static_cast<int>(std::strlen(pattern)), ignoreCase);
}

int vstring::WCount() const { return static_cast<int>(split_words(s_).size()); }

// Words count from 1, and a number outside the list gives an empty text. Enclosing quotes are
// kept; Word() strips them from the same temporary string.
vstring& vstring::WordQ(int n) const {
  const Words w = split_words(s_);
  vstring& r = common_temp_vstring();
  r = (n >= 1 && static_cast<size_t>(n) <= w.size()) ? w[static_cast<size_t>(n - 1)].c_str() : "";
  return r;
}

vstring& vstring::Word(int n) const {
  vstring& r = WordQ(n);
  r.str() = strip_enclosing_quotes(r.str());
  return r;
}

vstring& vstring::WLeft(int n) const {
  const Words w = split_words(s_);
  return joined(w, 0, n > 0 ? static_cast<size_t>(n) : 0);
}

vstring& vstring::WMid(int start, int n) const {
  const Words w = split_words(s_);
  if (start < 1) start = 1;
  if (n <= 0) return joined(w, 0, 0);
  const size_t b = static_cast<size_t>(start - 1);
  // With n at least the word count the range runs to the end without adding b and n. Otherwise
  // joined() cuts any excess: start 2 and n 2 on "a b c d" take indexes 1 and 2, giving "b c".
  const size_t e = static_cast<size_t>(n) >= w.size() ? w.size() : b + static_cast<size_t>(n);
  return joined(w, b, e);
}

vstring& vstring::WRight(int n) const {
  const Words w = split_words(s_);
  // Limiting k to the word count keeps the subtraction below from wrapping round, since both are
  // unsigned.
  const size_t k = n > 0 ? std::min(static_cast<size_t>(n), w.size()) : 0;
  return joined(w, w.size() - k);
}

vstring& vstring::WKeep(const char* patterns) const {
  const Words p = split_words(patterns);
  Words out;
  for (const std::string& w : split_words(s_))
    if (matches_any(p, w)) out.push_back(w);
  return joined(out);
}

vstring& vstring::WDrop(const char* patterns) const {
  const Words p = split_words(patterns);
  Words out;
  for (const std::string& w : split_words(s_))
    if (!matches_any(p, w)) out.push_back(w);
  return joined(out);
}

// Rewrites words that match from, ignoring case: from "x*" to "y*" turns "x1" into "y1". With all
// false only the first match changes. A null from matches no word.
vstring& vstring::WReplace(const char* from, const char* to, bool all) const {
  const std::string src = from ? from : "";
  const std::string dst = to ? to : "";
  Words out;
  bool replaced = false;
  for (const std::string& w : split_words(s_)) {
    std::vector<std::string> caps;
    if ((all || !replaced) && match_capture(src.c_str(), w.c_str(), caps)) {
      std::string r;
      size_t k = 0;
      for (char c : dst) {
        // Captures are used up in order whether the wildcard is '*' or '?', and wildcards beyond
        // the last capture add nothing.
        if (c == '*' || c == '?') r += k < caps.size() ? caps[k++] : std::string();
        else r += c;
      }
      out.push_back(r);
      replaced = true;
    } else {
      out.push_back(w);
    }
  }
  return joined(out);
}

// Keeps this text's order and spelling and drops repeats, ignoring case: "a B b" with "b" gives
// "B". WNotIn() keeps repeats.
vstring& vstring::WIntersect(const char* list) const {
  const Words other = split_words(list);
  Words out;
  for (const std::string& w : split_words(s_))
    if (contains(other, w) && !contains(out, w)) out.push_back(w);
  return joined(out);
}

vstring& vstring::WUnion(const char* list) const {
  Words out;
  for (const std::string& w : split_words(s_))
    if (!contains(out, w)) out.push_back(w);
  for (const std::string& w : split_words(list))
    if (!contains(out, w)) out.push_back(w);
  return joined(out);
}

vstring& vstring::WNotIn(const char* list) const {
  const Words other = split_words(list);
  Words out;
  for (const std::string& w : split_words(s_))
    if (!contains(other, w)) out.push_back(w);
  return joined(out);
}

vstring& vstring::WUnique() const {
  Words out;
  for (const std::string& w : split_words(s_))
    if (!contains(out, w)) out.push_back(w);
  return joined(out);
}

// Only quotes protect a delimiter here; parentheses do not, unlike in the word methods. Listed
// delimiters leave empty items, so "a,,b" from "," to ";" gives "a;;b". A null newDelim joins the
// items directly.
vstring& vstring::WDelim(const char* oldDelims, const char* newDelim) const {
  std::string delims = (oldDelims && *oldDelims) ? oldDelims : " ";
  if (delims == " ") delims = " \t";
  const std::string sep = newDelim ? newDelim : "";
  Words items;
  std::string cur;
  bool quoted = false;
  for (char c : s_) {
    if (c == '"') quoted = !quoted;
    if (!quoted && delims.find(c) != std::string::npos) {
      items.push_back(vstring(cur).trim().str());
      cur.clear();
    } else {
      cur += c;
    }
  }
  items.push_back(vstring(cur).trim().str());
  // Runs of blanks separate once, and blanks at the ends separate nothing.
  if (delims == " \t")
    items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
  vstring& r = common_temp_vstring();
  r.str().clear();
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) r.str() += sep;
    r.str() += items[i];
  }
  return r;
}

vstring& vstring::WInterleave(const char* list, int count1, int count2) const {
  const Words a = split_words(s_), b = split_words(list);
  if (count1 < 0) count1 = 0;
  if (count2 < 0) count2 = 0;
  Words out;
  size_t i = 0, j = 0;
  // A list whose count is 0 is ignored, as it could never be used up and the loop would not end.
  // With counts 2 and 1, "1 2 3" and "x y" give "1 2 x 3 y".
  while ((i < a.size() && count1 > 0) || (j < b.size() && count2 > 0)) {
    for (int k = 0; k < count1 && i < a.size(); ++k) out.push_back(a[i++]);
    for (int k = 0; k < count2 && j < b.size(); ++k) out.push_back(b[j++]);
  }
  return joined(out);
}

// The second list varies fastest: "a b" with "1 2" and the default pattern gives "a1 a2 b1 b2".
vstring& vstring::WCross(const char* list, const char* pattern) const {
  const std::string pat = (pattern && *pattern) ? pattern : "?1?2";
  Words out;
  for (const std::string& a : split_words(s_)) {
    for (const std::string& b : split_words(list)) {
      vstring item(pat);
      item.replace("?1", a.c_str());
      item.replace("?2", b.c_str());
      out.push_back(item.str());
    }
  }
  return joined(out);
}

// Returns a position counted from 1 at the front, even when fromEnd makes the last match win. When
// nothing matches the caller's none comes back.
int vstring::WFind(const char* word, bool ignoreCase, int none, bool fromEnd) const {
  const Words w = split_words(s_);
  const std::string x = word ? word : "";
  auto eq = [&](const std::string& y) { return ignoreCase ? same_word(x, y) : x == y; };
  if (fromEnd) {
    // The index is tested before it is decremented, so the unsigned counter stops after 0 and an
    // empty list is skipped.
    for (size_t i = w.size(); i-- > 0;)
      if (eq(w[i])) return static_cast<int>(i) + 1;
  } else {
    for (size_t i = 0; i < w.size(); ++i)
      if (eq(w[i])) return static_cast<int>(i) + 1;
  }
  return none;
}

vstring& vstring::removeC() {
  Words out;
  for (const std::string& w : split_words(s_))
    if (!same_word(w, "C")) out.push_back(w);
  return *this = joined(out);
}

// Removes every "C", in either case, and inserts exactly one, even if there was none before. The
// position counts among the other words and is limited to the list: "x c y" gives "C x y" for 1
// and "x y C" for 10.
vstring& vstring::adjustCPosition(int position) {
  Words out;
  for (const std::string& w : split_words(s_))
    if (!same_word(w, "C")) out.push_back(w);
  size_t p = position < 1 ? 0 : static_cast<size_t>(position - 1);
  out.insert(out.begin() + static_cast<long>(std::min(p, out.size())), "C");
  return *this = joined(out);
}
