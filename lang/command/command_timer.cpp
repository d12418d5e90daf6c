/*
 * Measures elapsed clock and CPU time for four commands and reports it on the status line. The
 * command handlers all work on the one timer that command_timer() returns, and the reading
 * handlers pass the text it builds to the handler's context. A start command stores a raw reading
 * in an optional, and a later read subtracts it from a fresh one. Reading before the matching
 * start is allowed and gives a fixed text.
 */
#include "lang/command/command_timer.h"

#include <chrono>
#include <string>

#include "core/base/number_text.h"
#include "lang/command/command_dispatch.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "platform/process/process_facts.h"

namespace {

constexpr const char* kNoStart = "No Start Time";
constexpr const char* kSecondsFormat = "g.12";

int64_t steady_milliseconds() {
  using namespace std::chrono;
  // The steady clock does not follow changes of the system time, so a difference of two readings
  // cannot go negative. The epoch is arbitrary; only differences mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string seconds_text(double seconds) { return number_to_text(seconds, kSecondsFormat).str(); }

void report(ExecutionHandler& handler, const vstring& status) { handler.Context().StatusLine(status); }

void tic(ExecutionHandler&, const CommandParts&) { command_timer().Start(); }
void tic1(ExecutionHandler&, const CommandParts&) { command_timer().StartProcess(); }

void toc(ExecutionHandler& handler, const CommandParts&) {
  vstring status;
  command_timer().Elapsed(status);
  report(handler, status);
}

void toc1(ExecutionHandler& handler, const CommandParts&) {
  vstring status;
  command_timer().ElapsedProcess(status);
  report(handler, status);
}

}  // namespace

void CommandTimer::Start() { clockStart_ = clock_(); }

void CommandTimer::StartProcess() {
  // Both starts are set together, so ElapsedProcess need test only cpuStart_ before it reads
  // processClockStart_. The clock start is separate from clockStart_, so TIC does not disturb a
  // running TIC1.
  cpuStart_ = cpu_();
  processClockStart_ = clock_();
}

double CommandTimer::Elapsed(vstring& status) const {
  if (!clockStart_) {
    status = kNoStart;
    return 0;
  }
  // Milliseconds to seconds: readings of 2000 and 3500 give 1.5. The start is left alone, so
  // repeated TOCs all measure from the same TIC.
  const double seconds = static_cast<double>(clock_() - *clockStart_) / 1000.0;
  status = vstring("Elapsed time in seconds = " + seconds_text(seconds));
  return seconds;
}

double CommandTimer::ElapsedProcess(vstring& status) const {
  if (!cpuStart_) {
    status = kNoStart;
    return 0;
  }
  // CPU readings are in microseconds, clock readings in milliseconds, hence the different
  // divisors: 250000 gives 0.25 CPU seconds.
  const double cpuSeconds = static_cast<double>(cpu_() - *cpuStart_) / 1e6;
  const double clockSeconds = static_cast<double>(clock_() - *processClockStart_) / 1000.0;
  status = vstring("Elapsed process time = " + seconds_text(cpuSeconds) + ", clock time = " +
                   seconds_text(clockSeconds));
  return cpuSeconds;
}

CommandTimer& command_timer() {
  // Built on the first call and kept for the process, with no start set until a command sets one.
  static CommandTimer timer(steady_milliseconds, user_cpu_microseconds);
  return timer;
}

void register_timer_commands() {
  register_command("TIC", tic, kNoOptions);
  register_command("TOC", toc, kNoOptions);
  register_command("TIC1", tic1, kNoOptions);
  register_command("TOC1", toc1, kNoOptions);
}
