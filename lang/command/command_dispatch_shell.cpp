/*
 * Starts other programs for SHELL and SPAWN and, unless told not to, waits for them. Both commands
 * cut their text with split_command_words, read the options into a SpawnOptions with defaults of
 * their own, and pass both to run_program, which starts the child, polls it and then handles its
 * exit code and output. Failures travel as the pending error, so the commands test ErrorCode()
 * between reading the options and starting the program. The maker of OUT tables is shared state
 * and must be installed before OUT can be used.
 */
#include "lang/command/command_dispatch_shell.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "lang/command/execution_handler.h"
#include "lang/command/program_loader.h"
#include "libs/common/text/text_helpers.h"
#include "platform/process/child_process.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

enum class ShowMode { Normal, Minimized, Hidden };

struct SpawnOptions {
  double timeoutSeconds = -1;  // below 0: wait without limit
  bool checkExit = false;
  int expectedExit = 0;
  std::string outTable;
  ShowMode mode = ShowMode::Normal;
};

// Empty until set_process_output_table is called; run_program tests it before a call, as calling
// an empty std::function throws.
ProcessOutputTable output_table_maker;

// A number the table let through that is no finite value ("1e999") is a syntax error.
bool number_option(const CommandParts& parts, const char* name, double& out) {
  // False means either that the option is absent or that it is bad; only the second leaves an
  // error pending, which is why callers of read_options look at ErrorCode() afterwards.
  const std::string text = parts.options.Value(name);
  if (text.empty()) return false;
  out = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(out)) {
    SetErrorText(kErrSyntax, vstring(text), vstring());
    return false;
  }
  return true;
}

// The mode and checkExit arguments are the command's defaults, which the options override. A
// negative timeout becomes 0 (do not wait), because below 0 means no limit inside SpawnOptions.
// Giving EXIT turns the check on even for SPAWN.
SpawnOptions read_options(const CommandParts& parts, ShowMode mode, bool checkExit) {
  SpawnOptions o;
  o.mode = mode;
  o.checkExit = checkExit;
  double value = 0;
  if (number_option(parts, "timeout", value)) o.timeoutSeconds = value < 0 ? 0 : value;
  if (number_option(parts, "exit", value)) {
    o.checkExit = true;
    o.expectedExit = static_cast<int>(value);
  }
  o.outTable = upper_ascii(parts.options.Value("out"));
  // When several window modes are given, normal wins over minimized and minimized over hidden.
  if (parts.options.Has("normal")) o.mode = ShowMode::Normal;
  else if (parts.options.Has("minimized")) o.mode = ShowMode::Minimized;
  else if (parts.options.Has("hidden")) o.mode = ShowMode::Hidden;
  return o;
}

// The default folder, where the program starts (empty: the current folder).
std::string start_folder() {
  vstring folder("");
  folder.addPathIfNone();
  std::string dir = folder.str();
  if (dir.empty() || dir == "/") return {};
  // A trailing slash is dropped, so "/work/" becomes "/work".
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

void run_program(ExecutionHandler& handler, const std::vector<std::string>& words, const SpawnOptions& o) {
  // Tested before the start, so a program whose output could not be delivered is not run at all.
  if (!o.outTable.empty() && !output_table_maker) {
    SetErrorText(kErrNotImplemented, vstring("OUT"), vstring());
    return;
  }
  const bool wait = o.timeoutSeconds != 0;
  // Output is captured only when the command waits and the program does not share the terminal.
  const bool capture = wait && o.mode != ShowMode::Normal;
  ChildProcess child;
  std::string why;
  if (!child.Start(words, start_folder(), capture, why)) {
    SetErrorText(kErrCreateProcess, vstring(words.front()), vstring(why));
    return;
  }
  // Not waited for, or broken off at once: the program keeps running (it is reaped later).
  if (!wait || CheckBreak()) return;
  const auto begun = std::chrono::steady_clock::now();
  bool statusShown = false;
  for (;;) {
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    if (o.timeoutSeconds > 0 && waited >= o.timeoutSeconds) break;
    // The wait is cut into slices of at most 100 ms so that a break is noticed soon. Near the
    // limit the slice shrinks: with a timeout of 0.25 s and 0.2 s gone it is about 50 ms, and it
    // never falls below 1 ms.
    int slice = 100;
    if (o.timeoutSeconds > 0) slice = std::min(slice, std::max(1, static_cast<int>((o.timeoutSeconds - waited) * 1000)));
    if (child.Wait(slice)) break;
    if (!statusShown && waited > 0.5) {
      show_status_message(vstring("Waiting for spawned process to complete..."));
      statusShown = true;
    }
    if (CheckBreak()) break;
  }
  if (statusShown) show_status_message(vstring(""));
  // The loop ends on exit, timeout or break. If an error is already pending here it is kept;
  // otherwise the timeout is reported.
  if (!child.Ended()) {
    if (!ErrorCode()) SetError(kErrProcessTimeout);
    return;
  }
  const std::string& out = child.Output();
  // The exit code is judged before the output is used, so a failed program makes no table. Its
  // error text is the detail of the message, or its normal output when it wrote no errors.
  if (o.checkExit && child.ExitCode() != o.expectedExit) {
    std::string detail = trim_white_space(child.Errors().empty() ? out : child.Errors());
    SetErrorText(kErrProcessFailed, vstring(), vstring(detail.empty() ? std::string() : "- " + detail));
    return;
  }
  if (!o.outTable.empty()) {
    if (!out.empty()) output_table_maker(handler, o.outTable, out);
    return;
  }
  // Without a table the captured output is shown as the program's window would show it.
  if (!out.empty()) handler.Context().Host().WriteText(out);
}

bool program_words(const CommandParts& parts, std::vector<std::string>& words) {
  words = split_command_words(parts.rest);
  if (words.empty()) {
    SetError(kErrNoProgramFile);
    return false;
  }
  return true;
}

}  // namespace

// Quotes may open and close inside a word, and a doubled quote within quotes is one literal quote:
// "a ""b"" c" d gives the two words a "b" c and d. An empty pair of quotes yields an empty word,
// and an unclosed quote runs to the end of the text.
std::vector<std::string> split_command_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || !std::isspace(static_cast<unsigned char>(text[i]))); ++i) {
      if (text[i] == '"') {
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          word += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        continue;
      }
      word += text[i];
    }
    words.push_back(word);
  }
  return words;
}

void set_process_output_table(ProcessOutputTable maker) { output_table_maker = std::move(maker); }

void shell_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  std::vector<std::string> words = split_command_words(parts.rest);
  if (words.empty()) {
    // The user's own shell, in the terminal.
    words.push_back(user_shell());
    // The options still apply to the user's shell, but the defaults differ from SHELL with a
    // program: normal mode and no exit check.
    const SpawnOptions o = read_options(parts, ShowMode::Normal, false);
    if (!ErrorCode()) run_program(handler, words, o);
    return;
  }
  const SpawnOptions o = read_options(parts, ShowMode::Hidden, true);
  if (!ErrorCode()) run_program(handler, words, o);
}

void spawn_command(ExecutionHandler& handler, const CommandParts& parts) {
  if (ErrorCode()) return;
  std::vector<std::string> words;
  if (!program_words(parts, words)) return;
  const SpawnOptions o = read_options(parts, ShowMode::Normal, false);
  if (!ErrorCode()) run_program(handler, words, o);
}
