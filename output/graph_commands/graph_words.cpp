/*
 * Cuts command text into words and looks words up in option lists. Words from split_graph_words
 * have the form that split_word_arguments takes apart and that a GraphOptionWords list searches.
 * Both splitters read the text once, keeping a parenthesis depth and the open quote, so a
 * separator counts only outside both. Nothing here sets an error: a failure shows as false or as
 * an empty string.
 */
#include "output/graph_commands/graph_words.h"

#include <cctype>

#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

}  // namespace

std::vector<std::string> split_graph_words(const std::string& text, bool commas) {
  std::vector<std::string> words;
  std::string current;
  int depth = 0;
  char quote = 0;
  auto flush = [&] {
    std::string w = trim_white_space(current);
    if (!w.empty()) words.push_back(w);
    current.clear();
  };
  for (char c : text) {
    if (quote) {
      current += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"') {
      quote = c;
      current += c;
    } else if (c == '(') {
      ++depth;
      current += c;
    } else if (c == ')') {
      // A stray closing parenthesis leaves the depth at zero, so the blanks after it still
      // separate words.
      if (depth > 0) --depth;
      current += c;
    } else if (depth == 0 && (std::isspace(static_cast<unsigned char>(c)) || (commas && c == ','))) {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  // "name (args)" written with a blank: join the arguments to the word before them.
  std::vector<std::string> joined;
  // Only a word without a parenthesis takes the arguments: "a (b) (c)" gives "a(b)" and "(c)".
  for (std::string& w : words) {
    if (!joined.empty() && w.front() == '(' && joined.back().find('(') == std::string::npos) {
      joined.back() += w;
    } else {
      joined.push_back(std::move(w));
    }
  }
  return joined;
}

bool split_word_arguments(const std::string& word, std::string* name, std::vector<std::string>* arguments) {
  arguments->clear();
  const size_t open = word.find('(');
  if (open == std::string::npos) {
    *name = trim_white_space(word);
    return word.find(')') == std::string::npos;
  }
  *name = trim_white_space(word.substr(0, open));
  int depth = 0;
  char quote = 0;
  std::string current;
  size_t i = open + 1;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if (quote) {
      current += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"') {
      quote = c;
      current += c;
    } else if (c == '(') {
      ++depth;
      current += c;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
      current += c;
    } else if (c == ',' && depth == 0) {
      arguments->push_back(trim_white_space(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (i >= word.size()) return false;  // no closing parenthesis
  const std::string last = trim_white_space(current);
  // "f()" has no arguments, but "f(a,)" has two, the second one empty.
  if (!last.empty() || !arguments->empty()) arguments->push_back(last);
  return trim_white_space(word.substr(i + 1)).empty();
}

bool GraphOptionWords::Has(const std::string& word) const {
  const std::string w = upper_ascii(word);
  for (const std::string& o : words_) {
    if (upper_ascii(trim_white_space(o)) == w) return true;
  }
  return false;
}

std::string GraphOptionWords::Value(const std::string& key) const {
  const std::string k = upper_ascii(key);
  for (const std::string& o : words_) {
    const size_t eq = o.find('=');
    // The key ends at the first '=', so a value may hold further ones; the first matching key
    // wins.
    if (eq == std::string::npos || upper_ascii(trim_white_space(o.substr(0, eq))) != k) continue;
    std::string v = trim_white_space(o.substr(eq + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }
  return {};
}
