#pragma once
// The stopwatches of TIC/TOC (clock time) and TIC1/TOC1 (process CPU time and clock time). Both
// starts live for the process; TIC and TIC1 overwrite them, TOC and TOC1 only read them.
#include <cstdint>
#include <optional>

#include "platform/tabrixcommon/vstring.h"

class CommandTimer {
public:
  // A source of time: the clock in milliseconds, or the process's user-mode CPU time in
  // microseconds.
  using TimeSource = int64_t (*)();
  CommandTimer(TimeSource clockMs, TimeSource cpuUs) : clock_(clockMs), cpu_(cpuUs) {}

  void Start();         // TIC
  void StartProcess();  // TIC1
  // The seconds since TIC, and the status text that reports them ("No Start Time" and 0 before
  // any TIC).
  double Elapsed(vstring& status) const;
  // The CPU seconds since TIC1, the status text reporting them with the clock seconds.
  double ElapsedProcess(vstring& status) const;

private:
  TimeSource clock_;
  TimeSource cpu_;
  std::optional<int64_t> clockStart_;
  std::optional<int64_t> processClockStart_;
  std::optional<int64_t> cpuStart_;
};

// The process-wide timer on the real clocks.
CommandTimer& command_timer();
// TIC, TOC, TIC1 and TOC1.
void register_timer_commands();
