#include "lang/session_commands/settings_commands.h"

#include <string>

#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/session_commands/session_command_options.h"
#include "platform/ui/ui_host.h"

namespace {

SettingsFollower settings_follower = nullptr;

std::string unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

bool confirm_overwrite(const std::string& question) {
  MessageBoxRequest request;
  request.templateId = kMsgYesNo;
  request.text = question;
  return ui_host().ShowMessageBox(request) == kAnswerYes;
}

}  // namespace

void optsave_command(ExecutionHandler&, const CommandParts& parts) {
  // LOGIN keeps the database logins in the copied database registry; this build keeps no
  // registry of databases, so there are no logins to copy either way.
  tabrix_ini().ChangeFolder(unquoted(parts.rest), confirm_overwrite);
}

void optset_command(ExecutionHandler&, const CommandParts& parts) {
  if (tabrix_ini().UseFolder(parts.rest) && settings_follower) settings_follower();
}

void certificate_switch_command(ExecutionHandler& handler, const CommandParts& parts) {
  // Accepting a server whose certificate fails would let anyone on the path impersonate it.
  if (parts.word == "IGNORECERTERROR")
    handler.Context().StatusLine(vstring("Certificate errors are not ignored: downloads always verify the server."));
}

void set_settings_follower(SettingsFollower follower) { settings_follower = follower; }

void register_settings_commands() {
  register_command("OPTSAVE", optsave_command, kOptsaveOptions);
  register_command("OPTSET", optset_command, kNoOptions);
  register_command("IGNORECERTERROR", certificate_switch_command, kNoOptions);
  register_command("RESTORECERTERROR", certificate_switch_command, kNoOptions);
}
