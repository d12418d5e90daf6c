// Options, equations and object-name parts of vstring texts.
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "platform/tabrixcommon/common_callback.h"
#include "platform/tabrixcommon/na.h"
#include "platform/tabrixcommon/vstring.h"
#include "platform/tabrixcommon/vstring_array.h"

namespace {

// Position of the first '(' outside quotes, npos when none.
size_t open_paren(const std::string& s) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    else if (!quoted && s[i] == '(') return i;
  }
  return std::string::npos;
}

// Position of the ')' that matches the '(' at open, npos when none.
size_t matching_paren(const std::string& s, size_t open) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (quoted) continue;
    if (s[i] == '(') ++depth;
    else if (s[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

// Splits at commas outside quotes and parentheses and trims each item: "a, f(b,c)" gives "a" and
// "f(b,c)". Empty items are kept, so even an empty text yields one item, and callers must test for
// blank input themselves.
std::vector<std::string> split_items(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (c == ',' && depth == 0) {
        out.push_back(vstring(cur).trim().str());
        cur.clear();
        continue;
      }
    }
    cur += c;
  }
  out.push_back(vstring(cur).trim().str());
  return out;
}

// Positions (0-based) of the plain '=' signs outside quotes and parentheses.
std::vector<size_t> assign_positions(const std::string& s) {
  std::vector<size_t> out;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    else if (c == '=' && depth == 0) {
      const char prev = i ? s[i - 1] : '\0';
      const char next = i + 1 < s.size() ? s[i + 1] : '\0';
      // Skips both halves of "==" and the '=' of "<=", ">=" and "!=", which compare rather than
      // assign.
      if (next == '=' || prev == '=' || prev == '<' || prev == '>' || prev == '!') continue;
      out.push_back(i);
    }
  }
  return out;
}

vstring& scratch(const std::string& s) {
  vstring& r = common_temp_vstring();
  r.str() = s;
  return r;
}

}  // namespace

// Moves the first parenthesised group out of the text into options: "plot(a, b) x" leaves "plot x"
// and returns 2. An unmatched '(' sets an error and returns -1 with the text unchanged but options
// already cleared.
int vstring::split_options(vstringArray& options, int maxOptions) {
  options.clear();
  const size_t open = open_paren(s_);
  if (open == std::string::npos) return 0;
  const size_t close = matching_paren(s_, open);
  if (close == std::string::npos) {
    common_callback().SetError(kErrUnmatchedParen);
    return -1;
  }
  const std::string inner = s_.substr(open + 1, close - open - 1);
  s_ = s_.substr(0, open) + s_.substr(close + 1);
  trim();
  // split_items() would return one empty item for "()", so blank contents are answered here, after
  // the parentheses have been removed.
  if (vstring(inner).trim().isNull()) return 0;
  int count = 0;
  for (const std::string& item : split_items(inner)) {
    if (count < maxOptions) options.add(item);
    ++count;
  }
  return count < maxOptions ? count : maxOptions;
}

int vstring::split_options(vstring* options, int maxOptions) {
  vstringArray items;
  const int n = split_options(items, maxOptions);
  // On failure n is -1, so the loop does not run and the caller's array keeps its old values.
  // Slots past n are not cleared either.
  for (int i = 0; options && i < n && i < maxOptions; ++i) options[i] = items[i];
  return n;
}

// Unlike split_options(), raises no error for an unmatched '(' but drops everything from it
// onwards.
vstring& vstring::strip_options() {
  const size_t open = open_paren(s_);
  if (open == std::string::npos) return *this;
  const size_t close = matching_paren(s_, open);
  s_ = s_.substr(0, open) + (close == std::string::npos ? std::string() : s_.substr(close + 1));
  return trim();
}

vstring& vstring::add_options(const char* opts) {
  if (!opts || !*opts) return *this;
  rtrim();
  const size_t open = open_paren(s_);
  // Options join an existing group only when it closes the text: "plot(a)" plus "b" gives "plot(a,
  // b)", but "plot(a) x" gives "plot(a) x(b)". The rtrim() above lets a group followed by blanks
  // count as last.
  if (open != std::string::npos && matching_paren(s_, open) == s_.size() - 1) {
    const bool empty = vstring(s_.substr(open + 1, s_.size() - open - 2)).trim().isNull();
    s_.insert(s_.size() - 1, empty ? std::string(opts) : ", " + std::string(opts));
  } else {
    s_ += '(' + std::string(opts) + ')';
  }
  return *this;
}

// The result is 1-based so that 0 can mean no assignment. Callers use p - 1 as the length of the
// left side and p as the 0-based start of the right side.
int vstring::instrAssign() const {
  const std::vector<size_t> p = assign_positions(s_);
  return p.empty() ? 0 : static_cast<int>(p.front()) + 1;
}

vstring& vstring::left_of_equal() const {
  const int p = instrAssign();
  vstring& r = scratch(p ? s_.substr(0, static_cast<size_t>(p - 1)) : std::string());
  return r.trim();
}

