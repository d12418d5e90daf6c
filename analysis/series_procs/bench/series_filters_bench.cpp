// The series filters on n observations: the Hodrick-Prescott filter (one application, and five
// with the criterion stop, which carries n x n matrices), the full-sample band-pass filter, and
// additive Holt-Winters smoothing with all three parameters estimated.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/series_procs/bandpass_filter.h"
#include "analysis/series_procs/exp_smoothing.h"
#include "analysis/series_procs/hp_filter.h"

namespace {

// The input is the same on every run: a level of 100 with a slight slope, a wave of period 4 and a
// slower one of about 17 observations.
std::vector<double> values(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = 100 + 0.05 * i + 3 * std::sin(i * 3.14159265 / 2) + std::sin(0.37 * i);
  return v;
}

void BM_HodrickPrescott(benchmark::State& state) {
  const std::vector<double> y = values(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh result in each iteration keeps its allocations inside the measured time.
    HpFilterResult r;
    benchmark::DoNotOptimize(hp_filter(y, 1600, 1, false, r));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HodrickPrescott)->Arg(100)->Arg(10000);

void BM_HodrickPrescottCriterion(benchmark::State& state) {
  const std::vector<double> y = values(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HpFilterResult r;
    benchmark::DoNotOptimize(hp_filter(y, 1600, 5, true, r));
  }
}
// Each pass multiplies dense n x n matrices, so the cost grows with the cube of n and the sizes
// stay small.
BENCHMARK(BM_HodrickPrescottCriterion)->Arg(100)->Arg(400);

void BM_BandPassAsymmetric(benchmark::State& state) {
  const std::vector<double> y = values(static_cast<int>(state.range(0)));
  BandPassSpec spec;
  spec.type = 2;
  spec.integrated = true;
  spec.lowPeriod = 6;
  spec.highPeriod = 32;
  for (auto _ : state) {
    BandPassResult r;
    // With false no n x n weight rows are requested.
    benchmark::DoNotOptimize(bandpass_filter(spec, y, false, r));
  }
}
BENCHMARK(BM_BandPassAsymmetric)->Arg(100)->Arg(1000);

void BM_HoltWintersAdditive(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> y = values(n);
  for (auto _ : state) {
    // The three negative parameters ask for estimation, and the cycle of 4 matches the period-4
    // wave. The run is built anew each time because the object keeps its search state.
    SmoothRun run(SmoothMethod::kHwAdditive, y, 0, n - 1, 4, -1, -1, -1);
    benchmark::DoNotOptimize(run.Run());
  }
}
BENCHMARK(BM_HoltWintersAdditive)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
