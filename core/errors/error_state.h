#pragma once
// The error protocol: a failing step stores a code (and optionally a name and a detail text) in
// its thread's ErrorState and returns; every caller tests ErrorCode() after each step, and the
// command executor or an interface handler reports it once with ReportError.
//
// Codes with a fixed role: 1 user break, 999 a failure already reported (never shown or counted),
// 3407 a cancel (cleared without message). Code 9191 is sticky: while it is pending, setting or
// clearing an error does nothing.
//
// The message of code n is text 2000 + n of the message table (ErrorMessage); codes 200 and
// 500-599 show text 500 with their number.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/errors/thread_context.h"
#include "platform/tabrixcommon/vstring.h"

struct ErrorState {
  // Atomic because a user break writes code 1 into the states of running parallel workers.
  std::atomic<int32_t> code{0};
  vstring name;
  vstring detail;

  ErrorState() = default;
  ErrorState(const ErrorState& o) : code(o.code.load()), name(o.name), detail(o.detail) {}
  ErrorState& operator=(const ErrorState& o) {
    code.store(o.code.load());
    name = o.name;
    detail = o.detail;
    return *this;
  }
};

// The calling thread's ErrorState, created on first use.
ErrorState& CurrentErrorState();

// The main thread's ErrorState, into which parallel regions report (recorded at start-up).
extern ErrorState* MainErrorState;

// The program line on which the current error happened (filled by the program runner).
vstring& ErrorLineText();

void SetError(int32_t code);
void SetErrorText(int32_t code, const vstring& name, const vstring& detail);
// When no error is pending and the low 32 bits of value are not all ones, they become the code.
// Returns the pending code.
int32_t SetErrorFromNA(double value);
int32_t ErrorCode();
// Code 0, texts and ErrorLineText emptied.
void ClearError();
// As ClearError, but ErrorLineText is emptied only on the interface thread.
void ClearReportedError();
// ClearError unless the code is 0 or 1 (cleanup code keeps a user break).
void ClearErrorUnlessBreak();
// With an error pending: detail := text, or detail + " " + text.
void AddErrorContext(const vstring& text);
void AddErrorContext(const char* text);
// AddErrorContext("in \"name\"").
void AddErrorContextIn(const vstring& name);
// Copies the state into out, then ClearError.
void SaveError(ErrorState& out);
// Copies saved into the state unconditionally (code 0 clears).
void RestoreError(const ErrorState& saved);
// With an error pending: out := ErrorMessage(false), then ClearError; else out is left alone.
void GetAndClearErrorText(vstring& out);

// The message text of the pending error (a scratch string); empty for 0 and 999. With
// doubleAmpersands, each '&' of the name and detail is doubled (for menu-style labels).
vstring& ErrorMessage(bool doubleAmpersands = false);
// The system's text for errno (a scratch string); when there is none, "unknown system error"
// with fallback set, else empty.
vstring& SystemErrorText(bool fallback);

// Reports and clears the pending error: counts it in the ErrorLog and, when the log says so,
// shows it in an error box of the UI host (parent, a window of the design's, is not used: the
// host places its boxes) and stops a running program.
void ReportError(void* parent = nullptr, bool show = true);

// What the error reporting needs of the command language, registered by it at start-up.
struct ProgramRunHooks {
  bool (*inProgram)() = nullptr;              // commands come from a running program
  bool (*hasExecutionHandler)() = nullptr;    // a command or program is being executed
  void (*recordErrorLine)(int line) = nullptr;  // fills ErrorLineText; -1: the current line
};
void set_program_run_hooks(const ProgramRunHooks& hooks);
bool in_program();

// The process-wide count of reported errors and the stop request of a running program.
class ErrorLog {
public:
  int32_t maxErrors = 1;
  int32_t errorCount = 0;
  int32_t stopCode = 0;
  vstring lastErrorText;
  int32_t lastErrorCode = 0;

  static ErrorLog& Get();
  static void Count(const vstring& text, int32_t code);
  // Whether a reported error stops the running program (every reported error is shown).
  static bool ShouldShow(int32_t code);
  // On the interface thread only: errorCount and stopCode := 0.
  static void ResetCount();
  static void Clear();
  // The 23 codes that always show and stop a program.
  static bool IsAlwaysStopCode(int32_t code);
};

// Keeps a pending error across cleanup code: the constructor takes and clears it, the
// destructor puts it back (replacing any error raised meanwhile). Without a saved error, an
// error raised in the scope survives.
class ErrorHolder {
public:
  ErrorHolder();
  ~ErrorHolder();
  ErrorHolder(const ErrorHolder&) = delete;
  ErrorHolder& operator=(const ErrorHolder&) = delete;

private:
  int32_t code_ = 0;
  vstring name_;
  vstring detail_;
  vstring lineText_;
};

// Merges the errors of a loop that goes on after failed steps: call Collect after each step;
// the destructor writes the merged error. Equal codes keep the first texts (two code-68 errors
// of different functions get the name "More than one"); different codes become 65 with empty
// texts. A pending sticky code is neither collected nor replaced.
class ErrorCollector {
public:
  ErrorCollector() = default;
  ~ErrorCollector();
  ErrorCollector(const ErrorCollector&) = delete;
  ErrorCollector& operator=(const ErrorCollector&) = delete;
  void Collect();
  int32_t code() const { return code_; }

private:
  int32_t code_ = 0;
  vstring name_;
  vstring detail_;
};

// Parallel-region bookkeeping of the threaded-task framework, read by the break check.
inline constexpr int kWorkerSlots = 32;
extern std::atomic<int32_t> ParallelRegionCount;
extern std::mutex ParallelLock;
extern std::atomic<ErrorState*> WorkerErrorStates[kWorkerSlots];
