// The expression text with the current values of its @COEF parameters written in.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/number_text.h"
#include "lang/expr/rpn_equation.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Words, numbers and quoted strings as one token each; every other non-blank character alone.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    // Blanks inside quotes stay in the token. A quote that is not closed takes the rest of the
    // text.
    if (c == '"') {
      while (j < text.size() && text[j] != '"') ++j;
      if (j < text.size()) ++j;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '_' || c == '.' || c == '$') {
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' ||
                                 text[j] == '.' || text[j] == '$')) {
        ++j;
      }
    }
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// These operators are kept back until the next token is known, because a negative coefficient may
// still turn the sign round. They are also the ones written with blanks around them.
bool IsHeldOperator(const std::string& t) {
  return t == "+" || t == "-" || t == "=" || t == ">" || t == "<" || t == "AND" || t == "OR" || t == "NOT";
}

bool IsNumberToken(const std::string& t) {
  if (t.empty()) return false;
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  // The whole token must convert. The test of the first character keeps out names such as inf and
  // nan, which strtod would accept as numbers.
  return end == t.c_str() + t.size() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.');
}

}  // namespace

std::string RPNequation::SubstitutedText(const std::string& format) const {
  if (paramVector.empty() && format.empty()) return text;
  // Under a format, numbers and scalar objects that are not whole numbers take the format.
  auto formatted = [&](const std::string& t, std::string& out) {
    if (format.empty()) return false;
    double v = 0;
    if (IsNumberToken(t)) {
      v = std::strtod(t.c_str(), nullptr);
    } else {
      ExprObjectRef ref = page_ ? page_->Find(t) : ExprObjectRef();
      if (ref.kind != ExprObjectKind::kScalar) return false;
      v = ref.scalar;
    }
    // NA and whole numbers keep the spelling they have in the text.
    if (IsNA(v) || v == std::floor(v)) return false;
    out = number_to_text(v, format.c_str()).str();
    return true;
  };
  const std::vector<std::string> tokens = Tokens(text);
  std::string out;
  std::string pending;
  // Puts the held operator out before the token, so a+b becomes a + b while a*b stays tight. An
  // empty token only flushes the operator, which is how two operators in a row are both kept.
  auto write = [&](const std::string& token) {
    if (!pending.empty()) out += " " + pending + " ";
    pending.clear();
    out += token;
  };
  const long count = static_cast<long>(paramVector.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (IsHeldOperator(t)) {
      if (!pending.empty()) write("");
      pending = t;
      continue;
    }
    // Matches exactly the four tokens @COEF ( k ). The index moves on by three here and by one
    // more in the loop header.
    if (t == "@COEF" && i + 3 < tokens.size() && tokens[i + 1] == "(" && tokens[i + 3] == ")") {
      const long k = std::strtol(tokens[i + 2].c_str(), nullptr, 10);
      i += 3;
      if (k < 1 || k > count) {
        write("0");
        continue;
      }
      double v = paramVector[static_cast<size_t>(k - 1)];
      if (IsNA(v)) {
        write("NA");
        continue;
      }
      // A negative value after a plus or minus turns the operator instead of printing two signs:
      // X+@COEF(1) with -0.5 gives X - 0.5. After any other operator the value keeps its own sign.
      if (v < 0 && (pending == "+" || pending == "-")) {
        pending = pending == "+" ? "-" : "+";
        v = -v;
      }
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.15g", v);
      write(buffer);
      continue;
    }
    std::string shown;
    write(formatted(t, shown) ? shown : t);
  }
  // An operator that ends the text has no following token to flush it.
  if (!pending.empty()) write("");
  return out;
}
