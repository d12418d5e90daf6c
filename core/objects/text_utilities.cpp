// Text utilities of the string object: names, word lists and term scanning.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/errors/error_state.h"
#include "core/matrix/str_vector.h"
#include "core/base/string_routines.h"
#include "core/base/wildcard.h"
#include "core/objects/nobject.h"
#include "core/objects/type_words.h"
#include "core/objects/vstring_tb.h"

#include "core/base/name_rules.h"
#include "core/errors/error_codes.h"

namespace {

// Bytes 1 to 32 count as blank, so tabs and line ends separate words too. A zero byte does not,
// and stays part of its term.
bool is_blank(unsigned char c) { return c >= 1 && c <= 32; }

bool is_quote(unsigned char c) {
  // Bytes 0x93 and 0x94 are curly quotes in code page 1252 but other characters elsewhere, so they
  // count as quotes under that page only.
  return c == '"' || (ansi_code_page() == kCodePage1252 && (c == 0x93 || c == 0x94));
}

// strchr also finds the terminating zero of its string, so without the second test the 0 that
// next_term passes at the end of the text would count as an operator.
bool continues_after_paren(unsigned char c) { return std::strchr("+*-./<=>^", c) != nullptr && c != 0; }

// Takes one optional sign and then digits alone: "+12" passes, while "", "-" and "1.5" fail.
// Nothing is converted, so the number may have any length.
bool is_integer_text(const std::string& s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Outer quotes are stripped here, so a term may contain blanks; a caller that joins the terms
// again has to put the quotes back.
std::vector<std::string> terms_of(const std::string& text) {
  std::vector<std::string> terms;
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  while (next_term(text, cursor, start, length, true, quoted)) terms.push_back(text.substr(start, length));
  return terms;
}

std::string blank_collapsed(const std::string& s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (is_blank(static_cast<unsigned char>(c))) {
      // The blank is only noted here and written before the next visible character. That drops
      // blanks at both ends and shrinks inner runs to one: "  a \t b " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

int locale_compare(const std::string& a, const std::string& b) {
  return StrnRef(a.c_str(), static_cast<int>(a.size())).CompareLocale(StrnRef(b.c_str(), static_cast<int>(b.size())));
}

}  // namespace

// Finds the term at or after cursor and leaves cursor just behind it, so a scan starts with cursor
// 0 and passes the same variable on each call. Blanks inside quotes or parentheses do not split:
// "x(1 2) y" yields "x(1 2)" and then "y". An unclosed quote or parenthesis runs to the end of the
// text.
bool next_term(const std::string& text, size_t& cursor, size_t& start, size_t& length, bool strip, bool& quoted) {
  const size_t n = text.size();
  while (cursor < n && is_blank(static_cast<unsigned char>(text[cursor]))) ++cursor;
  start = cursor;
  quoted = cursor < n && is_quote(static_cast<unsigned char>(text[cursor]));
  bool inQuotes = false;
  int depth = 0;
  while (cursor < n) {
    const unsigned char c = static_cast<unsigned char>(text[cursor]);
    if (is_quote(c)) {
      inQuotes = !inQuotes;
    } else if (!inQuotes) {
      if (is_blank(c) && depth == 0) break;
      if (c == '(') {
        ++depth;
      } else if (c == ')' && depth > 0 && --depth == 0) {
        // A closing parenthesis at the outer level ends the term even with no blank after it,
        // unless an operator follows: "f(1)g" splits into "f(1)" and "g", but "(a b)+c" stays
        // whole.
        const unsigned char next = cursor + 1 < n ? static_cast<unsigned char>(text[cursor + 1]) : 0;
        if (!continues_after_paren(next)) {
          ++cursor;
          break;
        }
      }
    }
    ++cursor;
  }
  length = cursor - start;
  // Quotes are stripped only when the term both starts and ends with one. The length test keeps a
  // lone quote from making length - 2 wrap around. cursor still points behind the closing quote.
  if (strip && quoted && length > 1 && is_quote(static_cast<unsigned char>(text[start + length - 1]))) {
    ++start;
    length -= 2;
  }
  // An empty quoted term still counts: for "" with strip, start is 1, length 0 and cursor 2, so
  // the result is true. It is false when nothing but blanks was left.
  return cursor > start || length > 0;
}

// Each call returns one attribute and moves position_ on: @a 1 @b 2 gives "@a" with "1", then "@b"
// with "2". Text ahead of the first @ comes back with an empty name, and an attribute directly
// followed by another has an empty value.
bool AttributeReader::Next(vstring& name, vstring& value) {
  const size_t n = text_.size();
  while (position_ < n && is_blank(static_cast<unsigned char>(text_[position_]))) ++position_;
  if (position_ >= n) return false;
  name = "";
  if (text_[position_] == '@') {
    const size_t start = position_;
    while (position_ < n && !is_blank(static_cast<unsigned char>(text_[position_]))) ++position_;
    name = vstring(text_.substr(start, position_ - start));
  }
  const size_t start = position_;
  bool inQuotes = false;
  while (position_ < n) {
    const unsigned char c = static_cast<unsigned char>(text_[position_]);
    if (c == '"' || c == 0x93 || c == 0x94) inQuotes = !inQuotes;
    // An @ outside quotes starts the next attribute even in the middle of a word; inside quotes it
    // belongs to the value, which keeps its quotes.
    if (c == '@' && !inQuotes) break;
    ++position_;
  }
  value = text_trim(vstring(text_.substr(start, position_ - start)));
  return true;
}

// A link is listed under the word of its target. Codes above 54 give UNDEF without a table lookup,
// and a link to such a target gets " LINK" even when flag is false. A link to code 44 reads
// "SERIES", or "SERIES LINK" with flag.
vstring type_word_for_list(const object& obj, bool flag) {
  const int code = obj.TypeCode() == kTypeLink ? obj.TargetTypeCode() : obj.TypeCode();
  std::string word = code > 54 ? std::string("UNDEF") : object_type_word(code, false).str();
  if (obj.TypeCode() == kTypeLink && (code > 54 || flag)) word += " LINK";
  return vstring(word);
}

// Builds an upper-case name from the text, then replaces it with a free one if it is reserved or
// in use. keepExisting accepts a name that is already on the page; a false reservedCheck makes C
// and RESID reserved as well.
vstring vstring_tb::MakeValidName(bool keepExisting, bool reservedCheck, int maxLength) const {
  std::string name = blank_collapsed(text_->str());
  for (char& c : name) c = static_cast<char>(char_upper(static_cast<unsigned char>(c)));
  // This must run before the first-character step, which would otherwise turn "12" into "_12"
  // instead of "NUM12".
  if (is_integer_text(name)) name = "NUM" + name;
  auto replaced = [](unsigned char c) {
    const unsigned char folded = fold_accent(c);
    // A character whose folded form is a letter becomes that letter in upper case; any other
    // becomes an underscore.
    return std::isalpha(folded) ? static_cast<char>(char_upper(folded)) : '_';
  };
  if (!name.empty()) {
    const unsigned char first = static_cast<unsigned char>(name[0]);
    // A leading digit is kept behind an underscore, so "2x" becomes "_2X"; other unsuitable first
    // characters are replaced in place. A $ is accepted from the second position on, not here.
    if (std::isdigit(first))
      name.insert(name.begin(), '_');
    else if (!(std::isalpha(first) || first == '_'))
      name[0] = replaced(first);
  }
  for (size_t i = 1; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(std::isalnum(c) || c == '_' || c == '$')) name[i] = replaced(c);
  }
  // The cut comes before the reserved and taken tests, so they judge the shortened name. A
  // maxLength of 0 or less means no cut.
  if (maxLength > 0 && static_cast<int>(name.size()) > maxLength) name.resize(static_cast<size_t>(maxLength));
  if (name.empty()) return vstring();
  // The name is well formed now: a refusal by the name rules means a reserved word.
  const bool reserved = check_object_name(name.c_str(), false, kMaxObjectNameLength) != 0 ||
                        (!reservedCheck && (name == "C" || name == "RESID"));
  ObjectHolder* page = object_environment().CurrentPage();
  const bool taken = !keepExisting && page && page->FindObject(vstring(name));
  // Without a current page there is nothing to search for a free name, so a reserved name just
  // gets "01" added.
  if (reserved || taken) return page ? page->NextFreeName(vstring(name)) : vstring(name + "01");
  return vstring(name);
}

bool vstring_tb::Matches(const vstring& patterns) const {
  return match_pattern_list(text_->optr(), text_->len(), patterns.optr(), patterns.len(), true);
}

// Lets a selection be refined in steps: mode 0 ignores current and starts afresh, mode 1 only adds
// matches, mode 2 only takes them away. Mode 1 does not look at exclude, nor mode 2 at include.
bool vstring_tb::MatchesCombined(bool current, const vstring& include, const vstring& exclude, int mode) const {
  switch (mode) {
    case 0: return Matches(include) && !Matches(exclude);
    case 1: return current || Matches(include);
    case 2: return current && !Matches(exclude);
    default: return current;
  }
}

// Existing pairs are doubled again, "A&&B" giving four ampersands, so apply it once per text.
vstring vstring_tb::DoubleAmpersands() const {
  std::string out;
  for (char c : text_->str()) {
    out += c;
    if (c == '&') out += '&';
  }
  return vstring(out);
}

// Expects a list already in ascending locale order and puts word before the first greater term.
// Equal terms stay in front of it, so duplicates are kept. word goes in as it is, without added
// quotes.
vstring vstring_tb::InsertSorted(const vstring& word) const {
  const std::string& text = text_->str();
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  size_t place = text.size();
  for (;;) {
    const size_t before = cursor;
    if (!next_term(text, cursor, start, length, true, quoted)) break;
    if (locale_compare(text.substr(start, length), word.str()) > 0) {
      // The place is worked out from the old cursor because start may already lie behind a
      // stripped opening quote. Inserting "bee" in "ant cow" has before 3 and place 4, giving "ant
      // bee cow".
      place = before;
      while (place < text.size() && is_blank(static_cast<unsigned char>(text[place]))) ++place;
      break;
    }
  }
  std::string out = text.substr(0, place);
  if (place == text.size() && !out.empty() && !is_blank(static_cast<unsigned char>(out.back()))) out += ' ';
  out += word.str();
  if (place < text.size()) out += ' ' + text.substr(place);
  return vstring(out);
}

vstring vstring_tb::SortTerms(const vstring& option) const {
  std::vector<std::string> terms = terms_of(text_->str());
  const bool descending = !option.isNull() && (option.str()[0] == 'd' || option.str()[0] == 'D');
  // Both directions use a strict comparison, which std::sort requires; equal terms may end up in
  // either order.
  std::sort(terms.begin(), terms.end(), [&](const std::string& a, const std::string& b) {
    const int c = locale_compare(a, b);
    return descending ? c > 0 : c < 0;
  });
  std::string out;
  for (const std::string& t : terms) {
    if (!out.empty()) out += ' ';
    // The scan removed the outer quotes, so a term with a blank or tab gets them again, or it
    // would later be read as several terms.
    const bool needsQuotes = t.find_first_of(" \t") != std::string::npos;
    out += needsQuotes ? "\"" + t + "\"" : t;
  }
  return vstring(out);
}

// A null filter lets every user-visible object through; hidden objects are rejected before the
// filter is asked.
bool ObjectShownByFilter(const object& obj, const ObjectFilter* filter) {
  return obj.IsUserVisible() && (!filter || filter->Match(obj));
}

// Returns the matching names as one sorted, blank-separated list, without their folder. kind 0
// lists files, 1 lists folders and other values list both; folder names end in a slash.
vstring vstring_tb::ListFiles(int kind) const {
  namespace fs = std::filesystem;
  std::string path = text_->str();
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  // Wildcards count only in the last path component, so the search starts at the last slash, or at
  // 0 if there is none.
  const bool wild = path.find_first_of("*?", path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/')) !=
                    std::string::npos;
  std::error_code ec;
  // The added slash makes an existing folder "docs" list its contents; without it "docs" would be
  // taken as a pattern in the default folder.
  if (!wild && !path.empty() && path.back() != '/' && fs::is_directory(path, ec)) path += '/';
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  if (folder.empty()) folder = object_environment().DefaultFolder().str() + "/";
  if (pattern.empty()) pattern = "*";
  std::vector<std::string> names;
  // The error_code forms report failures through ec instead of throwing, so an unreadable folder
  // leaves names empty and meets the same error as a pattern with no match.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden, and "." and ".."
    const bool isFolder = it->is_directory(ec);
    if ((kind == 0 && isFolder) || (kind == 1 && !isFolder)) continue;
    if (!wildcard_match(name.c_str(), static_cast<int>(name.size()), pattern.c_str(), static_cast<int>(pattern.size()), true))
      continue;
    names.push_back(isFolder ? name + "/" : name);
  }
  if (names.empty()) {
    SetErrorText(kErrPathNotFound, vstring(path), "");
    return vstring();
  }
  // Directory iteration has no defined order; sorting by byte value makes the result repeatable.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ' ';
    out += n.find_first_of(" \t") != std::string::npos ? "\"" + n + "\"" : n;
  }
  return vstring(out);
}

// Replaces each term that names a group on the current page with its member list. Members are not
// looked up in turn, so a nested group stays a name. If G1 holds "a b", "x g1" gives "x a b " with
// a closing blank.
vstring vstring_tb::ExpandGroups() const {
  std::string out;
  out.reserve(2048);
  ObjectHolder* page = object_environment().CurrentPage();
  size_t cursor = 0, start = 0, length = 0;
  bool quoted = false;
  const std::string& text = text_->str();
  while (next_term(text, cursor, start, length, false, quoted)) {
    const std::string word = text.substr(start, length);
    // A term with ? is passed on unchanged without a lookup, as are all terms when there is no
    // page.
    nobject* group = (page && word.find('?') == std::string::npos) ? page->FindObject(text_upper(vstring(word))) : nullptr;
    out += (group && group->TypeCode() == kObjGroup) ? group->MemberList().str() : word;
    out += ' ';
  }
  return vstring(out);
}

ListWinColumn::ListWinColumn(const vstring& attributeName) : attribute(attributeName) {
  std::string h = attributeName.str();
  std::replace(h.begin(), h.end(), '_', ' ');
  heading = title_case(vstring(h));
}

// A null separator means one blank. Items with a blank or tab are quoted unless they already begin
// with a quote, so the items "a b" and "c" give "a b" in quotes, then c.
vstring nobject::ItemListText(const char* separator) const {
  const std::string sep = separator ? separator : " ";
  std::string out;
  for (int i = 0; i < ItemCount(); ++i) {
    if (i) out += sep;
    const std::string item = ItemText(i).str();
    const bool quote = item.find_first_of(" \t") != std::string::npos && !(item.size() > 1 && item.front() == '"');
    out += quote ? "\"" + item + "\"" : item;
  }
  return vstring(out);
}
