// Applying sample texts and trimming samples for missing values on large pages.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

void BM_SetRangeText(benchmark::State& state) {
  workfile page;
  // Code 19 is "D7" in the table of freq_abbrev.
  page.InitializeDated(19, "1/1/1900", static_cast<int>(state.range(0)));
  sample s(&page);
  for (auto _ : state) {
    // The same sample object takes the text again in each pass, so its construction is not timed.
    s.Set("1/5/1900 @last-10  ", 0, false);
    benchmark::DoNotOptimize(s.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetRangeText)->Arg(100000)->Arg(1000000);

void BM_AdjustForList(benchmark::State& state) {
  workfile page;
  const int n = static_cast<int>(state.range(0));
  page.InitializeUndated(n);
  series_list list(&page);
  for (int m = 0; m < 5; ++m) {
    auto s = std::make_unique<series>(page);
    // Missing values fall at 0, 101, ... for m = 0 and at 72, 173, ... for m = 1, so the series
    // lose different observations.
    for (int i = 0; i < n; ++i) s->SetValue(i, (i * 7 + m) % 101 == 0 ? dNA : i);
    list.Add(s.get(), -m, vstring(), true, -1, false);
    // Ownership moves to the page here, so the list has to be given the pointer beforehand.
    page.AddObject(std::move(s));
  }
  for (auto _ : state) {
    // Built anew because the adjustment changes the sample; its construction is part of the
    // measured time.
    sample s(&page);
    s.AdjustForList(list, 1);
    benchmark::DoNotOptimize(s.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  list.Clear();
}
BENCHMARK(BM_AdjustForList)->Arg(100000)->Arg(1000000);

}  // namespace
