// The number engine against the C library's conversions on the same values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/matrix/number_format.h"

namespace {

// The fixed seed gives every benchmark the same 4096 positive numbers. With sigma 3 they spread
// over several orders of magnitude, about 0.0025 to 400 within two sigma.
std::vector<double> values() {
  std::mt19937 rng(1);
  std::lognormal_distribution<double> d(0.0, 3.0);
  std::vector<double> v(4096);
  for (double& x : v) x = d(rng);
  return v;
}

void BM_NumFormatFixed2(benchmark::State& state) {
  const std::vector<double> v = values();
  NumFormatSpec spec;
  // Parsed once before the loop, so only the formatting is timed.
  numfmt_parse_type("ft.2", &spec, 0);
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    // The length is a power of two, so the mask wraps the index without a division: i = 4096 reads
    // v[0] again.
    benchmark::DoNotOptimize(num_format(v[i++ & 4095], &spec, buf, sizeof buf, nullptr, nullptr));
  }
}
BENCHMARK(BM_NumFormatFixed2);

void BM_NumFormatGeneral(benchmark::State& state) {
  const std::vector<double> v = values();
  NumFormatSpec spec;
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(num_format(v[i++ & 4095], &spec, buf, sizeof buf, nullptr, nullptr));
  }
}
BENCHMARK(BM_NumFormatGeneral);

void BM_SnprintfGeneral(benchmark::State& state) {
  const std::vector<double> v = values();
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15g", v[i++ & 4095]));
  }
}
BENCHMARK(BM_SnprintfGeneral);

void BM_NumScan(benchmark::State& state) {
  // The fourth text has thousands separators. BM_Strtod lists the same number without them, since
  // strtod would stop at the first comma and return 1.
  const char* texts[] = {"1234.5", "-0.000123", "6.02e23", "1,234,567.89", "42"};
  NumFormatSpec spec;
  spec.flags = 0x8000;
  double v = 0;
  int failed = 0;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(num_scan(&spec, texts[i++ % 5], -1, nullptr, &v, &failed));
  }
}
BENCHMARK(BM_NumScan);

void BM_Strtod(benchmark::State& state) {
  const char* texts[] = {"1234.5", "-0.000123", "6.02e23", "1234567.89", "42"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(texts[i++ % 5], nullptr));
}
BENCHMARK(BM_Strtod);

}  // namespace
