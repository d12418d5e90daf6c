// The command language's own commands: error-count control, log messages, program runs and
// the commands that start other programs. Object commands (DELETE, NEW, ...) are
// lang/object_commands'.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/grouping.h"
#include "core/matrix/str_vector.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/command_timer.h"
#include "lang/command/command_dispatch_shell.h"
#include "lang/command/diagnostic_log.h"
#include "lang/command/execution_handler.h"
#include "lang/command/language_command_options.h"
#include "lang/command/program_loader.h"
#include "lang/command/matrix_eval.h"
#include "lang/command/output_redirect.h"
#include "lang/expr/expression_text_evaluator.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/rndseed_command.h"

namespace {

std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// A whole number written as text; false when it is not one.
bool whole_number(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0;
}

void set_max_errors(ExecutionHandler&, const CommandParts& parts) {
  long n = 0;
  if (!whole_number(parts.rest, n) || n < 1) {
    SetErrorText(kErrInvalidArgument, vstring(parts.rest), vstring("- SETMAXERRS needs a positive whole number"));
    return;
  }
  ErrorLog::Get().maxErrors = static_cast<int32_t>(n);
}

void set_error_count(ExecutionHandler&, const CommandParts& parts) {
  long n = 0;
  if (!whole_number(parts.rest, n) || n < 0) {
    SetErrorText(kErrInvalidArgument, vstring(parts.rest), vstring("- SETERRCOUNT needs a whole number"));
    return;
  }
  ErrorLog::Get().errorCount = static_cast<int32_t>(n);
}

void clear_errors(ExecutionHandler&, const CommandParts&) { ErrorLog::Get().errorCount = 0; }

void set_error(ExecutionHandler&, const CommandParts& parts) {
  SetErrorText(kErrNamedMessage, vstring(unquote(parts.rest)), vstring());
}

void log_message(ExecutionHandler& handler, const CommandParts& parts) {
  write_log_line(handler.Context().Host(), false, parts.rest);
}

void status_line(ExecutionHandler& handler, const CommandParts& parts) {
  handler.Context().StatusLine(vstring(unquote(parts.rest)));
}

void log_evaluation(ExecutionHandler&, const CommandParts&) { set_log_evaluation(true); }

// Without a whole number of milliseconds the pause is 5000 ms.
void sleep_command(ExecutionHandler&, const CommandParts& parts) {
  long ms = 0;
  if (!whole_number(parts.rest, ms) || ms < 0) ms = 5000;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// RUN(options) file arguments and EXEC: run a program in a handler of its own. A number among the
// options is the maximum number of errors of the run. Inside a running program EXEC returns to
// the caller when the program ends, and RUN ends the caller as well; the caller's error count
// goes on, and a run that stopped on errors stops the caller.
void run_program(ExecutionHandler& handler, const CommandParts& parts) {
  const bool nested = ExecutionHandler::ProgramRunning();
  if (nested && !handler.InProgram()) {
    raise_program_error(kErrProgramBusy, vstring());
    return;
  }
  std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    // Typed without a file, the open dialog asks for the program.
    std::string chosen;
    if (!handler.Context().Host().AskForFile({false, "Run Program", "Program|*.prg"}, kErrBatchIncomplete, chosen))
      return;
    words.push_back(chosen);
  }
  ErrorLog& log = ErrorLog::Get();
  const int32_t callerMaximum = log.maxErrors;
  // Each run from the prompt starts with its own maximum: 1 unless the options give one.
  if (!nested) log.maxErrors = 1;
  for (const std::string& option : parts.options.ParserWords()) {
    long n = 0;
    if (whole_number(option, n) && n >= 1) log.maxErrors = static_cast<int32_t>(n);
  }
  const std::string file = words.front();
  words.erase(words.begin());
  bool completed = false;
  {
    ExecutionHandler run(handler.Context(), true, !nested);
    run.SetOptionWords(parts.options.Words());
    if (run.Load(file, words)) completed = run.Run();
  }
  if (!nested) return;
  log.maxErrors = callerMaximum;
  if (parts.word == "RUN") handler.StopAfterLine();
  // The called program reported its own errors; a silent one makes the caller stop with it.
  if (!completed && !ErrorCode()) SetError(kErrSilent);
}

void print_on(ExecutionHandler&, const CommandParts&) {
  if (!ExecutionHandler::ProgramRunning()) {
    SetError(kErrPonTyped);
    return;
  }
  output_settings().printOn = true;
}
void print_off(ExecutionHandler&, const CommandParts&) { output_settings().printOn = false; }

// CTIME: runs the string grouping kernels over the alpha series A of the current page, at the
// observations of the current sample. It shows and changes nothing; without a page or an alpha
// series A it does nothing.
void grouping_timing(ExecutionHandler&, const CommandParts&) {
  workfile* page = current_workfile();
  if (!page) return;
  const auto* alpha = dynamic_cast<const seriesAlpha*>(page->FindObject(vstring("A"), 0, false));
  if (!alpha || alpha->Count() <= 0) return;
  const sample* current = page->CurrentSample();
  const int width = std::max(alpha->Width(), 1);
  StrnVector texts(alpha->Count(), width);
  std::vector<int> observations;
  for (int t = 0; t < alpha->Count(); ++t) {
    const std::string text = alpha->Get(t).str();
    std::memcpy(texts.Slot(t), text.data(), std::min(text.size(), static_cast<size_t>(width)));
    if (!current || current->IsIncluded(t)) observations.push_back(t);
  }
  string_grouping_benchmark(texts, observations.data(), static_cast<int>(observations.size()));
}

// The seed of RNDSEED is an expression of the language, evaluated to a whole number.
bool seed_value(const std::string& text, int64_t& value) {
  const double v = evaluate_expression_text(text.c_str(), nullptr);
  if (ErrorCode()) return false;
  if (!(v == std::trunc(v)) || v < -9.2e18 || v > 9.2e18) {
    SetError(kErrIntegerExpected);
    return false;
  }
  value = static_cast<int64_t>(v);
  return true;
}

// RNDSEED(type=...) seed: the generator kind of every worker slot and their seeds.
void rndseed(ExecutionHandler&, const CommandParts& parts) {
  rndseed_set_evaluator(seed_value);
  std::optional<std::string> generator;
  if (parts.options.Has("type")) generator = parts.options.Value("type");
  rndseed_command(generator, parts.rest);
}

// LOCAL SMPL and GLOBAL SMPL.
void sample_scope(ExecutionHandler& handler, const CommandParts& parts) {
  if (tabrix::common::upper_ascii(tabrix::common::trim_white_space(parts.rest)) != "SMPL") {
    SetErrorText(kErrSyntax, vstring(parts.line), vstring());
    return;
  }
  if (parts.word == "LOCAL") handler.LocalSmpl();
  else handler.GlobalSmpl();
}

// CH and CHANGE are accepted and change nothing. The main-window commands (its size state, closing
// every object window) have no window to act on in the terminal: programs written for a windowed
// session run on.
void no_op(ExecutionHandler&, const CommandParts&) {}

}  // namespace

