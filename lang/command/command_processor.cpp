#include "lang/command/command_processor.h"

#include <cctype>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/name_environment.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

bool split_command(const std::string& line, CommandParts& parts) {
  parts = CommandParts{};
  parts.line = line;
  const std::string text = trim_white_space(line);
  size_t i = 0;
  while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '(') ++i;
  parts.word = upper_ascii(text.substr(0, i));
  if (i < text.size() && text[i] == '(') {
    int depth = 0;
    bool quoted = false;
    std::string item;
    size_t j = i + 1;
    for (; j < text.size(); ++j) {
      const char c = text[j];
      if (c == '"') quoted = !quoted;
      if (!quoted && c == '(') ++depth;
      if (!quoted && c == ')' && depth-- == 0) break;
      if (!quoted && c == ',' && depth == 0) {
        parts.optionWords.push_back(trim_white_space(item));
        item.clear();
        continue;
      }
      item += c;
    }
    if (j >= text.size()) {
      SetErrorText(kErrSyntax, vstring(), vstring("- unmatched parenthesis in the options"));
      return false;
    }
    if (!trim_white_space(item).empty() || !parts.optionWords.empty()) parts.optionWords.push_back(trim_white_space(item));
    i = j + 1;
  }
  parts.rest = trim_white_space(text.substr(i));
  return true;
}

bool has_option(const CommandParts& parts, const std::string& word) {
  for (const std::string& o : parts.options.Words())
    if (upper_ascii(o) == upper_ascii(word)) return true;
  return false;
}

std::string option_value(const CommandParts& parts, const std::string& key) {
  for (const std::string& o : parts.options.Words()) {
    const size_t eq = o.find('=');
    if (eq == std::string::npos || upper_ascii(trim_white_space(o.substr(0, eq))) != upper_ascii(key)) continue;
    std::string v = trim_white_space(o.substr(eq + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }
  return {};
}

void run_command(ExecutionHandler& handler, const vstring& line) {
  if (ErrorCode()) return;
  CommandParts parts;
  if (!split_command(line.str(), parts)) return;
  dispatch_command(handler, parts);
}
