// Speed of the uniform generators and of the distribution functions on the estimators' paths.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/base/random_generators.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/special_kernels.h"

namespace {

// Calls f on arguments stepping from `from` past `to`, then from `from` again.
template <class F>
void sweep(benchmark::State& state, F f, double from, double to, double step) {
  // x lives outside the loop so that f sees a changing argument; the step and the wrap test are
  // part of the measured time.
  double x = from;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(x));
    x = x > to ? from : x + step;
  }
}

void BM_Uniform(benchmark::State& state) {
  // Creation and seeding come before the loop and are not timed; the fixed seed gives every run
  // the same starting point.
  std::unique_ptr<RndGen> g(rndgen_create(static_cast<int>(state.range(0))));
  g->Seed(12345);
  for (auto _ : state) benchmark::DoNotOptimize(g->Uniform());
  // Whatever is neither of the first two kinds is labelled LE, so a further Arg needs its own
  // label here.
  state.SetLabel(state.range(0) == kRndKnuth02 ? "KN" : state.range(0) == kRndMTwister02 ? "MT" : "LE");
}
BENCHMARK(BM_Uniform)->Arg(kRndKnuth02)->Arg(kRndMTwister02)->Arg(kRndLecuyer);

void BM_Normal(benchmark::State& state) {
  // One generator, seeded once, serves all iterations, so reseeding adds nothing to the time.
  RndGenKnuth02 g;
  g.Seed(1);
  for (auto _ : state) benchmark::DoNotOptimize(rndgen_normal(g));
}
BENCHMARK(BM_Normal);

void BM_NormCdf(benchmark::State& state) {
  sweep(state, [](double x) { return norm_cdf(x, 1); }, -3.0, 3.0, 0.001);
}
BENCHMARK(BM_NormCdf);

void BM_TPValue(benchmark::State& state) {
  sweep(state, [](double t) { return tdist_pvalue2(t, 40.0); }, 0.5, 4.0, 0.001);
}
BENCHMARK(BM_TPValue);

void BM_ChisqPValue(benchmark::State& state) {
  sweep(state, [](double x) { return chisq_pvalue(x, 12.0); }, 1.0, 40.0, 0.01);
}
BENCHMARK(BM_ChisqPValue);

void BM_FPValue(benchmark::State& state) {
  // Only x moves; the other two arguments stay fixed, so the timing holds for this one pair.
  sweep(state, [](double x) { return fdist_pvalue(x, 4.0, 120.0); }, 0.2, 6.0, 0.001);
}
BENCHMARK(BM_FPValue);

void BM_LogGamma(benchmark::State& state) {
  sweep(state, [](double x) { return lgamma_rational(x); }, 0.1, 100.0, 0.01);
}
BENCHMARK(BM_LogGamma);

}  // namespace
