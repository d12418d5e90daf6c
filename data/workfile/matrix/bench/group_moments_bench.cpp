// X'X of a group of series over a large page: the accumulation on one thread and on eight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "core/matrix/threaded_range.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

void BM_MomentsFromGroup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  set_worker_threads(static_cast<int>(state.range(2)));
  workfile page;
  page.InitializeUndated(n);
  set_current_workfile(&page);
  series_list group(&page);
  std::string names;
  for (int j = 0; j < k; ++j) {
    auto s = std::make_unique<series>(page);
    // The phase j makes the series differ from one another, while every value stays finite within
    // [-1, 1].
    for (int i = 0; i < n; ++i) s->SetValue(i, std::sin(0.001 * i + j));
    s->SetName(vstring("X" + std::to_string(j)), false);
    page.AddObject(std::move(s));
    names += "X" + std::to_string(j) + " ";
  }
  ListParseOptions options;
  group.Parse(vstring(names), options);
  // Allocated before the timed loop, like the page and the group, so only the accumulation is
  // measured.
  TriangularMatrix moments(k);
  for (auto _ : state) {
    moments.MomentsFromGroup(group, *page.CurrentSample());
    benchmark::DoNotOptimize(moments.At(k - 1, 0));
  }
  // An item is one observation of one series: 1000000 rows and 10 series count as 10000000 per
  // iteration, whatever the number of threads.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * k);
  // page is a local, so the current workfile must be cleared before page is destroyed on return.
  set_current_workfile(nullptr);
  ClearError();
}
// Observations, series, threads.
BENCHMARK(BM_MomentsFromGroup)->Args({1000000, 10, 1})->Args({1000000, 10, 8})->Unit(benchmark::kMillisecond);

}  // namespace
