/*
 * Checks a SENDKEYS command step by step, with the first failed check setting the error, and
 * passes the path of CLOUDCACHECLEAR on to the cloud path code. Both commands return at once if an
 * error is already pending, which keeps that error from being replaced.
 */
#include "lang/session_commands/sendkeys_command.h"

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
#include "lang/session_commands/session_command_options.h"


namespace {

// The words that are not among SENDKEYS's own, joined by blanks.
std::string unknown_options(const CommandParts& parts) {
  std::string unknown;
  for (const std::string& word : parts.options.ParserWords()) unknown += (unknown.empty() ? "" : " ") + word;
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
  const std::string wf = parts.options.Value("wf"), page = parts.options.Value("page");
  const std::string title = parts.options.Value("title");
  // A title picks a window by itself, so it cannot be combined with a workfile or page.
  if ((!wf.empty() || !page.empty()) && !title.empty()) {
    SetError(kErrTargetAndTitle);
    return;
  }
  // Stays null when neither wf nor page is given, and the page check below is then skipped. A page
  // without wf is looked for in the current workbook, and with wf in the named one.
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
  // Reached only when the options and the target have passed the checks, so a mistake in the
  // command is reported in preference to this message.
  SetErrorText(kErrNamedMessage,
               vstring("SENDKEYS is not available in the terminal: there is no window to type the keys into"),
               vstring());
}

void cloudcacheclear_command(ExecutionHandler&, const CommandParts& parts) {
  if (ErrorCode()) return;
  const std::vector<std::string> words = split_command_words(parts.rest);
  // A blank argument does nothing and raises no error; words after the first are ignored.
  if (words.empty()) return;
  // The result can be dropped because a refusal has already left its error pending.
  clear_cloud_cache_entry(words.front());
}

}  // namespace

void register_sendkeys_commands() {
  register_command("SENDKEYS", sendkeys_command, kSendkeysOptions);
  register_command("CLOUDCACHECLEAR", cloudcacheclear_command, kNoOptions);
}
