/*
 * Reads a command text word by word and rewrites it in several forms. scan_word finds the word
 * bounds in s_; word moves pos_ past what it takes, while num_words and dropWord count from the
 * start. Methods that return vstring& hand out a string from common_temp_vstring, so loops here
 * copy a word before going on. An installed date reader can replace a word by the text it
 * produces.
 */
#include "platform/tabrixcommon/command.h"

#include <atomic>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "platform/tabrixcommon/common_callback.h"
#include "platform/tabrixcommon/word_scan.h"

namespace {

// Each user loads the pointer once into a local, so the null check and the call see the same
// reader even if another thread swaps it.
std::atomic<CommandDateReader> date_reader{nullptr};

vstring& scratch(const std::string& s) {
  vstring& r = common_temp_vstring();
  r.str() = s;
  return r;
}

}  // namespace

void SetCommandDateReader(CommandDateReader reader) { date_reader.store(reader); }

bool command::scan(int from, int& begin, int& next, bool reportErrors) const {
  size_t b = 0, e = 0, n = 0;
  bool unmatched = false;
  if (!tabrixcommon_detail::scan_word(s_, static_cast<size_t>(from), separator_, b, e, n, unmatched))
    return false;
  if (unmatched && reportErrors) common_callback().SetError(kErrUnmatchedParen);
  begin = static_cast<int>(b);
  next = static_cast<int>(n);
  return true;
}

// Takes the step-th word from pos_ and returns it trimmed; a step of 0 or less looks at the next
// word without moving. With "a b c" at the start, word(2) returns b and leaves c next, while
// word(5) returns an empty word and moves to the end.
vstring& command::word(int step) {
  if (step < 0) step = 0;
  int pos = pos_;
  std::string w;
  bool found = false;
  for (int k = 0; k < (step == 0 ? 1 : step); ++k) {
    size_t b = 0, e = 0, next = 0;
    bool unmatched = false;
    if (!tabrixcommon_detail::scan_word(s_, static_cast<size_t>(pos), separator_, b, e, next, unmatched)) {
      found = false;
      w.clear();
      break;
    }
    if (unmatched) common_callback().SetError(kErrUnmatchedParen);
    tabrixcommon_detail::trim_bounds(s_, b, e);
    w = s_.substr(b, e - b);
    pos = static_cast<int>(next);
    found = true;
    if (step != 0) ++taken_;
  }
  if (step != 0) pos_ = found ? pos : static_cast<int>(s_.size());
  return scratch(w);
}

int command::num_words() const {
  int count = 0, pos = 0, b = 0, e = 0;
  while (scan(pos, b, e, false)) {
    ++count;
    pos = e;
  }
  return count;
}

vstring& command::Remainder() const {
  vstring& r = scratch(static_cast<size_t>(pos_) < s_.size() ? s_.substr(static_cast<size_t>(pos_)) : std::string());
  return r.trim();
}

bool command::AtEnd() const {
  int b = 0, e = 0;
  return !scan(pos_, b, e, false);
}

// Drops count words from the 1-based position and joins the rest with one separator: position 2,
// count 2 turns "a b c d" into "a d".
void command::dropWord(int position, int count) {
  if (position < 1 || count < 1) return;
  std::vector<std::string> kept;
  int pos = 0, b = 0, e = 0, index = 0;
  while (scan(pos, b, e, false)) {
    ++index;
    size_t wb = static_cast<size_t>(b), we = static_cast<size_t>(e);
    size_t nb = wb, ne = we, next = 0;
    bool unmatched = false;
    // The scan above does not give the word's end, so the word is scanned again from its start to
    // get it.
    tabrixcommon_detail::scan_word(s_, wb, separator_, nb, ne, next, unmatched);
    tabrixcommon_detail::trim_bounds(s_, nb, ne);
    if (index < position || index >= position + count) kept.push_back(s_.substr(nb, ne - nb));
    pos = e;
  }
  std::string out;
  const std::string sep = separator_ ? std::string(1, separator_) : std::string(" ");
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += sep;
    out += kept[i];
  }
  s_ = out;
  reset();
}

// Consumes the next word only if it matches w ignoring case; word(0) peeks, so a mismatch leaves
// the position alone.
bool command::eqword(const char* w) {
  if (!word(0).caselessEqual(w)) return false;
  word();
  return true;
}

