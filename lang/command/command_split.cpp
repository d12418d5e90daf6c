/*
 * Cuts command text into words, option lists and methods by scanning characters while tracking
 * quotes and parenthesis depth. split_command handles a whole line: word_end finds the command
 * word, closing_parenthesis the end of its options, and split_option_list cuts them at commas.
 * split_object_method instead takes the first of command_words, looks for the method with
 * method_dot and hands the method to split_word_options. Both clear their output first, so nothing
 * from an earlier line remains, and both leave an error pending when they return false.
 */
#include "lang/command/command_split.h"

#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The end of the first word of a trimmed text: a blank or "(".
size_t word_end(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && !is_blank(text[i]) && text[i] != '(') ++i;
  return i;
}

// The position of the ")" that closes the "(" at open, outside quotes; npos when none does.
size_t closing_parenthesis(const std::string& text, size_t open) {
  // depth counts only the parentheses opened after open, so the match is the ")" met at depth 0.
  // In "LS(a(1),b) y" the ")" at 6 brings depth from 1 to 0 and the one at 9 is returned.
  int depth = 0;
  bool quoted = false;
  for (size_t j = open + 1; j < text.size(); ++j) {
    const char c = text[j];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) return j;
  }
  return std::string::npos;
}

// The options of the text between the parentheses: "()" has none, "(a,)" two.
std::vector<std::string> split_option_list(const std::string& inner) {
  std::vector<std::string> options;
  std::string item;
  int depth = 0;
  bool quoted = false;
  for (const char c : inner) {
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && depth == 0 && c == ',') {
      options.push_back(trim_white_space(item));
      item.clear();
      continue;
    }
    item += c;
  }
  // The last item has no comma after it. It is added when it holds text or when a comma came
  // before, so "a," gives "a" and an empty option, while blank text gives none.
  if (!trim_white_space(item).empty() || !options.empty()) options.push_back(trim_white_space(item));
  return options;
}

// The position of the "." that separates a method, or npos.
size_t method_dot(const std::string& spec) {
  // Later matches overwrite found, so the last suitable dot wins. Dots inside parentheses are
  // ignored, which keeps a number or file name among the method's options from being taken for the
  // separator.
  int depth = 0;
  size_t found = std::string::npos;
  for (size_t i = 0; i < spec.size(); ++i) {
    const char c = spec[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    if (c != '.' || depth != 0) continue;
    // Digits after the dot are skipped before the letter test. In "1.5" the text ends there and
    // the dot is no separator; in "1.5E+3" the "E" followed by a sign marks an exponent; in
    // "EQ1.LS" the letter follows at once and the dot at 3 is taken.
    size_t j = i + 1;
    while (j < spec.size() && std::isdigit(static_cast<unsigned char>(spec[j]))) ++j;
    if (j + 1 < spec.size() && (spec[j] == 'E' || spec[j] == 'e') && (spec[j + 1] == '+' || spec[j + 1] == '-'))
      continue;
    if (j < spec.size() && (std::isalpha(static_cast<unsigned char>(spec[j])) || spec[j] == '@')) found = i;
  }
  return found;
}

}  // namespace

std::string command_word(const std::string& line) {
  const std::string text = trim_white_space(line);
  return upper_ascii(text.substr(0, word_end(text)));
}

bool split_command(const std::string& line, CommandParts& parts) {
  parts = CommandParts{};
  parts.line = line;
  const std::string text = trim_white_space(line);
  size_t i = word_end(text);
  parts.word = upper_ascii(text.substr(0, i));
  if (i < text.size() && text[i] == '(') {
    const size_t close = closing_parenthesis(text, i);
    if (close == std::string::npos) {
      SetErrorText(kErrSyntax, vstring(), vstring("- unmatched parenthesis in the options"));
      return false;
    }
    parts.optionWords = split_option_list(text.substr(i + 1, close - i - 1));
    // The rest starts after the closing parenthesis; without options i still stands at the end of
    // the word.
    i = close + 1;
  }
  parts.rest = trim_white_space(text.substr(i));
  return true;
}

bool split_word_options(const std::string& word, std::string& name, std::vector<std::string>& options) {
  options.clear();
  const size_t open = word.find('(');
  if (open == std::string::npos) {
    name = word;
    return true;
  }
  name = word.substr(0, open);
  if (word.back() != ')') return false;
  // For "LS(N,M)" open is 2 and the size 7, so the inner text is substr(3, 3), "N,M".
  options = split_option_list(word.substr(open + 1, word.size() - open - 2));
  return true;
}

std::string options_text(const std::vector<std::string>& options) {
  std::string text;
  for (size_t i = 0; i < options.size(); ++i) text += (i ? "," : "") + options[i];
  return text;
}

bool split_object_method(const std::string& text, ObjectMethodParts& out) {
  out = ObjectMethodParts{};
  const std::vector<std::string> words = command_words(text);
  // Blank text is no error: the result is true with every part empty, so callers have to check
  // object themselves.
  if (words.empty()) return true;
  const std::string& spec = words.front();
  out.rest = rest_after_first_word(text);
  const size_t dot = method_dot(spec);
  if (dot == std::string::npos) {
    out.object = spec;
    return true;
  }
  if (dot == 0) {
    SetError(kErrNoObjectForMethod);
    return false;
  }
  out.object = spec.substr(0, dot);
  std::string method;
  if (!split_word_options(spec.substr(dot + 1), method, out.optionWords)) {
    SetError(kErrUnmatchedParen);
    return false;
  }
  // Tells "EQ1.LS()" from "EQ1.LS", which both leave optionWords empty. The search starts at the
  // dot, so a parenthesis in the object part does not count.
  out.hasMethodOptions = spec.find('(', dot) != std::string::npos;
  out.method = upper_ascii(method);
  return true;
}

std::vector<std::string> command_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  int depth = 0;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') ++depth;
      // A stray ")" leaves depth at 0; a negative depth would stop later blanks from separating
      // words.
      if (c == ')' && depth > 0) --depth;
    }
    if (!quoted && depth == 0 && is_blank(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string rest_after_first_word(const std::string& text) {
  const std::vector<std::string> words = command_words(text);
  if (words.empty()) return std::string();
  // Only blanks can precede the first word and a word starts with a non-blank, so the first match
  // is the word itself. Its own text is used for the length, which keeps quotes and parentheses
  // intact.
  const size_t at = text.find(words.front());
  std::string rest = text.substr(at + words.front().size());
  return trim_spaces_and_tabs(rest);
}
