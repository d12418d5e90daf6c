// Restructuring an undated page into a balanced dated panel (shuffled observations, two extra
// series), and stacking per-country series into a panel page.
#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <vector>

#include "core/base/date_pair.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_stack.h"
#include "data/workfile/workbook.h"

namespace {

// The YEAR series holds the date of 1 January as a day number, not the plain year.
double year_start(int y) {
  DatePair d;
  date_from_ymd(d, y, 1, 1, false);
  return d.day;
}

// Element i becomes observation i, and the page takes ownership of the series.
void add_series(workfile& page, const char* name, const std::vector<double>& values) {
  auto s = std::make_unique<series>(page);
  s->SetName(name, false);
  for (size_t i = 0; i < values.size(); ++i) s->SetValue(static_cast<int>(i), values[i]);
  page.AddObject(std::move(s));
}

void BM_RestructureDatedPanel(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const int years = 40;
  const int n = sections * years;
  std::vector<int> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  // A fixed seed gives the same shuffle in every run, so timings compare like with like.
  unsigned seed = 7;
  for (int i = n - 1; i > 0; --i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so they are shifted away before
    // the remainder is taken.
    std::swap(perm[i], perm[(seed >> 8) % static_cast<unsigned>(i + 1)]);
  }
  std::vector<double> country(n), year(n), x(n);
  for (int i = 0; i < n; ++i) {
    // Integer division and remainder give each country and year pair exactly once, which makes the
    // panel balanced: 85 becomes country 2 and year 1985.
    country[i] = perm[i] / years;
    year[i] = year_start(1980 + perm[i] % years);
    x[i] = perm[i];
  }
  for (auto _ : state) {
    // Restructuring changes the page, so each iteration needs a fresh one, built with the clock
    // stopped.
    state.PauseTiming();
    workfile page;
    page.InitializeUndated(n);
    add_series(page, "COUNTRY", country);
    add_series(page, "YEAR", year);
    add_series(page, "X", x);
    state.ResumeTiming();
    restructure_page_by_ids(page, "COUNTRY", "YEAR", nullptr);
    benchmark::DoNotOptimize(page.ObsCount());
  }
  // Clears the shared error state so that nothing left by this run reaches the next benchmark.
  ClearError();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RestructureDatedPanel)->Arg(100)->Arg(2500)->Unit(benchmark::kMillisecond);

void BM_StackCountries(benchmark::State& state) {
  const int countries = static_cast<int>(state.range(0));
  const int years = 40;
  for (auto _ : state) {
    state.PauseTiming();
    workbook book;
    auto owned = std::make_unique<workfile>(&book);
    // Taken before the move below, which empties the pointer but leaves the page object where it
    // is.
    workfile& page = *owned;
    page.InitializeDated(10, "1980", years);
    book.AddPage(std::move(owned));
    std::string ids;
    for (int c = 0; c < countries; ++c) {
      const std::string id = "C" + std::to_string(c);
      ids += id + " ";
      // Country 3 gets the series GDPC3 with the value 3 in every year; its id C3 fills the place
      // of "?" in the request.
      add_series(page, ("GDP" + id).c_str(), std::vector<double>(years, c));
    }
    StackRequest request;
    request.ids = vstring(ids);
    request.series = "GDP?";
    state.ResumeTiming();
    benchmark::DoNotOptimize(stack_page(page, request, book, nullptr));
  }
  ClearError();
  // Counts stacked observations, one per country and year, so the rates for different country
  // counts can be compared.
  state.SetItemsProcessed(state.iterations() * countries * years);
}
BENCHMARK(BM_StackCountries)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
