#include "lang/command/command_dispatch.h"

#include <map>
#include <set>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/execution_handler.h"
#include "lang/command/keyword_lookup.h"
#include "lang/command/name_environment.h"
#include "libs/common/text/text_helpers.h"

namespace {

struct Registered {
  CommandHandler handler = nullptr;
  const OptionTable* options = nullptr;
};

std::map<std::string, Registered>& table() {
  static std::map<std::string, Registered> handlers;
  return handlers;
}

// The handler runs with the options filled against its table; a refused option stops it.
void run_registered(const Registered& entry, ExecutionHandler& handler, const CommandParts& parts) {
  CommandParts filled = parts;
  if (!filled.options.Fill(parts.optionWords, *entry.options, parts.word)) return;
  entry.handler(handler, filled);
}

// The language's own handlers go in first, so that handlers registered later by higher layers
// replace them.
void ensure_language_commands() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  register_language_commands();
}

// Commands that change the current workfile or page, or the structure of a page: under a local
// sample they would leave the sample to be restored on another page.
bool refused_under_local_sample(const std::string& word) {
  static const std::set<std::string> words = {
      "WFOPEN", "LOAD", "OPEN", "LOADPAGE", "PAGELOAD", "PAGEOPEN", "IMPORT", "WFSELECT", "WFUSE", "WORKFILE", "WF",
      "PAGESELECT", "DELETEPAGE", "PAGEDELETE", "SORT", "PAGESORT", "WFCREATE", "CREATE", "PAGECREATE", "PAGESTRUCT",
      "WFSTRUCT", "WFSTRUCTURE", "PAGESTACK", "PAGEUNSTACK", "PAGEAPPEND", "PAGECONTRACT"};
  return words.count(word) != 0;
}

// The second names of commands, run by the handler of the first name.
const std::map<std::string, std::string>& command_aliases() {
  static const std::map<std::string, std::string> aliases = {
      {"CREATEPAGE", "PAGECREATE"}, {"DELETEPAGE", "PAGEDELETE"}, {"LOADPAGE", "PAGELOAD"}, {"PAGEOPEN", "PAGELOAD"},
      {"RENAMEPAGE", "PAGERENAME"}, {"SAVEPAGE", "PAGESAVE"}};
  return aliases;
}

}  // namespace

void register_command(const std::string& word, CommandHandler handler, const OptionTable& options) {
  ensure_language_commands();
  table()[word] = Registered{handler, &options};
}

bool has_command_handler(const std::string& word) {
  ensure_language_commands();
  return table().count(word) != 0;
}

bool names_command(const std::string& word) {
  return find_command_word(vstring(word)) || command_aliases().count(tabrix::common::upper_ascii(word)) != 0;
}

void dispatch_command(ExecutionHandler& handler, const CommandParts& parts) {
  ensure_language_commands();
  if (refused_under_local_sample(parts.word) && ExecutionHandler::LocalSampleInForce()) {
    SetError(kErrLocalSampleCommand);
    return;
  }
  auto it = table().find(parts.word);
  if (it != table().end()) {
    run_registered(it->second, handler, parts);
    return;
  }
  if (const auto alias = command_aliases().find(parts.word); alias != command_aliases().end()) {
    if ((it = table().find(alias->second)) != table().end()) {
      CommandParts named = parts;
      named.word = alias->second;
      run_registered(it->second, handler, named);
      return;
    }
  }
  if (find_command_word(vstring(parts.word))) {
    // A command of the language whose subsystem is not part of this build.
    SetErrorText(kErrNamedMessage, vstring(parts.word + " is not available in this version of Tabrix"), vstring());
    return;
  }
  SetErrorText(kErrUndefinedCommand, vstring(parts.word), vstring());
}
