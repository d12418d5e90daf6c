// Reporting errors and the process-wide error log.
#include <atomic>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "platform/ui/ui_host.h"

namespace {

constexpr int kShortMessageMax = 120;

ProgramRunHooks program_hooks;

constexpr int32_t kAlwaysStopCodes[] = {1,   4,   150, 153, 154, 155, 157, 198,  199,  200,  210, 212,
                                        213, 218, 219, 220, 221, 401, 414, 500, 1663, 1679, 3102};

}  // namespace

void set_program_run_hooks(const ProgramRunHooks& hooks) { program_hooks = hooks; }

bool in_program() { return program_hooks.inProgram && program_hooks.inProgram(); }

ErrorLog& ErrorLog::Get() {
  static ErrorLog log;
  return log;
}

void ErrorLog::Count(const vstring& text, int32_t code) {
  ErrorLog& log = Get();
  ++log.errorCount;
  log.lastErrorText = text;
  log.lastErrorCode = code;
}

bool ErrorLog::IsAlwaysStopCode(int32_t code) {
  for (int32_t c : kAlwaysStopCodes)
    if (c == code) return true;
  return false;
}

bool ErrorLog::ShouldShow(int32_t code) {
  const ErrorLog& log = Get();
  return !in_program() || log.stopCode != 0 || log.errorCount >= log.maxErrors || IsAlwaysStopCode(code);
}

void ErrorLog::ResetCount() {
  if (!CurrentThreadContext().isInterfaceThread) return;
  ErrorLog& log = Get();
  log.errorCount = 0;
  log.stopCode = 0;
}

void ErrorLog::Clear() {
  ErrorLog& log = Get();
  log.lastErrorText = "";
  log.lastErrorCode = 0;
}

void ReportError(void*, bool show) {
  ErrorState& e = CurrentErrorState();
  const int32_t code = e.code;
  if (code == 0) return;
  if (code == kErrCancelled) {
    ClearError();
    return;
  }
  if (code != kErrSilent) {
    if (in_program() && program_hooks.hasExecutionHandler && program_hooks.hasExecutionHandler() &&
        ErrorLineText().isNull() && program_hooks.recordErrorLine)
      program_hooks.recordErrorLine(-1);
    const vstring text(ErrorMessage(false));
    e.code = 0;
    ErrorLog::Count(text, code);
    // Every counted error is shown, also below the program's maximum: an error that does not
    // stop the run must still leave a trace. Only the stop waits for the maximum.
    // The UI host is only used from the interface thread.
    if (show && CurrentThreadContext().isInterfaceThread) {
      UiHost& host = ui_host();
      host.Beep();
      MessageBoxRequest box;
      box.templateId = text.len() <= kShortMessageMax ? kMsgError : kMsgLongError;
      box.text = text.str();
      host.ShowMessageBox(box);
    }
    show_status_message("");
    if (ErrorLog::ShouldShow(code)) ErrorLog::Get().stopCode = code;
  }
  ClearReportedError();
}
