/*
 * Takes a command line to the dispatch table and answers handlers' questions about the options.
 * run_command has split_command fill a CommandParts and passes it on, while has_option and
 * option_value read the words held in its options member.
 */
#include "lang/command/command_processor.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/name_environment.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

bool has_option(const CommandParts& parts, const std::string& word) {
  for (const std::string& o : parts.options.Words())
    if (upper_ascii(o) == upper_ascii(word)) return true;
  return false;
}

std::string option_value(const CommandParts& parts, const std::string& key) {
  for (const std::string& o : parts.options.Words()) {
    const size_t eq = o.find('=');
    if (eq == std::string::npos || upper_ascii(trim_white_space(o.substr(0, eq))) != upper_ascii(key)) continue;
    // Blanks are trimmed before the quotes come off, so blanks inside the quotes survive: key=" a
    // " gives the value with both blanks.
    std::string v = trim_white_space(o.substr(eq + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }
  return {};
}

void run_command(ExecutionHandler& handler, const vstring& line) {
  // An error already pending stops the line before it is cut, so a first failure is not followed
  // by further commands.
  if (ErrorCode()) return;
  CommandParts parts;
  if (!split_command(line.str(), parts)) return;
  dispatch_command(handler, parts);
}
