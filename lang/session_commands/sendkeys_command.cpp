#include "lang/session_commands/sendkeys_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "data/workfile/workbook.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/session_commands/cloud_path_file.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;

namespace {

std::string option_key(const std::string& option) {
  return lower_ascii(trim_spaces_and_tabs(option.substr(0, option.find('='))));
}

// The options that are not among SENDKEYS's own, joined by blanks.
std::string unknown_options(const CommandParts& parts) {
  static const std::vector<std::string> known = {"wait", "wf", "page", "title"};
  std::string unknown;
  for (const std::string& option : parts.options.Words()) {
    if (option.empty() || std::find(known.begin(), known.end(), option_key(option)) != known.end()) continue;
    if (!unknown.empty()) unknown += ' ';
    unknown += option;
  }
  return unknown;
}

void not_found(const std::string& what, const std::string& value) {
  SetErrorText(kErrNoSuchObject, vstring("Specified " + what + " '" + value + "'"), vstring());
}

void sendkeys_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::string unknown = unknown_options(parts);
  if (!unknown.empty()) {
    SetErrorText(kErrUnknownOptions, vstring(), vstring(unknown));
    return;
  }
  const std::string wf = option_value(parts, "wf"), page = option_value(parts, "page");
  const std::string title = option_value(parts, "title");
  if ((!wf.empty() || !page.empty()) && !title.empty()) {
    SetError(kErrTargetAndTitle);
    return;
  }
  workbook* target = nullptr;
  if (!wf.empty()) {
    target = find_open_workbook(vstring(wf));
    if (!target) return not_found("workfile", wf);
  } else if (!page.empty()) {
    target = current_workbook();
    if (!target) return SetError(kErrNoActiveWorkfile);
  }
  if (target && !page.empty()) {
    // The keys are never sent here, so the page is checked but not selected.
    if (!target->FindPage(vstring(page))) return not_found("page", page);
  }
  // No window exists in the terminal, so none carries the title.
  if (!title.empty()) return not_found("title", title);
  SetErrorText(kErrNamedMessage,
               vstring("SENDKEYS is not available in the terminal: there is no window to type the keys into"),
               vstring());
}

void cloudcacheclear_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) return;
  clear_cloud_cache_entry(words.front());
}

}  // namespace

void register_sendkeys_commands() {
  register_command("SENDKEYS", sendkeys_command, kOptionsNotYetDeclared);
  register_command("CLOUDCACHECLEAR", cloudcacheclear_command, kOptionsNotYetDeclared);
}
