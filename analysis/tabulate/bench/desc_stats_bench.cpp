// Descriptive statistics of n values: every statistic (three passes and the median), the
// first-pass statistics alone, and the same with frequency and analytic weights.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/tabulate/desc_stats.h"
#include "core/matrix/vectors.h"

namespace {

// A fixed formula gives the same input on every run: a sine wave of amplitude 100 on a slow trend
// that reaches about 1000 at a million values.
std::vector<double> values(int n) {
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = std::sin(0.37 * i) * 100 + 0.001 * i;
  return v;
}

// Weighted runs pass wv both as frequency and as analytic weights, so each value counts with 2 * 2
// = 4.
void run(benchmark::State& state, uint32_t flags, bool weighted) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x = values(n), w(static_cast<size_t>(n), 2.0);
  const DblVector xv(x.data(), n), wv(w.data(), n);
  for (auto _ : state) {
    // A fresh object per iteration is needed: ComputeDescStats skips statistics already marked as
    // known, so a reused one would leave the passes almost nothing to time.
    DescStats st;
    ComputeDescStats(flags, st, xv, nullptr, weighted ? &wv : nullptr, nullptr, weighted ? &wv : nullptr, nullptr,
                     1, 0, false);
    benchmark::DoNotOptimize(st.kurt);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_DescAll(benchmark::State& state) { run(state, DS_ALL, false); }
void BM_DescAllButMedian(benchmark::State& state) { run(state, DS_ALL_BUT_MEDIAN, false); }
void BM_DescFirstPass(benchmark::State& state) { run(state, DS_SUM | DS_SUMSQ | DS_MIN | DS_MAX, false); }
void BM_DescAllButMedianWeighted(benchmark::State& state) { run(state, DS_ALL_BUT_MEDIAN, true); }

BENCHMARK(BM_DescAll)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_DescAllButMedian)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_DescFirstPass)->Arg(1000000);
BENCHMARK(BM_DescAllButMedianWeighted)->Arg(1000000);

}  // namespace
