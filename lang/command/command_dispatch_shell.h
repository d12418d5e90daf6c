#pragma once
// SHELL and SPAWN: start another program. The text is cut into the program and its arguments
// here (blanks separate, double quotes group) and the program is started directly, so no shell
// reads the text a second time: substituted values cannot add commands or redirections.
#include <string>
#include <vector>

#include "lang/command/command_processor.h"

// Blank-separated words; a double-quoted part keeps its blanks (the quotes are removed).
std::vector<std::string> split_command_words(const std::string& text);

// SHELL: runs the program, waits for it and writes its output to the command output.
void shell_command(ExecutionHandler& handler, const CommandParts& parts);
// SPAWN: starts the program and goes on without waiting.
void spawn_command(ExecutionHandler& handler, const CommandParts& parts);
