/*
 * Keeps the exit request, the idle time and one queued program as process-wide state, which
 * run_idle_work acts on between commands. An exit request just sets a number; the session learns
 * of it from the result of run_idle_work.
 */
#include "lang/session_commands/idle_processing.h"

#include <atomic>
#include <ctime>
#include <mutex>

#include "lang/command/command_dispatch.h"
#include "lang/command/interface_requests.h"
#include "lang/session_commands/processor_state.h"

namespace {

std::atomic<int> requested{0};
std::atomic<long long> idle_since{0};
std::mutex queued_lock;
std::string queued_path;
IdleCommandRunner runner = nullptr;

}  // namespace

int exit_request() { return requested.load(); }

int request_exit(bool forced) {
  requested.store(forced ? 2 : 1);
  return requested.load();
}

void cancel_exit() { requested.store(0); }

bool is_idle() { return idle_since.load() > 0; }
void note_activity() { idle_since.store(0); }

void queue_program(const std::string& path) {
  std::lock_guard<std::mutex> lock(queued_lock);
  // There is a single slot, so a new path replaces one that has not run yet.
  queued_path = path;
}

void set_idle_command_runner(IdleCommandRunner r) { runner = r; }

bool run_idle_work() {
  serve_interface_requests();
  if (requested.load() != 0) return true;
  if (idle_since.load() == 0) idle_since.store(static_cast<long long>(std::time(nullptr)));
  std::string command;
  {
    // The lock covers just the taking of the path. The program runs after its release, since a
    // queue_program call from within it would otherwise deadlock.
    std::lock_guard<std::mutex> lock(queued_lock);
    if (!queued_path.empty()) {
      command = "RUN \"" + queued_path + "\"";
      queued_path.clear();
    }
  }
  if (!command.empty() && runner) {
    note_activity();
    runner(command);
  }
  // Read again because the program just run may have requested an exit.
  return requested.load() != 0;
}

void register_exit_command() {
  register_command("EXIT", [](ExecutionHandler&, const CommandParts&) { request_exit(processor_in_program() != 0); }, kNoOptions);
}
