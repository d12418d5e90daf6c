#pragma once
// The status-line echo of command lines and the elapsed-time text of the command language.
#include <string>

#include "platform/tabrixcommon/vstring.h"

// Shows a command line in the status line, framed by the status prefix and suffix when either
// is set. kind: 2 for a command line of a running program.
void status_echo_command_line(const vstring& text, int kind);
// Receives each command line of a running program as it is echoed (the program log of a
// higher layer); null: none.
using ProgramLineListener = void (*)(const vstring& text);
void set_program_line_listener(ProgramLineListener listener);

// The texts put around every echoed line (empty: none).
void set_status_echo_frame(const std::string& prefix, const std::string& suffix);

// Appends the elapsed time of ms milliseconds: "mm:ss.mmm", or "hh:mm:ss.mmm" from one hour on.
void format_elapsed(std::string& buffer, long long ms);
