// Linear least squares on n rows and k regressors: one cross-product pass and the solution.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "estimation/engine/linear_least_squares.h"

namespace {

// Column 0 of m is the dependent variable and columns 1 to k the regressors, the first of them
// constant. y is the sum of j times regressor j plus a cosine disturbance, so the data are the
// same in every run.
void BM_EstimateLinearLS(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int k = static_cast<int>(state.range(1));
  DblMatrix m(n, k + 1);
  for (int i = 0; i < n; ++i) {
    double y = 0;
    for (int j = 1; j <= k; ++j) {
      m(i, j) = j == 1 ? 1.0 : std::sin(0.37 * i * j + j);
      y += m(i, j) * j;
    }
    m(i, 0) = y + std::cos(1.3 * i);
  }
  LinearLsData data;
  data.columns = GroupMatrix(m);
  data.interceptPosition = 0;
  for (auto _ : state) {
    LinearLsResult r;
    benchmark::DoNotOptimize(EstimateLinearLS(data, r));
    // Keeps an error of one iteration from reaching the next.
    ClearError();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EstimateLinearLS)->Args({1000, 5})->Args({100000, 5})->Args({100000, 20});

}  // namespace
