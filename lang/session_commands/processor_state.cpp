/*
 * Holds two process-wide switches, forced program mode and verbose display, with the commands that
 * depend on them. They are atomic, so threads can read and set them without a lock.
 */
#include "lang/session_commands/processor_state.h"

#include <atomic>
#include <cctype>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/execution_handler.h"

namespace {

std::atomic<int> forced_program_mode{0};
std::atomic<bool> verbose_programs{true};

// CLEARERRS: a program may meet its full number of errors again.
void clear_errors_command(ExecutionHandler&, const CommandParts& parts) {
  if (!processor_in_program()) {
    SetErrorText(kErrProgramsOnly, vstring(parts.word), vstring());
    return;
  }
  ErrorLog::Get().errorCount = 0;
}

// MODE word...: "quiet" or "verbose" (the last one given wins).
void mode_command(ExecutionHandler&, const CommandParts& parts) {
  std::string word;
  bool any = false;
  // Handles the word collected so far and empties it for the next one. An empty word, as between
  // two separators, is accepted without effect; false means that an error is set and the command
  // must stop.
  auto take = [&] {
    if (word.empty()) return true;
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "quiet") set_program_display_verbose(false);
    else if (word == "verbose") set_program_display_verbose(true);
    else {
      SetErrorText(kErrInvalidArgument, vstring(word), vstring("- MODE takes QUIET or VERBOSE"));
      return false;
    }
    any = true;
    word.clear();
    return true;
  };
  // The added blank ends the last word. Words take effect as they are read, so "quiet foo"
  // switches to quiet before it fails on "foo".
  for (char c : parts.rest + " ") {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (!take()) return;
    } else {
      word += c;
    }
  }
  if (!any) SetErrorText(kErrInvalidArgument, vstring(parts.rest), vstring("- MODE takes QUIET or VERBOSE"));
}

}  // namespace

// The || binds tighter than the ?:, so either source alone gives 1.
int processor_in_program() { return forced_program_mode.load() || ExecutionHandler::ProgramRunning() ? 1 : 0; }

void set_processor_in_program(int value) { forced_program_mode.store(value ? 1 : 0); }

bool program_display_verbose() { return verbose_programs.load(); }
void set_program_display_verbose(bool verbose) { verbose_programs.store(verbose); }

void register_processor_state_commands() {
  register_command("CLEARERRS", clear_errors_command, kNoOptions);
  register_command("MODE", mode_command, kNoOptions);
}
