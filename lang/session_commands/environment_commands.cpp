#include "lang/session_commands/environment_commands.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/feature_switches.h"
#include "core/settings/support_info.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "lang/session_commands/cloud_path_file.h"
#include "platform/settings/registry_store.h"

namespace {

// CD and CHDIR: the default folder, where relative file names are looked for, becomes the
// target (relative targets start from the default folder); it is saved in the settings.
// Without an argument a typed CD shows the default folder.
void cd_command(ExecutionHandler& handler, const CommandParts& parts) {
  TTabrixIni& settings = tabrix_ini();
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    if (!ExecutionHandler::ProgramRunning()) handler.Context().Host().WriteLine(settings.CurrentPath());
    return;
  }
  const std::string target = words.front();
  if (is_cloud_path(target)) {
    CloudPathFile(target, false, false).LocalPath();  // refused with its error
    return;
  }
  if (::chdir(settings.CurrentPath().c_str()) != 0 || ::chdir(target.c_str()) != 0) {
    SetErrorText(kErrPathNotFound, vstring(), vstring(": " + target));
    return;
  }
  char folder[32768];
  if (!::getcwd(folder, sizeof folder)) {
    SetErrorText(kErrPathNotFound, vstring(), vstring(": " + target));
    return;
  }
  settings.SetCurrentPath(folder, true);
}

// SUPPORTINFO: the support report (installation, paths, system), printed on the output as the
// terminal's form of its window.
void supportinfo_command(ExecutionHandler& handler, const CommandParts&) {
  RegistryStore registry;
  handler.Context().Host().WriteText(support_info_text(program_version(), registry));
}

}  // namespace

void register_environment_commands() {
  register_command("CD", cd_command, kNoOptions);
  register_command("CHDIR", cd_command, kNoOptions);
  register_command("SUPPORTINFO", supportinfo_command, kNoOptions);
}
