// Nonlinear least squares of y = c(1) + c(2)*x^c(3) by Gauss-Newton with analytic derivatives,
// and by BFGS, over growing samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/engine/nls_estimate.h"

namespace {

// Discards every result the estimator reports, so storing or formatting them adds nothing to the
// timed loop.
class NullEstimates : public EqEstimatesSink {
public:
  void Clear() override {}
  void SetCoefficients(const DblVector&, const vstring&) override {}
  void SetCovariance(const SymmMatrix&) override {}
  void SetSummaryStat(int, double) override {}
  void AddNote(const vstring&) override {}
};

void add_series(workfile& page, const char* name, int n, double (*f)(int)) {
  auto s = std::make_unique<series>(page);
  for (int i = 0; i < n; ++i) s->SetValue(i, f(i));
  s->SetName(name, false);
  page.AddObject(std::move(s));
}

void run(benchmark::State& state, const char* method) {
  const int n = static_cast<int>(state.range(0));
  workfile page;
  page.InitializeUndated(n);
  // x starts at 1 and rises by 0.01 a row, so it stays positive, as x^c(3) needs when the exponent
  // is not a whole number.
  add_series(page, "X", n, [](int i) { return 1 + 0.01 * i; });
  add_series(page, "Y", n, [](int i) {
    const double x = 1 + 0.01 * i;
    // The disturbance is a sine of the row number, not a random draw, so repeated runs fit the
    // same data, built from 2, 0.5 and 1.3.
    return 2 + 0.5 * std::pow(x, 1.3) + 0.1 * std::sin(7.0 * i);
  });
  NullEstimates sink;
  NlsRequest request;
  request.specification = vstring("y = c(1) + c(2)*x^c(3)");
  request.options.Fill({method}, kNlsOptions, "NLS");
  for (auto _ : state) {
    // Set afresh in each pass, so that every fit starts from the same point whatever the last call
    // left in the request.
    request.coefValues = {1, 1, 1};
    NlsResult result;
    benchmark::DoNotOptimize(EstimateNLS(page, request, sink, &result));
    // A pending error would carry over into the next pass; CoefficientCovariance, for one, returns
    // at once when it finds one.
    ClearError();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_NlsGaussNewton(benchmark::State& state) { run(state, "optmethod=opg"); }
void BM_NlsBFGS(benchmark::State& state) { run(state, "optmethod=bfgs"); }

BENCHMARK(BM_NlsGaussNewton)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlsBFGS)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
