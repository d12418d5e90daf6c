/*
 * Searches and edits option lists, which are plain vectors of words, and cuts signed words off a
 * text. Nothing is kept between calls: each function scans from the front, and only remove_option
 * changes the list it is given. Letter lookups compare one character through same_letter, key
 * lookups go through option_key, and the name(...) lookups share opens_with, so all of them ignore
 * case.
 */
#include "lang/command/command_options.h"

#include <cctype>

#include "libs/common/text/text_helpers.h"

using tabrix::common::char_upper;
using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_white_space;

namespace {

bool same_letter(char a, char b) { return char_upper(a) == char_upper(b); }

// The key of an option: the trimmed text left of its first "=", or the whole text without one.
std::string option_key(const std::string& option, bool& hasKey) {
  const size_t eq = option.find('=');
  hasKey = eq != std::string::npos;
  return trim_white_space(hasKey ? std::string_view(option).substr(0, eq) : std::string_view(option));
}

// name followed at once by "(" at the start of the entry.
bool opens_with(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry[name.size()] == '(' &&
         equal_ignoring_case(std::string_view(entry).substr(0, name.size()), name);
}

}  // namespace

std::string get_letter_option_value(char letter, const OptionWords& options) {
  // Only the first character is compared, so for the letter b the list {"b", "bw=4"} gives "4":
  // the bare "b" is passed over because it holds no "=".
  for (const std::string& o : options) {
    const size_t eq = o.find('=');
    if (!o.empty() && same_letter(o[0], letter) && eq != std::string::npos) return trim_white_space(o.substr(eq + 1));
  }
  return {};
}

int switch_option_sign(char letter, const OptionWords& options) {
  for (const std::string& o : options) {
    if (o.size() == 1 && same_letter(o[0], letter)) return 1;
    if (o.size() == 2 && (o[0] == '+' || o[0] == '-') && same_letter(o[1], letter)) return o[0] == '-' ? -1 : 1;
  }
  return 0;
}

bool remove_option(const std::string& option, OptionWords& options) {
  // With "T=3" the key is "T", which removes "t=5" and also a bare "t", since option_key gives a
  // word without "=" whole. With a bare "T", "t=5" stays.
  bool keyed = false;
  const std::string key = option_key(option, keyed);
  if (key.empty()) return false;
  const size_t before = options.size();
  std::erase_if(options, [&](const std::string& o) {
    bool hasKey = false;
    const std::string k = option_key(o, hasKey);
    // A bare option removes only its own word; a key removes that key whatever its value.
    return !o.empty() && equal_ignoring_case(keyed ? k : trim_white_space(o), key);
  });
  return options.size() != before;
}

std::string paren_argument(const std::string& name, const OptionWords& entries, int n) {
  for (const std::string& e : entries) {
    if (!opens_with(e, name) || e.back() != ')') continue;
    // For name "LAG" and entry "LAG(2)" this is substr(4, 6 - 3 - 2), the text "2". An n below 1
    // matches nothing, as the countdown has passed 0.
    if (--n == 0) return e.substr(name.size() + 1, e.size() - name.size() - 2);
  }
  return {};
}

bool has_paren_entry(const std::string& name, const OptionWords& entries) {
  for (const std::string& e : entries)
    if (opens_with(e, name)) return true;
  return false;
}

bool split_signed_word(std::string_view text, std::string_view& rest, std::string& word, bool& positive) {
  size_t begin = 0;
  while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  if (begin == text.size()) return false;
  size_t end = begin;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  // The sign is read before it is skipped; a lone "-" still returns true, with an empty word.
  positive = text[begin] != '-';
  if (text[begin] == '+' || text[begin] == '-') ++begin;
  word.assign(text.substr(begin, end - begin));
  rest = text.substr(end);
  return true;
}
