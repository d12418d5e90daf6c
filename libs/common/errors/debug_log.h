#pragma once
// The debugging log: a time-stamped line on standard output and the bare text appended to
// "log.out" in the current folder. Callers never pass secrets (passwords, keys) to it.
namespace tabrix::common {

void db_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Call trace of the exports; deliberately silent.
inline void db_trace(const char*, ...) {}

}  // namespace tabrix::common
