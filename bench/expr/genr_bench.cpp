// Series generation of y = log(x)*2 + x(-1)/3 over 10^7 observations: the interpreter, serial and
// on 8 threads, against a plain loop over the same arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kObs = 10000000;
constexpr const char* kText = "series y = log(x)*2 + x(-1)/3";

// Built on the first call and then shared by both benchmarks, so they work on the same arrays. x
// runs from 1.00 to 10.99, which keeps the logarithm finite.
MemoryPage& Page() {
  static MemoryPage* page = [] {
    auto* p = new MemoryPage(kObs);
    std::vector<double> x(kObs);
    for (int t = 0; t < kObs; ++t) x[static_cast<size_t>(t)] = 1.0 + (t % 1000) * 0.01;
    p->AddSeries("X", std::move(x));
    p->AddSeries("Y", {});
    return p;
  }();
  return *page;
}

void PlainLoop(benchmark::State& state) {
  MemoryPage& page = Page();
  const double* x = page.Series("X").data();
  double* y = page.Series("Y").data();
  for (auto _ : state) {
    // The first observation has no x(-1), so it is NA and the loop starts at 1.
    y[0] = dNA;
    for (int t = 1; t < kObs; ++t) y[t] = std::log(x[t]) * 2 + x[t - 1] / 3;
    benchmark::DoNotOptimize(y);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObs);
}

void Genr(benchmark::State& state) {
  MemoryPage& page = Page();
  expr_set_thread_count(static_cast<int>(state.range(0)));
  // The command text without its "series" keyword is the assignment.
  const std::string assignment = std::string(kText).substr(7);
  for (auto _ : state) {
    // A new equation each time, so the timing covers handling the text as well as the evaluation.
    RPNequation eq(&page);
    rpn_genr(eq, assignment, nullptr);
    // The error is cleared so that it does not carry over into the next benchmark run.
    if (ErrorCode() != 0) {
      state.SkipWithError("evaluation failed");
      ClearError();
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kObs);
  // The thread count is shared state, so it is set back after the 1- and 8-thread runs.
  expr_set_thread_count(0);
}

}  // namespace

BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Genr)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
