// Categorical expansion over large pages and the group record of a very wide group.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"
#include "data/workfile/workfile_io.h"
#include "lang/expr/expression_series_fill.h"

namespace {

// @EXPAND of a category with range(1) values over range(0) rows: the grouping of the rows and
// one computed dummy per value.
void BM_ExpandCategories(benchmark::State& state) {
  register_expression_series_filler();
  const int n = static_cast<int>(state.range(0));
  const int k = static_cast<int>(state.range(1));
  workfile page;
  page.InitializeUndated(n);
  auto g = std::make_unique<series>(page);
  for (int i = 0; i < n; ++i) g->SetValue(i, (i * 7919) % k);
  g->SetName("G", false);
  page.AddObject(std::move(g));
  for (auto _ : state) {
    series_list list(&page);
    ListParseOptions o;
    o.linkMode = 1;
    list.Parse("@EXPAND(G)", o);
    benchmark::DoNotOptimize(list.Count());
  }
  ClearError();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ExpandCategories)->Args({100000, 10})->Args({100000, 100})->Unit(benchmark::kMillisecond);

// Save and open of a page holding one group of range(0) members (type 161 beyond 32766).
void BM_WideGroupRoundTrip(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() / "tabrix-group-bench.wf1").string();
  workbook book;
  auto owned = std::make_unique<workfile>();
  workfile* page = owned.get();
  page->InitializeUndated(10);
  book.AddPage(std::move(owned));
  std::string text;
  for (int i = 0; i < 100; ++i) {
    auto s = std::make_unique<series>(*page);
    s->SetName(vstring("S" + std::to_string(i)), false);
    page->AddObject(std::move(s));
  }
  for (int i = 0; i < members; ++i) text += "S" + std::to_string(i % 100) + " ";
  auto group = std::make_unique<series_list>(page);
  ListParseOptions o;
  o.allowDuplicate = true;
  group->Parse(vstring(text), o);
  group->SetName("G", false);
  page->AddObject(std::move(group));
  for (auto _ : state) {
    save_workbook(book, vstring(path));
    std::unique_ptr<workbook> back = open_workbook(vstring(path));
    benchmark::DoNotOptimize(back.get());
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * members);
}
BENCHMARK(BM_WideGroupRoundTrip)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
