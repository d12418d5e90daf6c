// An assignment on a page of many formula series: the change reaches a chain of formulas that
// read it (recomputed in order), or no formula at all (only the page's records are consulted), or
// one observation of the chain.
#include <benchmark/benchmark.h>

#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/open_workbooks.h"
#include "lang/command/command_processor.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/object_commands/object_command_registration.h"
#include "lang/workfile_commands/workfile_command_registration.h"

namespace {

struct Session {
  explicit Session(int observations, int chain, int unrelated) {
    register_object_commands();
    register_workfile_commands();
    register_expr_sample_conditions();
    Run("wfcreate u " + std::to_string(observations));
    Run("series x = @trend");
    Run("series y = 1");
    Run("series z = 1");
    Run("frml f0 = x + 1");
    for (int i = 1; i < chain; ++i) Run("frml f" + std::to_string(i) + " = f" + std::to_string(i - 1) + " * 0.5 + x");
    for (int i = 0; i < unrelated; ++i) Run("frml g" + std::to_string(i) + " = y + " + std::to_string(i));
  }
  ~Session() {
    close_all_workbooks();
    ClearError();
  }
  void Run(const std::string& line) {
    ClearError();
    ExecutionHandler handler(context, false);
    run_command(handler, vstring(line));
  }
  RecordingCommandHost session;
  ExecutionContext context{session};
};

void BM_AssignmentReachingAChain(benchmark::State& state) {
  Session session(1000, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  session.Run("genr x = x + 1");
  if (ErrorCode()) state.SkipWithError("the assignment failed");
  for (auto _ : state) session.Run("genr x = x + 1");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AssignmentReachingAChain)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AssignmentReachingNothing(benchmark::State& state) {
  Session session(1000, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  session.Run("genr z = z + 1");
  if (ErrorCode()) state.SkipWithError("the assignment failed");
  for (auto _ : state) session.Run("genr z = z + 1");
}
BENCHMARK(BM_AssignmentReachingNothing)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// One observation assigned (a sample of one observation): each formula of the chain recomputes
// only the observation that reads it.
void BM_OneObservationReachingAChain(benchmark::State& state) {
  Session session(1000, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
  session.Run("smpl 500 500");
  session.Run("genr x = x + 1");
  if (ErrorCode()) state.SkipWithError("the assignment failed");
  for (auto _ : state) session.Run("genr x = x + 1");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OneObservationReachingAChain)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
