#include "lang/command/line_rewrites.h"

#include <string>

namespace {

// The operator that ends the operand starting at i: 0 when the operand's group closes or the
// text ends first.
char operand_end(const std::string& s, size_t i) {
  int depth = 0;
  bool quoted = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return 0;
      --depth;
    } else if (depth == 0 && (c == '*' || c == '+' || c == '-' || c == '/' || c == '^')) {
      return c;
    }
  }
  return 0;
}

}  // namespace

void minus_power_rewrite(vstring& text) {
  const std::string& s = text.str();
  std::string out;
  out.reserve(s.size() + 8);
  bool quoted = false;
  char previous = 0;  // last non-blank character before this one
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '-' && (previous == '(' || previous == '=') && operand_end(s, i + 1) == '^') {
      out += '0';
    }
    out += c;
    if (c != ' ' && c != '\t') previous = c;
  }
  text = vstring(std::move(out));
}
