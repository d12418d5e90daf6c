/*
 * Edits, compares, searches and cuts the text of a vstring, working directly on its one
 * std::string, s_. Methods that spare quoted parts scan from the left and flip a flag at a double
 * quote, so an unclosed quote protects the rest of the text. Substring methods leave the object
 * alone and copy a slice into the thread's scratch string through one helper. Shared tests for an
 * enclosing pair back the methods that add quotes and those that add or remove parentheses.
 */
#include "platform/tabrixcommon/vstring.h"

#include <algorithm>
#include <cstring>

#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/command.h"
#include "platform/tabrixcommon/common_callback.h"
#include "platform/tabrixcommon/word_scan.h"

using tabrix::common::char_lower;
using tabrix::common::char_upper;
using tabrixcommon_detail::is_blank;

namespace {

// Applies f byte by byte in place; the length never changes. The quotes themselves are not passed
// to f.
template <class F>
void apply_outside_quotes(std::string& s, F f) {
  bool quoted = false;
  for (char& c : s) {
    if (c == '"') quoted = !quoted;
    else if (!quoted) c = f(c);
  }
}

// Only the exact text "1" counts as on; an empty value or any other text reads as off.
bool setting_is_on(const char* key) {
  vstring v;
  common_callback().GetSetting(key, v);
  return v == "1";
}

// Overwrites the slot completely, so nothing from its earlier use survives; an empty view clears
// it.
vstring& scratch(std::string_view s) {
  vstring& r = common_temp_vstring();
  r.str().assign(s.data(), s.size());
  return r;
}

// The second quote must be the final byte, so "a" "b" with its two quoted parts is not one
// enclosed text. A lone quote fails the size test.
bool enclosed_in_quotes(const std::string& s) {
  return s.size() >= 2 && s.front() == '"' && s.back() == '"' &&
         s.find('"', 1) == s.size() - 1;
}

// True when the '(' at 0 is matched by the final ')'.
bool enclosed_in_parens(const std::string& s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
  int depth = 0;
  bool quoted = false;
  // The first return to depth 0 decides. In "(a)(b)" that happens at index 2, not at 5, so the
  // outer characters are not a pair. Parentheses inside quotes are not counted.
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return i == s.size() - 1;
  }
  return false;
}

}  // namespace

vstring::vstring(const command& c) : s_(c.str()) {}

vstring& vstring::catwithcomma(const vstring& item) {
  if (item.isNull()) return *this;
  if (!s_.empty()) s_ += ", ";
  s_ += item.s_;
  return *this;
}

