#pragma once
// The console host's sessions: program files and piped commands run through the command
// executor with results on standard output and error messages on standard error; at a terminal
// the command window reads typed commands with line editing and recall.
#include <string>

class ConsoleUiHost;

// Runs the start-up command (such as RUN "file" arguments, when given) and then, unless the run
// ends after it, the commands typed at the terminal or piped in on standard input. A run of a
// program or of piped commands returns 1 when an error was shown (a program stopped on an error,
// or a command failed), else 0; a typed session returns 0.
int run_console(ConsoleUiHost& ui, const std::string& startupCommand, bool exitAfterStartup);
