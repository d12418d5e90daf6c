#pragma once
// SHELL and SPAWN: start another program. The text is cut into the program and its arguments
// here (blanks separate, double quotes group) and the program is started directly, so no shell
// reads the text a second time: substituted values cannot add commands or redirections.
//
// Options: TIMEOUT=seconds (0: do not wait; default: wait without limit), EXIT=code (another
// exit code is error 1603), OUT=table (the program's standard output as a table), and the
// window modes N/NORMAL (the program shares the terminal), M/MINIMIZED and H/HIDDEN (its output
// is captured while the command waits). SHELL with a program runs hidden and expects exit code
// 0; SHELL alone starts the user's shell in the terminal; SPAWN runs normal without an
// exit-code check.
#include <functional>
#include <string>
#include <vector>

#include "core/options/option_table.h"
#include "lang/command/command_processor.h"

// A key that begins with T, E or O names the timeout, the exit code and the output table, as
// the design's letter options do ("time=5" is a timeout).
inline constexpr OptionSpec kSpawnOptionSpecs[] = {
    {.name = "timeout", .spellings = "t", .form = OptionForm::Value, .value = OptionValueKind::Number,
     .match = OptionMatch::Initial},
    {.name = "exit", .spellings = "e", .form = OptionForm::Value, .value = OptionValueKind::Number,
     .match = OptionMatch::Initial},
    {.name = "out", .spellings = "o", .form = OptionForm::Value, .match = OptionMatch::Initial},
    {.name = "normal", .spellings = "n"},
    {.name = "minimized", .spellings = "m"},
    {.name = "hidden", .spellings = "h"},
};
inline constexpr OptionTable kSpawnOptions{kSpawnOptionSpecs};

// Blank-separated words; a double-quoted part keeps its blanks (the quotes are removed).
std::vector<std::string> split_command_words(const std::string& text);

void shell_command(ExecutionHandler& handler, const CommandParts& parts);
void spawn_command(ExecutionHandler& handler, const CommandParts& parts);

// Makes the table of an OUT option from captured text (rows split at line feeds, columns at
// tabs, cells trimmed); installed by the layer that owns tables. Without it OUT is refused.
using ProcessOutputTable = std::function<bool(ExecutionHandler& handler, const std::string& name, const std::string& text)>;
void set_process_output_table(ProcessOutputTable maker);
