/*
 * Takes the first word of an object command apart by its text alone, without looking up whether
 * the object or method exists. In split_object_method, method_dot finds the separating dot and
 * split_word_options cuts what follows it into method and options; options_text joins such a list
 * again. No state is kept between calls.
 */
#include "app/command/object_method_split.h"

#include <cctype>

#include "app/command/command_objects.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

using namespace object_cmd;

namespace {

// The position of the "." that separates a method, or npos.
size_t method_dot(const std::string& spec) {
  int depth = 0;
  size_t found = std::string::npos;
  for (size_t i = 0; i < spec.size(); ++i) {
    const char c = spec[i];
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    if (c != '.' || depth != 0) continue;
    // Digits after the dot are skipped to see what follows them: 1.5 ends there, and in 1.5E+3 the
    // E with its sign marks an exponent, so neither splits.
    size_t j = i + 1;
    while (j < spec.size() && std::isdigit(static_cast<unsigned char>(spec[j]))) ++j;
    if (j + 1 < spec.size() && (spec[j] == 'E' || spec[j] == 'e') && (spec[j + 1] == '+' || spec[j + 1] == '-'))
      continue;
    // A later match overwrites an earlier one, so A.B.C splits into A.B and C.
    if (j < spec.size() && (std::isalpha(static_cast<unsigned char>(spec[j])) || spec[j] == '@')) found = i;
  }
  return found;
}

}  // namespace

bool split_word_options(const std::string& word, std::string& name, std::vector<std::string>& options) {
  options.clear();
  const size_t open = word.find('(');
  if (open == std::string::npos) {
    name = word;
    return true;
  }
  name = word.substr(0, open);
  if (word.back() != ')') return false;
  // For LS(A,F(B,C)) this is A,F(B,C). The comma inside F stands at depth 1, so the options are A
  // and F(B,C).
  const std::string inner = word.substr(open + 1, word.size() - open - 2);
  std::string item;
  int depth = 0;
  bool quoted = false;
  for (char c : inner) {
    // Quotes stay in the item; commas and parentheses between them are plain text.
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '(') ++depth;
    if (!quoted && c == ')') --depth;
    if (!quoted && depth == 0 && c == ',') {
      options.push_back(trim_spaces_and_tabs(item));
      item.clear();
      continue;
    }
    item += c;
  }
  // The last item has no comma behind it. NAME() gives no options, but NAME(A,) gives A and an
  // empty one.
  if (!trim_spaces_and_tabs(item).empty() || !options.empty()) options.push_back(trim_spaces_and_tabs(item));
  return true;
}

bool split_object_method(const std::string& line, ObjectMethodSplit& out) {
  out = ObjectMethodSplit{};
  const std::vector<std::string> words = object_command_words(line);
  if (words.empty()) return true;
  const std::string spec = words.front();
  out.rest = rest_after_first_word(line);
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
  split_word_options(spec.substr(dot + 1), method, out.options);
  // Tells LS() from LS, since both leave the options empty.
  out.hasMethodOptions = spec.find('(', dot) != std::string::npos;
  out.method = upper_ascii(method);
  return true;
}

std::string options_text(const std::vector<std::string>& options) {
  std::string text;
  for (size_t i = 0; i < options.size(); ++i) text += (i ? "," : "") + options[i];
  return text;
}
