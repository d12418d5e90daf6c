#pragma once
// The diagnostic log writer: a line to the session host, with a copy appended to
// "TabrixLog.out" in the settings folder so that it outlives the session.
#include <ctime>
#include <string>

class CommandHost;

// Where the settings live (empty while there are none); the application sets it at start-up.
using LogFolderSource = std::string (*)();
void set_diagnostic_log_folder(LogFolderSource source);

// "Sat Dec 19 14:05:09.7 2026 ": the ctime text up to the time of day, a point, the
// milliseconds without leading zeros, the year and a blank.
std::string diagnostic_time_stamp(std::time_t seconds, int milliseconds);

// Writes the text as a line (after the time stamp when asked) to the host, and appends the same
// to the log file; a log file that cannot be opened is passed over.
void write_log_line(CommandHost& host, bool timeStamp, const std::string& text);
