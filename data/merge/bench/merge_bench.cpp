// Throughput of the merge and binning kernels on page-sized inputs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "data/merge/binning.h"
#include "data/workfile/match_merge/match_merge.h"

namespace {

// Repeatable values from 0 to 999.99 in steps of 0.01; the fixed seed makes every run work on the
// same data.
std::vector<double> Noise(int n) {
  std::vector<double> v(n);
  unsigned s = 12345;
  for (double& x : v) {
    s = s * 1103515245u + 12345u;
    x = (s >> 8) % 100000 / 100.0;
  }
  return v;
}

// Quarterly source into monthly runs: one matched step per quarter.
void BM_MergeQuarterToMonth(benchmark::State& state) {
  const int quarters = static_cast<int>(state.range(0));
  const int method = static_cast<int>(state.range(1));
  const std::vector<double> src = Noise(quarters);
  std::vector<uint8_t> flags(3 * quarters, 0), table(quarters, 3);
  // Marks the third month of each quarter, elements 2, 5, 8 and so on, in line with the table's 3
  // months per step.
  for (int q = 0; q < quarters; ++q) flags[3 * q + 2] = 1;
  MergePlan plan;
  // The plan points into flags and table, so neither may be resized or destroyed before the loop
  // ends.
  plan.destination = {nullptr, flags.data(), 3 * quarters};
  plan.source.positions = quarters;
  plan.matchTable = table.data();
  plan.stepCount = quarters;
  std::vector<double> dst(3 * quarters);
  ContractSpec spec;
  for (auto _ : state) {
    MergeNumericToNumeric(dst.data(), 3 * quarters, src.data(), plan, method, spec);
    benchmark::DoNotOptimize(dst.data());
  }
  // Throughput counts the months written, three for each source quarter.
  state.SetItemsProcessed(state.iterations() * 3 * quarters);
}
BENCHMARK(BM_MergeQuarterToMonth)
    ->ArgsProduct({{100000}, {kExpandRepeatAverage, kExpandLinearFirst, kExpandCubicLast, kExpandQuadraticAverage}});

void BM_QuantileBins(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> v = Noise(n);
  // The size table has one entry more than the 10 bins asked for.
  std::vector<int> index(n), codes(n), sizes(11);
  for (auto _ : state) {
    // Each pass starts again from the index 0 to n - 1, so an order left by the previous call
    // cannot change the work. The refill is part of the measured time.
    std::iota(index.begin(), index.end(), 0);
    int flags = 0;
    benchmark::DoNotOptimize(
        CategoriseByQuantile({codes.data(), nullptr}, n, v.data(), index.data(), sizes.data(), 10, nullptr, &flags, 1));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QuantileBins)->Arg(100000);

void BM_RangeBins(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> v = Noise(n);
  std::vector<int> index(n), codes(n), sizes(21);
  std::vector<double> edges(20);
  for (auto _ : state) {
    std::iota(index.begin(), index.end(), 0);
    // These go in by address and are set again for each pass, so nothing a call writes there, such
    // as a new bin count, reaches the next one.
    int flags = 0, bins = -20;
    double lo = 0, hi = 0;
    benchmark::DoNotOptimize(CategoriseByRange({codes.data(), nullptr}, n, v.data(), index.data(), sizes.data(),
                                               &bins, edges.data(), &lo, &hi, &flags, 1));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RangeBins)->Arg(100000);

}  // namespace