// Without an assignment the whole text counts as the right side, whereas left_of_equal() returns
// an empty text.
vstring& vstring::right_of_equal() const {
  const int p = instrAssign();
  vstring& r = scratch(p ? s_.substr(static_cast<size_t>(p)) : s_);
  return r.trim();
}

// Cuts "y = x1 + x2 + [ar(1)] z" into left "y", right "x1 + x2", bracket "ar(1)" and rest "z". The
// left side is stored before the text is read again, so left must not be this same string.
void vstring::SplitEquation(vstring& left, vstring& right, vstring& bracket, vstring& rest) const {
  const int p = instrAssign();
  left = p ? vstring(s_.substr(0, static_cast<size_t>(p - 1))).trim() : vstring();
  std::string r = p ? s_.substr(static_cast<size_t>(p)) : s_;
  bracket = "";
  rest = "";
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < r.size(); ++i) {
    const char c = r[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '[' && depth == 0) {
      const size_t close = r.find(']', i);
      // Without a closing ']' nothing is cut off: the '[' stays in right, and bracket and rest
      // stay empty.
      if (close == std::string::npos) break;
      bracket = vstring(r.substr(i + 1, close - i - 1)).trim();
      rest = vstring(r.substr(close + 1)).trim();
      r.resize(i);
      vstring head(r);
      head.rtrim();
      // The '+' that joined the bracket to the terms before it would otherwise dangle at the end
      // of right.
      if (head.last() == '+') head.str().pop_back();
      r = head.str();
      break;
    }
  }
  right = vstring(r).trim();
}

// Turns a chain into pairs, each middle side being used twice: "a = b = c, d" becomes "a = b, b =
// c, d". Without a chain the text is left exactly as it was, spacing included.
vstring& vstring::ConvertFromCompoundEquality() {
  std::string out;
  bool changed = false;
  for (const std::string& item : split_items(s_)) {
    const std::vector<size_t> eq = assign_positions(item);
    std::string rewritten = item;
    if (eq.size() >= 2) {
      std::vector<std::string> sides;
      size_t from = 0;
      for (size_t p : eq) {
        sides.push_back(vstring(item.substr(from, p - from)).trim().str());
        from = p + 1;
      }
      sides.push_back(vstring(item.substr(from)).trim().str());
      rewritten.clear();
      for (size_t k = 0; k + 1 < sides.size(); ++k) {
        if (k) rewritten += ", ";
        rewritten += sides[k] + " = " + sides[k + 1];
      }
      changed = true;
    }
    if (!out.empty()) out += ", ";
    out += rewritten;
  }
  if (changed) s_ = out;
  return *this;
}

void vstring::splitObDB(vstring& object, vstring& database) const {
  const size_t p = s_.find("::");
  if (p == std::string::npos) {
    object = vstring(s_).trim();
    database = "";
    return;
  }
  // The object is stored last, so a caller may pass this same string as object: "db::x" is still
  // whole when both parts are read.
  database = vstring(s_.substr(0, p)).trim();
  object = vstring(s_.substr(p + 2)).trim();
}

// Only digits count, not a sign or decimal point: "lag-12" gives "lag-" and 12. A text of digits
// alone leaves textPart empty, and one without trailing digits returns dNA.
double vstring::splitTrailingNumber(vstring& textPart) const {
  size_t e = s_.size();
  while (e > 0 && s_[e - 1] >= '0' && s_[e - 1] <= '9') --e;
  if (e == s_.size()) {
    textPart = s_;
    return dNA;
  }
  textPart = s_.substr(0, e);
  return vstring(s_.substr(e)).dval();
}

// The last slot takes the remainder, separators included: "a,b,c" split at ',' into 2 parts gives
// "a" and "b,c". Unused slots are emptied.
int vstring::splitAt(char separator, vstring* parts, int count) const {
  if (!parts || count <= 0) return 0;
  for (int i = 0; i < count; ++i) parts[i] = "";
  int found = 0;
  std::string cur;
  int depth = 0;
  bool quoted = false;
  for (char c : s_) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (c == separator && depth == 0 && found < count - 1) {
        parts[found++] = vstring(cur).trim();
        cur.clear();
        continue;
      }
    }
    cur += c;
  }
  // A blank text counts as no parts, but after a separator an empty last part still counts, so
  // "a," gives 2.
  if (!vstring(cur).trim().isNull() || found > 0) parts[found++] = vstring(cur).trim();
  return found;
}

void vstring::splitObSubdir(vstring& object, vstring& subdir) const {
  const size_t p = s_.find_last_of("/\\");
  if (p == std::string::npos) {
    object = s_;
    subdir = "";
    return;
  }
  // As in splitObDB(), the object is written last and may be this same string. The separator goes
  // to neither part.
  subdir = s_.substr(0, p);
  object = s_.substr(p + 1);
}