int vstring::compare(const vstring& o) const {
  // The sign is normalised because std::string::compare promises only negative, zero or positive.
  const int c = s_.compare(o.s_);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int vstring::compareNoCase(const vstring& o) const {
  const size_t n = std::min(s_.size(), o.s_.size());
  for (size_t i = 0; i < n; ++i) {
    // Comparing as unsigned puts bytes of 0x80 and above after ASCII, whatever the signedness of
    // char.
    const unsigned char a = static_cast<unsigned char>(char_upper(s_[i]));
    const unsigned char b = static_cast<unsigned char>(char_upper(o.s_[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  // With an equal common part the shorter text sorts first: "ab" against "ABC" gives -1.
  return s_.size() == o.s_.size() ? 0 : (s_.size() < o.s_.size() ? -1 : 1);
}

int vstring::caselessEqual(const char* o) const {
  if (!o) o = "";
  const size_t n = std::strlen(o);
  // Equal lengths are required first, which also keeps the loop inside both texts.
  if (n != s_.size()) return 0;
  for (size_t i = 0; i < n; ++i)
    if (char_upper(s_[i]) != char_upper(o[i])) return 0;
  return 1;
}

// ---- case ----

vstring& vstring::upr() { for (char& c : s_) c = char_upper(c); return *this; }
vstring& vstring::lwr() { for (char& c : s_) c = char_lower(c); return *this; }
vstring& vstring::uprnq() { apply_outside_quotes(s_, char_upper); return *this; }
vstring& vstring::lwrnq() { apply_outside_quotes(s_, char_lower); return *this; }

vstring& vstring::dlgCase() {
  if (setting_is_on("pTabrixIni->DlgLowerCase")) lwrnq();
  return *this;
}

vstring& vstring::outCase() {
  if (setting_is_on("pTabrixIni->SheetLowerCase")) lwrnq();
  return *this;
}

vstring& vstring::titleCase() {
  lwr();
  // Only the first byte is raised, so a text that starts with a blank or a quote ends up entirely
  // lower case.
  if (!s_.empty()) s_[0] = char_upper(s_[0]);
  return *this;
}

vstring& vstring::putUprnq(const char* text) {
  *this = text;
  return uprnq();
}

void vstring::cpy(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  const size_t n = std::min(size - 1, s_.size());
  std::memcpy(buffer, s_.data(), n);
  buffer[n] = '\0';
}

void vstring::cpyUpr(char* buffer, size_t size) const {
  cpy(buffer, size);
  // cpy writes nothing for a null buffer or a zero size, so the same test must come before the
  // walk to the terminator.
  if (!buffer || size == 0) return;
  for (char* p = buffer; *p; ++p) *p = char_upper(*p);
}

void vstring::cpyDlgCase(char* buffer, int flag, size_t size) const {
  if (flag) {
    cpy(buffer, size);
    return;
  }
  // dlgCase edits in place, so a copy takes the change and this const object keeps its text.
  vstring copy(*this);
  copy.dlgCase().cpy(buffer, size);
}

// ---- trimming and cutting ----

vstring& vstring::ltrim() {
  size_t i = 0;
  while (i < s_.size() && is_blank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

vstring& vstring::rtrim() {
  size_t n = s_.size();
  while (n > 0 && is_blank(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

vstring& vstring::trim() { return rtrim().ltrim(); }

vstring& vstring::itrim() {
  // Trimming first means the loop meets no outer blanks, so no leading or trailing space has to be
  // removed later.
  trim();
  std::string out;
  out.reserve(s_.size());
  bool quoted = false;
  for (char c : s_) {
    if (c == '"') quoted = !quoted;
    if (!quoted && is_blank(c)) {
      // A blank is dropped when the output already ends in a space; otherwise it is written as a
      // space, even if it was a tab or line break. "a \t b" becomes "a b".
      if (!out.empty() && out.back() == ' ') continue;
      c = ' ';
    }
    out += c;
  }
  s_ = std::move(out);
  return *this;
}

vstring& vstring::trunc(int n) {
  // n counts bytes, not UTF-8 characters. Testing for n <= 0 first keeps a negative value out of
  // the size_t cast.
  if (n <= 0) s_.clear();
  else if (static_cast<size_t>(n) < s_.size()) s_.resize(static_cast<size_t>(n));
  return *this;
}

vstring& vstring::removeCharacter(char c) {
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return *this;
}

vstring& vstring::removeWhiteSpace() {
  s_.erase(std::remove_if(s_.begin(), s_.end(), is_blank), s_.end());
  return *this;
}

vstring& vstring::removeWhiteSpacenq() {
  std::string out;
  bool quoted = false;
  for (char c : s_) {
    if (c == '"') quoted = !quoted;
    if (!quoted && is_blank(c)) continue;
    out += c;
  }
  s_ = std::move(out);
  return *this;
}

vstring& vstring::TabToSpace(int tabWidth) {
  // A width below 1 would make the modulo below divide by zero or use a huge value; with width 1 a
  // tab becomes one space.
  if (tabWidth < 1) tabWidth = 1;
  std::string out;
  for (char c : s_) {
    if (c == '\t') {
      // The output length so far serves as the column. The do loop writes at least one space: with
      // width 8, a tab after "ab" adds six, and a tab at column 8 adds eight to reach 16.
      do out += ' ';
      while (out.size() % static_cast<size_t>(tabWidth) != 0);
    } else {
      out += c;
    }
  }
  s_ = std::move(out);
  return *this;
}

vstring& vstring::StripComments(int flag) {
  bool quoted = false;
  for (size_t i = 0; i < s_.size(); ++i) {
    // An apostrophe inside quotes is text, so the quote state must be followed from the start.
    if (s_[i] == '"') quoted = !quoted;
    else if (!quoted && s_[i] == '\'') {
      s_.resize(i);
      break;
    }
  }
  if (flag == 1) trim();
  return *this;
}

// ---- substrings ----

vstring& vstring::left(int n) const {
  // A negative n cast to size_t would become huge and return the whole text, hence the zero.
  return scratch(std::string_view(s_).substr(0, n > 0 ? static_cast<size_t>(n) : 0));
}

vstring& vstring::mid(int start, int length) const {
  if (start < 1) start = 1;
  const size_t b = static_cast<size_t>(start - 1);
  // substr throws when the start lies beyond the end, so such starts give an empty result here. A
  // length that runs too far is cut by substr itself: mid(5, 9) of "abcdef" is "ef".
  if (b >= s_.size() || length == 0) return scratch({});
  const size_t n = length < 0 ? std::string::npos : static_cast<size_t>(length);
  return scratch(std::string_view(s_).substr(b, n));
}

vstring& vstring::right(int n) const {
  if (n <= 0) return scratch({});
  // Limiting k to the size keeps the subtraction below from wrapping.
  const size_t k = std::min(static_cast<size_t>(n), s_.size());
  return scratch(std::string_view(s_).substr(s_.size() - k));
}

// ---- search ----

int vstring::instr(const char* sub, int start, int occurrence) const {
  if (!sub || !*sub || occurrence < 1) return 0;
  if (start < 1) start = 1;
  size_t pos = static_cast<size_t>(start - 1);
  for (int k = 0; pos <= s_.size(); ++k) {
    pos = s_.find(sub, pos);
    if (pos == std::string::npos) return 0;
    if (k + 1 == occurrence) return static_cast<int>(pos) + 1;
    // Moves on by one byte rather than by the length of sub, so overlapping matches count: the
    // second "aa" in "aaa" is at position 2.
    ++pos;
  }
  return 0;
}

int vstring::rinstr(const char* sub, int start, int occurrence) const {
  if (!sub || !*sub || occurrence < 0) return 0;
  if (occurrence == 0) occurrence = 1;
  // npos makes rfind start from the end of the text; otherwise the 1-based start becomes a 0-based
  // offset.
  size_t pos = (start <= 0 || static_cast<size_t>(start) > s_.size()) ? std::string::npos
                                                                       : static_cast<size_t>(start - 1);
  for (int k = 0;; ++k) {
    pos = s_.rfind(sub, pos);
    if (pos == std::string::npos) return 0;
    if (k + 1 == occurrence) return static_cast<int>(pos) + 1;
    // Decrementing 0 would wrap to npos and restart the search from the end. For "ab" in "abab",
    // occurrence 1 gives 3, occurrence 2 gives 1, and occurrence 3 stops here with 0.
    if (pos == 0) return 0;
    --pos;
  }
}

int vstring::inchar(char c) const {
  const size_t p = s_.find(c);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int vstring::incharnq(char c) const {
  bool quoted = false;
  for (size_t i = 0; i < s_.size(); ++i) {
    // When the quote itself is sought it must not toggle the state, or it would never be reported.
    if (s_[i] == '"' && c != '"') quoted = !quoted;
    else if (!quoted && s_[i] == c) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool vstring::hasWhiteSpace() const { return std::any_of(s_.begin(), s_.end(), is_blank); }

bool vstring::hasWildCard() const { return s_.find_first_of("*?") != std::string::npos; }

bool vstring::isWord() const {
  if (s_.empty()) return false;
  bool quoted = false;
  for (char c : s_) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && is_blank(c)) return false;
  }
  return true;
}

// ---- replacing ----

int vstring::replace(const char* from, const char* to) { return replace_mult(from, to, -1, 0); }

int vstring::replace_mult(const char* from, const char* to, int count, int flag) {
  // An empty pattern would match at every position without advancing, so it is refused.
  if (!from || !*from || count == 0) return 0;
  if (!to) to = "";
  const size_t fl = std::strlen(from), tl = std::strlen(to);
  std::string pattern(from);
  // Matching runs on hay, while the output is copied from s_ so that unmatched text keeps its
  // case. Folding replaces byte for byte, so offsets in hay are valid in s_ too.
  std::string hay = s_;
  if (flag == 1) {
    for (char& c : pattern) c = char_upper(c);
    for (char& c : hay) c = char_upper(c);
  }
  std::string out;
  size_t pos = 0;
  int done = 0;
  while (count < 0 || done < count) {
    const size_t hit = hay.find(pattern, pos);
    if (hit == std::string::npos) break;
    out.append(s_, pos, hit - pos);
    out.append(to, tl);
    // The search resumes after the match in the source, so inserted text is never scanned again:
    // replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
    pos = hit + fl;
    ++done;
  }
  out.append(s_, pos, std::string::npos);
  s_ = std::move(out);
  return done;
}

vstring& vstring::insert(const char* text, int position) {
  if (!text) return *this;
  if (position < 1) position = 1;
  const size_t p = std::min(static_cast<size_t>(position - 1), s_.size());
  s_.insert(p, text);
  return *this;
}

// ---- quoting and parentheses ----

vstring& vstring::StripQuotes() {
  // The b < e bounds stop the two ends from crossing, so a text made only of quotes becomes empty.
  size_t b = 0, e = s_.size();
  while (b < e && s_[b] == '"') ++b;
  while (e > b && s_[e - 1] == '"') --e;
  s_ = s_.substr(b, e - b);
  return *this;
}

vstring& vstring::StripQuotesEx() {
  if (s_.size() >= 2 && s_.front() == '"' && s_.back() == '"') s_ = s_.substr(1, s_.size() - 2);
  return *this;
}

vstring& vstring::SurroundWithQuotes() {
  s_ = '"' + s_ + '"';
  return *this;
}

vstring& vstring::AddQuotesIfNecessary() {
  if (enclosed_in_quotes(s_)) return *this;
  if (s_.empty() || s_.find_first_of(" \t,()") != std::string::npos) SurroundWithQuotes();
  return *this;
}

vstring& vstring::AddQuotesEx() {
  if (!enclosed_in_quotes(s_)) SurroundWithQuotes();
  return *this;
}

vstring& vstring::remove_parens() {
  if (enclosed_in_parens(s_)) s_ = s_.substr(1, s_.size() - 2);
  return *this;
}

vstring& vstring::StripParens() {
  trim();
  // Trimming after each removal exposes an inner pair: "( (a) )" becomes "(a)", then "a".
  // "(a)+(b)" is left alone because its outer characters do not match each other.
  while (enclosed_in_parens(s_)) {
    s_ = s_.substr(1, s_.size() - 2);
    trim();
  }
  return *this;
}

vstring& vstring::surroundForMult() {
  trim();
  if (s_.empty() || enclosed_in_parens(s_)) return *this;
  int depth = 0;
  bool quoted = false;
  bool needs = false;
  for (size_t i = 0; i < s_.size() && !needs; ++i) {
    const char c = s_[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    // Operators count only at depth 0, so "LOG(a+b)" stays as it is while "a+b" is wrapped.
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0) {
      if (c == '+' || c == '-') {
        // An exponent sign of a number (1e-5) belongs to the term.
        const bool exponent = i >= 2 && (s_[i - 1] == 'e' || s_[i - 1] == 'E') &&
                              s_[i - 2] >= '0' && s_[i - 2] <= '9' && i + 1 < s_.size() &&
                              s_[i + 1] >= '0' && s_[i + 1] <= '9';
        if (!exponent) needs = true;
      } else if (std::strchr("*/^=<>&| \t", c)) {
        needs = true;
      }
    }
  }
  if (needs) s_ = '(' + s_ + ')';
  return *this;
}

vstring& vstring::paren_int(int n) {
  // A negative n keeps its sign: "X" with -1 becomes "X(-1)".
  s_ += '(' + std::to_string(n) + ')';
  return *this;
}
