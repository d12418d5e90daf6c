#include "platform/ui/break_signal.h"

#include <time.h>
#include <unistd.h>

namespace {

// Written by the handler, read and cleared by the host: only sig_atomic_t is safe in both.
volatile std::sig_atomic_t break_requested = 0;
// The monotonic second of the untaken request.
volatile std::sig_atomic_t requested_at = 0;

std::sig_atomic_t monotonic_seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<std::sig_atomic_t>(now.tv_sec);
}

extern "C" void on_break_signal(int) {
  const std::sig_atomic_t now = monotonic_seconds();
  if (!break_requested) {
    requested_at = now;
    break_requested = 1;
    return;
  }
  // The first break has not been taken: within the grace period a repeat changes nothing.
  if (now - requested_at < kBreakGraceSeconds) return;
  static const char kNotice[] = "\nThe break was not taken: Tabrix ends now; unsaved work is lost.\n";
  const ssize_t written = write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
  (void)written;
  _exit(kBreakExitStatus);
}

}  // namespace

BreakSignalScope::BreakSignalScope() {
  break_requested = 0;
  struct sigaction action {};
  action.sa_handler = on_break_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &saved_);
}

BreakSignalScope::~BreakSignalScope() {
  sigaction(SIGINT, &saved_, nullptr);
  break_requested = 0;
}

bool take_break_signal() {
  if (!break_requested) return false;
  break_requested = 0;
  return true;
}
