// Index sorts, selection against a full sort, and the grouped string sort against hashing.
#include <benchmark/benchmark.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/base/grouping.h"
#include "core/matrix/sorting.h"

namespace {

// The fixed seed gives the same values for the same n, so the sort, median and quantile benchmarks
// can be compared at equal sizes.
std::vector<double> random_values(int n) {
  std::mt19937 rng(42);
  std::normal_distribution<double> d;
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = d(rng);
  return v;
}

void BM_IndexSort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> keys = random_values(n);
  std::vector<int> idx(static_cast<size_t>(n));
  for (auto _ : state) {
    // Sorting leaves idx in order, so without this reset later passes would time input that is
    // already sorted. The refill is part of the measured time.
    std::iota(idx.begin(), idx.end(), 0);
    sort_index_by_value(n, idx.data(), keys.data(), 0);
    benchmark::DoNotOptimize(idx.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IndexSort)->Arg(1000)->Arg(100000)->Arg(1000000);

void BM_MedianBySelection(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> keys = random_values(n);
  std::vector<int> idx(static_cast<size_t>(n));
  for (auto _ : state) {
    // Starts from the same unsorted index as BM_IndexSort, which makes that benchmark the
    // full-sort reference for this one.
    std::iota(idx.begin(), idx.end(), 0);
    benchmark::DoNotOptimize(index_median(n, idx.data(), keys.data(), nullptr, false));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MedianBySelection)->Arg(1000)->Arg(100000)->Arg(1000000);

void BM_NineQuantiles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> keys = random_values(n);
  const double ps[9] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
  std::vector<int> idx(static_cast<size_t>(n));
  double out[9];
  for (auto _ : state) {
    std::iota(idx.begin(), idx.end(), 0);
    // One call delivers all nine results into out, in place of nine separate selections.
    quantile_select_many(9, out, 1, n, idx.data(), keys.data(), ps, 5, nullptr, false);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NineQuantiles)->Arg(100000)->Arg(1000000);

// Seeded, so both grouping benchmarks see identical texts. With 500 categories the longest is six
// characters, such as "cat499", well within the 12 given to a slot.
StrnVector category_texts(int n, int categories) {
  StrnVector v(n, 12);
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) {
    const std::string t = "cat" + std::to_string(rng() % static_cast<unsigned>(categories));
    StrnRef::AssignText(v.Slot(i), 12, t.c_str());
  }
  return v;
}

void BM_GroupStringsByHash(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const StrnVector texts = category_texts(n, 500);
  std::vector<int> codes(static_cast<size_t>(n));
  std::vector<uint8_t> markers(static_cast<size_t>(n));
  for (auto _ : state) {
    // The markers are written by the call, so each pass has to start from zeros.
    std::fill(markers.begin(), markers.end(), 0);
    benchmark::DoNotOptimize(group_index_by_string(n, codes.data(), markers.data(), texts, nullptr, 0, 100000,
                                                   nullptr, 0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GroupStringsByHash)->Arg(100000);

void BM_GroupStringsBySort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const StrnVector texts = category_texts(n, 500);
  std::vector<int> idx(static_cast<size_t>(n));
  std::vector<uint8_t> markers(static_cast<size_t>(n));
  for (auto _ : state) {
    // Both the index and the markers are changed by a pass; leaving either as it was would hand
    // the next pass different input.
    std::iota(idx.begin(), idx.end(), 0);
    std::fill(markers.begin(), markers.end(), 0);
    benchmark::DoNotOptimize(group_sort_runs_na_strn(n, idx.data(), markers.data(), texts, 0, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GroupStringsBySort)->Arg(100000);

}  // namespace
