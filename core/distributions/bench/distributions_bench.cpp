// Speed of the uniform generators and of the distribution functions on the estimators' paths.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/base/random_generators.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/special_kernels.h"

namespace {

void BM_Uniform(benchmark::State& state) {
  std::unique_ptr<RndGen> g(rndgen_create(static_cast<int>(state.range(0))));
  g->Seed(12345);
  for (auto _ : state) benchmark::DoNotOptimize(g->Uniform());
  state.SetLabel(state.range(0) == kRndKnuth02 ? "KN" : state.range(0) == kRndMTwister02 ? "MT" : "LE");
}
BENCHMARK(BM_Uniform)->Arg(kRndKnuth02)->Arg(kRndMTwister02)->Arg(kRndLecuyer);

void BM_Normal(benchmark::State& state) {
  RndGenKnuth02 g;
  g.Seed(1);
  for (auto _ : state) benchmark::DoNotOptimize(rndgen_normal(g));
}
BENCHMARK(BM_Normal);

void BM_NormCdf(benchmark::State& state) {
  double x = -3.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(norm_cdf(x, 1));
    x = x > 3.0 ? -3.0 : x + 0.001;
  }
}
BENCHMARK(BM_NormCdf);

void BM_TPValue(benchmark::State& state) {
  double t = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tdist_pvalue2(t, 40.0));
    t = t > 4.0 ? 0.5 : t + 0.001;
  }
}
BENCHMARK(BM_TPValue);

void BM_ChisqPValue(benchmark::State& state) {
  double x = 1.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(chisq_pvalue(x, 12.0));
    x = x > 40.0 ? 1.0 : x + 0.01;
  }
}
BENCHMARK(BM_ChisqPValue);

void BM_FPValue(benchmark::State& state) {
  double x = 0.2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fdist_pvalue(x, 4.0, 120.0));
    x = x > 6.0 ? 0.2 : x + 0.001;
  }
}
BENCHMARK(BM_FPValue);

void BM_LogGamma(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lgamma_rational(x));
    x = x > 100.0 ? 0.1 : x + 0.01;
  }
}
BENCHMARK(BM_LogGamma);

}  // namespace
