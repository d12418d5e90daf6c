/*
 * Keeps the text parts of a label and treats its attribute lines as a small caseless dictionary
 * stored in a plain list. Names are cut out of the lines at each lookup, so searching, removing
 * and merging all rest on attribute_line_name. The free text functions return new strings and
 * leave their input unchanged.
 */
#include "core/objects/nob_label.h"

#include <algorithm>
#include <cctype>

#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {
// Trims outside and inside the brackets, so " [ Units ] " becomes "Units". The length test keeps a
// lone "[" from being taken for a pair.
std::string with_brackets_stripped(const vstring& name) {
  std::string n = text_trim(name).str();
  if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = n.substr(1, n.size() - 2);
  return text_trim(vstring(n)).str();
}
}  // namespace

vstring text_upper(const vstring& s) { return vstring(upper_ascii(s.str())); }

vstring text_lower(const vstring& s) { return vstring(lower_ascii(s.str())); }

// Wider than trim_white_space: every byte up to the blank counts, as label lines read from files
// may end in other control bytes.
vstring text_trim(const vstring& s) {
  const std::string& t = s.str();
  size_t a = 0, b = t.size();
  while (a < b && static_cast<unsigned char>(t[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(t[b - 1]) <= ' ') --b;
  return vstring(t.substr(a, b - a));
}

vstring title_case(const vstring& s) {
  std::string t = s.str();
  // True where the next letter opens a word. A digit clears it and any other non-letter sets it,
  // so "2ND o'neil" becomes "2nd O'Neil".
  bool start = true;
  for (char& c : t) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
      start = false;
    } else {
      start = !std::isdigit(u);
    }
  }
  return vstring(t);
}

bool text_equal_nocase(const vstring& a, const vstring& b) { return equal_ignoring_case(a.str(), b.str()); }

vstring attribute_line_name(const vstring& line) {
  const std::string& t = line.str();
  const size_t open = t.find('[');
  const size_t close = t.find(']');
  // The first "]" of the line decides, so "a] [b]" has no name although a complete pair follows.
  if (open == std::string::npos || close == std::string::npos || close < open) return vstring();
  return text_trim(vstring(t.substr(open + 1, close - open - 1)));
}

vstring attribute_line_value(const vstring& line) {
  const std::string& t = line.str();
  const size_t close = t.find(']');
  if (close == std::string::npos) return vstring();
  return text_trim(vstring(t.substr(close + 1)));
}

void nobLabel::Clear() {
  description = "";
  displayName = "";
  remarks.clear();
  attributes.clear();
  history.clear();
  linkId = "";
}

bool nobLabel::IsEmpty() const {
  // The lists are tested by their number of lines, so a single blank remark already makes the
  // label non-empty.
  return description.isNull() && displayName.isNull() && remarks.empty() && attributes.empty() && history.empty() &&
         linkId.isNull();
}

bool nobLabel::HasLine(const vstring& name) const {
  const vstring key(with_brackets_stripped(name));
  return std::any_of(attributes.begin(), attributes.end(),
                     [&](const vstring& line) { return text_equal_nocase(attribute_line_name(line), key); });
}

void nobLabel::RemoveLines(const vstring& name) {
  const vstring key(with_brackets_stripped(name));
  // Drops every line of that name, not just the first, so a later HasLine for it is false.
  std::erase_if(attributes, [&](const vstring& line) { return text_equal_nocase(attribute_line_name(line), key); });
}

void nobLabel::MergeLinesFrom(const nobLabel& other, bool replace) {
  for (const vstring& line : other.attributes) {
    const vstring name = attribute_line_name(line);
    // With replace the last of several equal names in other wins, otherwise the first: "[A] 1" and
    // "[A] 2" leave 2 or 1 when this label had no A. other must be a different label, since the
    // loop walks its list while this one changes.
    if (replace) RemoveLines(name);
    if (!HasLine(name)) attributes.push_back(line);
  }
}
