// Compiling an expression with one whole-series function over 10^6 observations (the record is
// computed while compiling): whole-sample, running, by-group, rank and transformation families.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kObs = 1000000;

// Built once and shared by the benchmarks. Every 101st x is NA and g cycles through 97 groups; as
// 101 and 97 have no common factor, the NAs move through the groups (rows 0, 101 and 202 fall in
// groups 0, 4 and 8).
MemoryPage& Page() {
  static MemoryPage* page = [] {
    auto* p = new MemoryPage(kObs);
    std::vector<double> x(kObs);
    std::vector<double> g(kObs);
    for (int t = 0; t < kObs; ++t) {
      x[static_cast<size_t>(t)] = t % 101 == 0 ? dNA : std::sin(t * 0.37) * 10;
      g[static_cast<size_t>(t)] = t % 97;
    }
    p->AddSeries("X", std::move(x));
    p->AddSeries("G", std::move(g));
    return p;
  }();
  return *page;
}

// The error state outlives a pass, so it is cleared before each compile. The equation is new each
// time, and reading its specialRecords afterwards keeps the computed record from being optimised
// away.
void Compile(benchmark::State& state, const char* text) {
  MemoryPage& page = Page();
  for (auto _ : state) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    if (ErrorCode() != 0) state.SkipWithError("compile failed");
    benchmark::DoNotOptimize(eq.specialRecords.data());
  }
}

// The loop and the page are the same for all of these, so differences in time come from the
// function in the text.
void Mean(benchmark::State& state) { Compile(state, "@mean(x)"); }
void Quantile(benchmark::State& state) { Compile(state, "@quantile(x, 0.3)"); }
void CumSum(benchmark::State& state) { Compile(state, "@cumsum(x)"); }
void CumMedian(benchmark::State& state) { Compile(state, "@cummedian(x)"); }
void MeansBy(benchmark::State& state) { Compile(state, "@meansby(x, g)"); }
void Ranks(benchmark::State& state) { Compile(state, "@ranks(x)"); }
void Detrend(benchmark::State& state) { Compile(state, "@detrend(x)"); }

}  // namespace

BENCHMARK(Mean)->Unit(benchmark::kMillisecond);
BENCHMARK(Quantile)->Unit(benchmark::kMillisecond);
BENCHMARK(CumSum)->Unit(benchmark::kMillisecond);
BENCHMARK(CumMedian)->Unit(benchmark::kMillisecond);
BENCHMARK(MeansBy)->Unit(benchmark::kMillisecond);
BENCHMARK(Ranks)->Unit(benchmark::kMillisecond);
BENCHMARK(Detrend)->Unit(benchmark::kMillisecond);
