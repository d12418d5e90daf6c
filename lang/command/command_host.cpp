/*
 * Gives command hosts line output and the question for a file, built on WriteText and Ui().
 */
#include "lang/command/command_host.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/execution_handler.h"

void CommandHost::WriteLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteText(text);
}

bool CommandHost::MayAsk() { return !ExecutionHandler::ProgramRunning() && Ui().CanAnswer(); }

// Returns true only when a file was chosen. Otherwise an error is pending: the silent one after a
// cancel, the caller's own when no dialog can be shown.
bool CommandHost::AskForFile(const FileRequest& request, int32_t errorWithoutDialog, std::string& path) {
  const FileChoice choice = MayAsk() ? Ui().ChooseFile(request, path) : FileChoice::Unavailable;
  if (choice == FileChoice::Chosen) return true;
  SetError(choice == FileChoice::Cancelled ? kErrSilent : errorWithoutDialog);
  return false;
}