void register_language_commands() {
  register_command("PON", print_on, kNoOptions);
  register_command("POFF", print_off, kNoOptions);
  register_command("SETMAXERRS", set_max_errors, kNoOptions);
  register_command("SETERRCOUNT", set_error_count, kNoOptions);
  register_command("CLEARERRS", clear_errors, kNoOptions);
  register_command("SETERR", set_error, kNoOptions);
  register_command("LOGMSG", log_message, kNoOptions);
  register_command("STATUSLINE", status_line, kNoOptions);
  register_command("LOGEVAL", log_evaluation, kLogEvaluationOptions);
  register_command("SLEEP", sleep_command, kNoOptions);
  register_command("RNDSEED", rndseed, kRndseedOptions);
  register_command("RUN", run_program, kProgramRunOptions);
  register_command("EXEC", run_program, kProgramRunOptions);
  register_command("SHELL", shell_command, kSpawnOptions);
  register_command("SPAWN", spawn_command, kSpawnOptions);
  register_command("CTIME", grouping_timing, kNoOptions);
  register_timer_commands();
  register_command("LOCAL", sample_scope, kNoOptions);
  register_command("GLOBAL", sample_scope, kNoOptions);
  for (const char* word : {"CH", "CHANGE", "CLOSEALL"}) register_command(word, no_op, kNoOptions);
  for (const char* word : {"WINNORMAL", "WINMAXIMIZE", "WINMINIMIZE", "WINRESTORE"})
    register_command(word, no_op, kWindowShowOptions);
}
