/*
 * Looks up and edits the option words of a command and turns their text into numbers. Lookups trim
 * blanks, ignore case and take the first slot that matches. Numeric text goes through strtod first
 * and reaches the expression evaluator only when it is not a plain number; EvalIntText builds on
 * that result.
 */
#include "estimation/optim/option_words.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "lang/expr/expression_text_evaluator.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_white_space;

namespace {

std::string unquote(const std::string& s) {
  // One pair of quotes is removed, and a lone quote is kept. A value of "" becomes empty, which
  // callers of OptionValue cannot tell from an absent key.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

std::string OptionValue(const OptionWords& words, const std::string& key) {
  for (const std::string& w : words) {
    // Splits at the first equals sign, so c=a=b has the key c and the value a=b.
    const size_t eq = w.find('=');
    if (eq == std::string::npos) continue;
    if (equal_ignoring_case(trim_white_space(w.substr(0, eq)), key)) return unquote(trim_white_space(w.substr(eq + 1)));
  }
  return std::string();
}

bool HasOptionWord(const OptionWords& words, const std::string& word) {
  for (const std::string& w : words)
    if (equal_ignoring_case(trim_white_space(w), word)) return true;
  return false;
}

int PutOptionWord(OptionWords& words, int index, const std::string& word) {
  // An index outside the slots comes back unchanged, so a chain of calls past the end drops its
  // words quietly.
  if (index < 0 || index >= static_cast<int>(words.size())) return index;
  words[static_cast<size_t>(index)] = word;
  return index + 1;
}

OptionWords MakeOptionWords(const std::vector<std::string>& given) {
  OptionWords words(kOptionWordSlots);
  // Words beyond the last slot are dropped.
  for (size_t i = 0; i < given.size() && i < words.size(); ++i) words[i] = given[i];
  return words;
}

double EvalOptionText(const std::string& text) {
  const std::string t = trim_white_space(text);
  if (t.empty()) return na_value();
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The number must use up the whole text: 1e-3 is returned here, while 2*3 stops at the asterisk
  // and goes on to the evaluator.
  if (end && *end == '\0') return v;
  // An expression: evaluated without leaving an error behind.
  if (ErrorCode() != 0) return na_value();
  const double e = evaluate_expression_text(t.c_str(), nullptr);
  if (ErrorCode() != 0) {
    ClearError();
    return na_value();
  }
  return e;
}

int EvalIntText(const std::string& text) {
  const double v = EvalOptionText(text);
  // The range is tested before the cast, since converting an out-of-range double to int is
  // undefined. The text 2.5 gives -1, and so does the valid text -1.
  if (!std::isfinite(v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) return -1;
  return static_cast<int>(v);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added blank flushes the last word.
  for (char c : text + " ") {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}
