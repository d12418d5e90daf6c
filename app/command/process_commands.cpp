/*
 * Holds the default-folder commands, the support report and the turning of program output into a
 * table. CD changes the folder of the process first and writes the default path to the settings
 * last, once the new folder is known. Program output arrives through the callback set in
 * register_process_commands, which finds the current page and hands the text to text_to_table;
 * there split cuts it into rows and then into cells.
 */
#include "app/command/process_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cctype>
#include <ostream>
#include <vector>

#include "app/shell/cloud_path_file.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/settings/feature_switches.h"
#include "core/settings/support_info.h"
#include "core/settings/tabrix_ini.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/execution_handler.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_sheet.h"
#include "platform/settings/registry_store.h"

using tabrix::common::trim_white_space;

namespace {

// Empty pieces between separators are kept, but a final separator adds none: "a,,b," gives a, an
// empty piece and b. Empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find(separator, from);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return pieces;
}

// CD and CHDIR: the default folder, where relative file names are looked for, becomes the
// target (relative targets start from the default folder); it is saved in the settings.
// Without an argument a typed CD shows the default folder.
void cd_command(ExecutionHandler& handler, const CommandParts& parts) {
  TTabrixIni& settings = tabrix_ini();
  const std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    // Inside a running program a bare CD does nothing.
    if (!ExecutionHandler::ProgramRunning()) handler.Context().Host().WriteLine(settings.CurrentPath());
    return;
  }
  const std::string target = words.front();
  if (is_cloud_path(target)) {
    CloudPathFile(target, false, false).LocalPath();  // refused with its error
    return;
  }
  // The process may stand in another folder, so it goes to the default one first and a relative
  // target is resolved from there. If only the second change fails, the process stays in the
  // default folder and the setting keeps its value.
  if (::chdir(settings.CurrentPath().c_str()) != 0 || ::chdir(target.c_str()) != 0) {
    SetErrorText(kErrPathNotFound, vstring(), vstring(": " + target));
    return;
  }
  char folder[32768];
  // Reading the folder back turns a relative target such as .. into the absolute path that is
  // saved.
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

bool text_to_table(ObjectHolder* page, const std::string& name, const std::string& text, char rowSeparator,
                   char columnSeparator, bool trim) {
  if (!page) return false;
  const std::vector<std::string> rows = split(text, rowSeparator);
  // The row with the most separators sets the width. A row of a, tab, b, tab counts as 3 columns
  // although split yields 2 cells, so its last cell stays unset.
  size_t columns = 1;
  for (const std::string& row : rows)
    columns = std::max(columns, static_cast<size_t>(std::count(row.begin(), row.end(), columnSeparator)) + 1);
  auto* table = new DenseSheet(static_cast<int>(columns), static_cast<int>(std::max<size_t>(rows.size(), 1)));
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string> cells = split(rows[r], columnSeparator);
    for (size_t c = 0; c < cells.size(); ++c)
      table->SetText(static_cast<int>(c), static_cast<int>(r), trim ? trim_white_space(cells[c]) : cells[c]);
  }
  table->StoreReplacing(page, vstring(name), false, false, nullptr);
  // Success is judged by looking the name up again: it must lead to this very table, with no error
  // pending.
  if (ErrorCode() || page->FindObject(vstring(name)) != table) {
    delete table;
    return false;
  }
  return true;
}

void register_process_commands() {
  register_command("CD", cd_command, kOptionsNotYetDeclared);
  register_command("CHDIR", cd_command, kOptionsNotYetDeclared);
  register_command("SUPPORTINFO", supportinfo_command, kOptionsNotYetDeclared);
  set_process_output_table([](ExecutionHandler& handler, const std::string& name, const std::string& text) {
    // The page is looked up when output arrives, so it is the one current then, not at
    // registration.
    ObjectHolder* page = handler.Context().CurrentPage();
    if (!page) {
      SetError(kErrNoActiveWorkfile);
      return false;
    }
    return text_to_table(page, name, text, '\n', '\t', true);
  });
}
