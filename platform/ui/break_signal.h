#pragma once
// Ctrl+C (SIGINT) as the source of user breaks for a terminal host. The handler only marks a
// break as requested (a sig_atomic_t flag, async-signal-safe); the host takes the mark at its next
// break poll, so a running loop stops there and the session goes on. A second Ctrl+C while a
// break is still untaken is ignored for a grace period; after that it may end the process (a
// loop that never polls), and it says so on standard error before it does.
#include <csignal>

inline constexpr int kBreakGraceSeconds = 3;

// Exit status of a process ended by an untaken break (as the shell reports SIGINT).
inline constexpr int kBreakExitStatus = 130;

// Takes SIGINT for the user break while it lives and restores the handler it found.
class BreakSignalScope {
public:
  BreakSignalScope();
  ~BreakSignalScope();
  BreakSignalScope(const BreakSignalScope&) = delete;
  BreakSignalScope& operator=(const BreakSignalScope&) = delete;

private:
  struct sigaction saved_ {};
};

// Whether a break was requested since the last call; clears the request.
bool take_break_signal();
