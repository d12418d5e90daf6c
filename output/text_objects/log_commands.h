#pragma once
// The log commands: LOGCLEAR, LOGCLOSE, LOGSAVE; LOGMSG and STATUSLINE, which write into the
// program log; and LOGMODE, which picks the message kinds the program log shows.
#include <string>

struct ProgramLogMode {
  bool errors = true;       // error messages (kept in the log; the terminal shows them on stderr)
  bool programLines = false;
  bool statusLines = false;
  bool logMessages = true;  // LOGMSG texts
};

ProgramLogMode& program_log_mode();
// Applies LOGMODE words: "all", "error", "program", "statusline", "logmsg", each optionally with
// "+" (add) or "-" (remove); unsigned words replace the set. "hideerrors" leaves errors out of
// the log (as "-error"); the terminal still shows every error. False, changing nothing, for an
// unknown word (bad receives it).
bool apply_log_mode(const std::string& words, ProgramLogMode& mode, std::string& bad);

// What the session feeds into the program log: an error message shown to the user, a program's
// command line as it runs, a status-line text.
void log_error_message(const std::string& text);
void log_program_line(const std::string& text);
void log_status_text(const std::string& text);

void register_log_commands();
