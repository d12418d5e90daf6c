#include "platform/ui/break_source.h"

#include <atomic>
#include <csignal>

namespace {

// Lock-free so that the signal handler may set it.
std::atomic<bool> console_break{false};
static_assert(std::atomic<bool>::is_always_lock_free);

class ConsoleBreakSource final : public BreakSource {
public:
  bool Poll(int, bool) override { return console_break.exchange(false); }
};

ConsoleBreakSource console_source;
std::atomic<BreakSource*> installed{nullptr};

// A second Ctrl+C before the first was taken ends the program as usual, so that a loop that
// never checks for a break can still be stopped.
extern "C" void on_sigint(int) {
  if (console_break.exchange(true)) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

}  // namespace

BreakSource* break_source() { return installed.load(); }

void SetBreakSource(BreakSource* source) { installed.store(source); }

void InstallConsoleBreakSource() {
  struct sigaction action {};
  action.sa_handler = on_sigint;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  SetBreakSource(&console_source);
}

void RequestConsoleBreak() { console_break.store(true); }
