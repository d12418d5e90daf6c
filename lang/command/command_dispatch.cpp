#include "lang/command/command_dispatch.h"

#include <map>

#include "core/base/error_state.h"
#include "lang/command/execution_handler.h"
#include "lang/command/keyword_lookup.h"
#include "lang/command/name_environment.h"

namespace {

inline constexpr int32_t kErrNamedMessageOnly = 998;  // the message is the name alone

std::map<std::string, CommandHandler>& table() {
  static std::map<std::string, CommandHandler> handlers;
  return handlers;
}

}  // namespace

void register_command(const std::string& word, CommandHandler handler) { table()[word] = handler; }

bool has_command_handler(const std::string& word) { return table().count(word) != 0; }

void dispatch_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (table().empty()) register_language_commands();
  auto it = table().find(parts.word);
  if (it != table().end()) {
    it->second(handler, parts);
    return;
  }
  if (find_command_word(vstring(parts.word))) {
    // A command of the language whose subsystem is not part of this build.
    SetErrorText(kErrNamedMessageOnly, vstring(parts.word + " is not available in this version of Tabrix"), vstring());
    return;
  }
  SetErrorText(kErrNotDefined, vstring(parts.word), vstring());
}
