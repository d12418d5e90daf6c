// Per-observation calendar work: period index of a date and date of a period index, by unit,
// and formatting and parsing of dates.
#include <benchmark/benchmark.h>

#include "libs/common/calendar/date_parse.h"
#include "libs/common/calendar/date_text.h"
#include "libs/common/calendar/freq_grid.h"

namespace cal = tabrix::cal;

namespace {

// Builds the grid outside the timed loops, with a step of 1 and the same origin throughout, so
// that results differ by unit and day-time range alone.
cal::FreqGrid grid(int unit, const cal::DayTimeRange* range = nullptr) {
  cal::FreqGrid g;
  cal::grid_set(g, unit, 1, range, cal::kDefaultDatedOrigin, 2, false);
  return g;
}

void BM_PeriodOfDate(benchmark::State& state) {
  const cal::FreqGrid g = grid(static_cast<int>(state.range(0)));
  int day = cal::kDay20010101;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cal::freq_period_of(g, cal::CalDate{day, 0}, false, nullptr));
    // Cycles through 20001 consecutive days, so the timing covers many years and month lengths
    // rather than one repeated date.
    day = day >= cal::kDay20010101 + 20000 ? cal::kDay20010101 : day + 1;
  }
}
BENCHMARK(BM_PeriodOfDate)->Arg(cal::FreqAnnual)->Arg(cal::FreqQuarterly)->Arg(cal::FreqMonthly)
    ->Arg(cal::FreqWeekly)->Arg(cal::FreqDaily5)->Arg(cal::FreqDaily7)->Arg(cal::FreqHourly);

void BM_DateOfPeriod(benchmark::State& state) {
  const cal::FreqGrid g = grid(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cal::freq_date_of(g, i, false));
    // Runs from 0 up to 5000 and then restarts at -5000, so periods before the origin are timed
    // too.
    i = i >= 5000 ? -5000 : i + 1;
  }
}
BENCHMARK(BM_DateOfPeriod)->Arg(cal::FreqAnnual)->Arg(cal::FreqQuarterly)->Arg(cal::FreqMonthly)
    ->Arg(cal::FreqWeekly)->Arg(cal::FreqDaily5)->Arg(cal::FreqDaily7)->Arg(cal::FreqHourly);

void BM_FilteredHourlyPeriodOf(benchmark::State& state) {
  // The end is the last millisecond before 18:00, 64799999.
  const cal::DayTimeRange r{1, 5, 9 * 3600000, 18 * 3600000 - 1};
  const cal::FreqGrid g = grid(cal::FreqHourly, &r);
  int64_t t = 0;
  for (auto _ : state) {
    // t counts hours: t = 31 gives the second day at 07:00.
    cal::CalDate d{cal::kDay20010101 + static_cast<int>(t / 24), static_cast<int>(t % 24) * 3600000};
    benchmark::DoNotOptimize(cal::freq_period_of(g, d, false, nullptr));
    // A step of 7 shares no factor with 24, so every hour of the day comes up, inside and outside
    // the range.
    t = t >= 200000 ? 0 : t + 7;
  }
}
BENCHMARK(BM_FilteredHourlyPeriodOf);

void BM_FormatDate(benchmark::State& state) {
  char buf[64];
  int day = cal::kDay20010101;
  for (auto _ : state) {
    // The time 45296789 ms is 12:34:56.789, so each field of the pattern has a distinct value.
    benchmark::DoNotOptimize(cal::format_date(day, 45296789, "YYYY-MM-DD HH:MI:SS.SSS", buf, sizeof buf, nullptr,
                                              nullptr, false));
    day = day >= cal::kDay20010101 + 20000 ? cal::kDay20010101 : day + 1;
  }
}
BENCHMARK(BM_FormatDate);

void BM_ParseDate(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh result for each pass keeps one parse from seeing what the last one left.
    cal::FreeDateResult r;
    benchmark::DoNotOptimize(cal::parse_free_date(r, "2024-03-05 14:30", -1, false, true, nullptr, 0x4000012, 30));
  }
}
BENCHMARK(BM_ParseDate);

}  // namespace
