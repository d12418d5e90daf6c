#pragma once
// Command-line entry: runs one command line (typed or handed over by other code) through a
// fresh execution handler, records typed lines for the command capture with their secrets
// masked, and the two text substitutions: names in braces and program variables.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class ExecutionContext;

inline constexpr int kMaxBraceName = 500;

// Runs one command line. typed: the user typed it (it is captured); a line ending in " _" is
// held and joined with the next one. Errors are reported here.
void execute_command_line(ExecutionContext& context, const vstring& text, bool typed);

// Replaces each {name} outside quotes by the text of a string or the value of a scalar (program
// variables first while a program runs). Errors stay pending (2119, 166, 6).
void substitute_braces(vstring& text, int depth);
// Replaces "!" and "%" program variables outside quotes by their values (a "%" value in
// quotes) while a program runs.
void substitute_program_variables(vstring& text);

// The command capture: the typed lines in order, with passwords masked.
const std::vector<std::string>& command_capture();
void clear_command_capture();
// Records a line in the command capture without running it (secrets masked).
void add_command_capture(const std::string& line);
// The line as it may be recorded or logged: the values of password options and of connection
// string keys (PWD, PASSWORD) become "*****", as does everything after DBPASSWORD.
std::string mask_command_secrets(const std::string& line);
