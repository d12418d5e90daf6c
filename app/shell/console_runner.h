#pragma once
// The console runner: program files and piped commands run through the command executor, with
// results on the output stream and error messages on the error stream.
#include <iosfwd>
#include <string>

class LineEditor;

// Runs one command line (the start-up command, such as RUN "file" arguments) and then, when
// commands is given, each line read from it. Returns 0, or 1 when an error was shown (a
// program stopped on an error, or a command failed).
int run_console_session(const std::string& startupCommand, std::istream* commands, std::ostream& out,
                        std::ostream& err);

// The command window in the terminal: the start-up command (when given) runs first, then each
// command read through the editor runs as a typed command until the input ends or an exit is
// requested. Returns 0, or 1 when an error was shown.
int run_terminal_session(const std::string& startupCommand, LineEditor& editor, std::ostream& out, std::ostream& err);
