// Planning a matched import over shuffled identifiers and by-group statistics with totals.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/merge/by_group_statistics.h"
#include "data/merge/import_plan.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

// Builds a page whose series ID holds 0 to n - 1, each once, in an order fixed by the seed, so
// repeated runs measure the same data.
std::unique_ptr<workfile> IdPage(int n, unsigned seed) {
  auto page = std::make_unique<workfile>();
  page->InitializeUndated(n);
  auto ids = std::make_unique<series>(*page);
  ids->SetName("ID", false);
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  // Fisher-Yates shuffle: element i swaps with one of 0 to i. The shift drops the generator's low
  // bits, which repeat after short periods.
  for (int i = n - 1; i > 0; --i) {
    seed = seed * 1103515245u + 12345u;
    std::swap(order[static_cast<size_t>(i)], order[(seed >> 8) % static_cast<unsigned>(i + 1)]);
  }
  for (int i = 0; i < n; ++i) ids->SetValue(i, order[static_cast<size_t>(i)]);
  page->AddObject(std::move(ids));
  return page;
}

void BM_PlanMatchedImport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Different seeds give the same identifiers in different orders, so each destination row has
  // exactly one partner in the source.
  auto src = IdPage(n, 1), dst = IdPage(n, 2);
  series_list objects(src.get());
  for (auto _ : state) {
    // A fresh plan for each pass keeps results of the last one out of the measurement.
    ImportPlan plan;
    const bool ok = plan_import(plan, dst.get(), "", src.get(), "", kImportMatched, "id", "id", ImportFrequency{},
                                &objects);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlanMatchedImport)->Arg(10000)->Arg(100000);

void BM_ByGroupMedianWithTotals(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> values(static_cast<size_t>(n));
  std::vector<int> cells(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // 7919 and 1000 share no factor, so 1000 successive observations take 1000 different values.
    // The product fits an int up to i = 271181, which limits the sizes that can be added below.
    values[static_cast<size_t>(i)] = (i * 7919) % 1000;
    // Slot 20 of each row and the whole row 10 stay free for totals. Observation 25 goes to 5 + 21
    // * 1 = 26, and the highest cell used is 19 + 21 * 9 = 208 of 231.
    cells[static_cast<size_t>(i)] = (i % 20) + 21 * ((i / 20) % 10);  // 20 x 10 categories, totals apart
  }
  ByGroupInput in;
  // The input holds bare pointers, so both vectors must stay alive and keep their size during the
  // loop.
  in.values = values.data();
  in.cellOf = cells.data();
  in.count = n;
  in.sizes = {21, 11};
  in.flags = {kTotalCategoryFlag, kTotalCategoryFlag};
  ContractSpec spec;
  spec.method = kContractMedian;
  std::vector<double> out;
  for (auto _ : state) {
    FillByGroupStatistic(out, 0, in, spec);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ByGroupMedianWithTotals)->Arg(100000);

}  // namespace
