// Pending substitutions of an equation's stored text: names that stand for other objects and
// whole-series calls completed with their frozen sample.
#include <cctype>
#include <string>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_equation.h"

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@'; }

// Replaces each occurrence of old outside quoted strings that stands as a whole token.
std::string ReplaceTokens(const std::string& text, const std::string& old, const std::string& replacement) {
  if (old.empty()) return text;
  std::string out;
  bool quoted = false;
  const bool closed = !IsNameChar(old.back());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!quoted && text.compare(i, old.size(), old) == 0 && (i == 0 || !IsNameChar(text[i - 1])) &&
        (closed || i + old.size() == text.size() || !IsNameChar(text[i + old.size()]))) {
      out += replacement;
      i += old.size();
      continue;
    }
    if (c == '"') quoted = !quoted;
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

void RPNequation::ApplyRenames() {
  if (ErrorCode() == 0) {
    for (const auto& [old, replacement] : renames) {
      if (targetName == old) targetName = replacement;
      text = ReplaceTokens(text, old, replacement);
    }
  }
  renames.clear();
}