// For "(a (b) c) d" depth goes 1, 2, 1, 0, so the result is "a (b) c" and reading goes on after
// the last bracket. Brackets inside double quotes are not counted. Without an opening or a
// matching closing bracket the result is empty and pos_ stays.
vstring& command::get_between_parens() {
  size_t i = static_cast<size_t>(pos_);
  while (i < s_.size() && tabrixcommon_detail::is_blank(s_[i])) ++i;
  if (i >= s_.size() || s_[i] != '(') return scratch({});
  int depth = 0;
  bool quoted = false;
  for (size_t k = i; k < s_.size(); ++k) {
    const char c = s_[k];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) {
      pos_ = static_cast<int>(k + 1);
      return scratch(s_.substr(i + 1, k - i - 1));
    }
  }
  common_callback().SetError(kErrUnmatchedParen);
  return scratch({});
}

vstring& command::word_date(int frequency) {
  vstring& w = word();
  CommandDateReader reader = date_reader.load();
  vstring out;
  // out is separate so that a reader that fails leaves the word as typed.
  if (reader && !w.isNull() && reader(w.optr(), frequency, false, out)) w = out;
  return w;
}

vstring& command::word_date_full(int numberMode, int frequency) {
  vstring& w = word();
  CommandDateReader reader = date_reader.load();
  vstring out;
  if (!numberMode && reader && !w.isNull() && reader(w.optr(), frequency, true, out)) w = out;
  return w;
}

int command::num_dates(int frequency) const {
  CommandDateReader reader = date_reader.load();
  command rest(*this);
  int count = 0;
  while (!rest.AtEnd()) {
    vstring w(rest.word());
    vstring out;
    // With no reader installed each word counts as a date.
    if (!reader || reader(w.optr(), frequency, false, out)) ++count;
  }
  return count;
}

vstring& command::TranslateIntoListForm() const {
  command c(static_cast<const vstring&>(*this));
  std::string out = "{";
  bool first = true;
  while (!c.AtEnd()) {
    if (!first) out += ", ";
    out += c.word().str();
    first = false;
  }
  return scratch(out + "}");
}

// "{a, b}" loses its braces and is split at commas, giving "a b"; empty items are skipped.
vstring& command::TranslateFromListForm() const {
  vstring t(*this);
  t.trim();
  std::string inner = t.str();
  if (inner.size() >= 2 && inner.front() == '{' && inner.back() == '}') inner = inner.substr(1, inner.size() - 2);
  command c(vstring(inner), ',');
  std::string out;
  while (!c.AtEnd()) {
    vstring w(c.word());
    if (w.isNull()) continue;
    if (!out.empty()) out += ' ';
    out += w.str();
  }
  return scratch(out);
}

// With names "x y" and pattern "p_*" the result is "p_x p_y"; '?' also takes the whole name, not
// one character. A pattern without wildcards ignores names and returns its own words.
vstring& command::ExpandListWithWildcards(const char* names, const char* pattern) {
  vstring p(pattern);
  p.trim();
  if (!p.hasWildCard()) {
    command c(p);
    std::string out;
    while (!c.AtEnd()) {
      if (!out.empty()) out += ' ';
      out += c.word().str();
    }
    return scratch(out);
  }
  command c{vstring(names)};
  std::string out;
  while (!c.AtEnd()) {
    vstring item(p);
    const std::string name = c.word().str();
    std::string expanded;
    for (char ch : item.str()) {
      if (ch == '*' || ch == '?') expanded += name;
      else expanded += ch;
    }
    if (!out.empty()) out += ' ';
    out += expanded;
  }
  return scratch(out);
}

// Turns "a = b c" into "a=b c"; blanks in double quotes stay.
command& command::eqRemoveWhiteSpace() {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < s_.size(); ++i) {
    const char c = s_[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && tabrixcommon_detail::is_blank(c)) {
      // Drop blanks that touch an '=' on either side.
      size_t j = i;
      while (j < s_.size() && tabrixcommon_detail::is_blank(s_[j])) ++j;
      const bool beforeEq = j < s_.size() && s_[j] == '=';
      const bool afterEq = !out.empty() && out.back() == '=';
      if (beforeEq || afterEq) {
        // Stops one short of j because the loop's ++i then lands on it.
        i = j - 1;
        continue;
      }
    }
    out += c;
  }
  s_ = out;
  reset();
  return *this;
}
