// Link refreshes by matched merge: a source page of many observations keyed by an identifier
// series, contracted onto a destination page of one observation per identifier. The source
// values change before every refresh, so each refresh computes; the identifier orders come from
// the match index cache (warm) or are sorted again (cold).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/errors/error_state.h"
#include "data/workfile/series/link_index_cache.h"
#include "data/workfile/series/link_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/workbook.h"

namespace {

struct Pages {
  explicit Pages(int sourceRows, int groups) {
    auto src = std::make_unique<workfile>(&book);
    src->InitializeUndated(sourceRows);
    src->SetName(vstring("src"));
    auto dst = std::make_unique<workfile>(&book);
    dst->InitializeUndated(groups);
    dst->SetName(vstring("dst"));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, groups - 1);
    auto id = std::make_unique<series>(*src);
    auto v = std::make_unique<series>(*src);
    for (int i = 0; i < sourceRows; ++i) {
      id->SetValue(i, pick(rng));
      v->SetValue(i, i * 0.5);
    }
    id->SetName(vstring("ID"), false);
    v->SetName(vstring("V"), false);
    values = v.get();
    src->AddObject(std::move(id));
    src->AddObject(std::move(v));
    auto did = std::make_unique<series>(*dst);
    for (int i = 0; i < groups; ++i) did->SetValue(i, i);
    did->SetName(vstring("ID"), false);
    dst->AddObject(std::move(did));
    auto l = std::make_unique<seriesLink>(*dst);
    l->SetName(vstring("L"), false);
    link = l.get();
    dst->AddObject(std::move(l));
    book.AddPage(std::move(src));
    book.AddPage(std::move(dst));
    CommandOptions mean;
    mean.Fill({"c=mean"}, kLinkSpecOptions, "LINKTO");
    link->ParseSpec(vstring("src::v id id"), mean);
  }
  workbook book;
  series* values = nullptr;
  seriesLink* link = nullptr;
};

void RefreshMatchedMerge(benchmark::State& state, bool warm) {
  Pages pages(static_cast<int>(state.range(0)), 1000);
  double bump = 0;
  for (auto _ : state) {
    pages.values->SetValue(0, ++bump);
    if (!warm) link_index_cache().Clear();
    pages.link->Acquire();
    benchmark::DoNotOptimize(pages.link->CachedValues());
    pages.link->ReleaseLink();
  }
  ClearError();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LinkMatchWarmCache(benchmark::State& state) { RefreshMatchedMerge(state, true); }
void BM_LinkMatchColdCache(benchmark::State& state) { RefreshMatchedMerge(state, false); }

BENCHMARK(BM_LinkMatchWarmCache)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkMatchColdCache)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
