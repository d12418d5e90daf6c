// Least squares from a workfile page end to end (sample, NA exclusion, cross products,
// statistics, residual series, coefficient vector and the output table) against a bare
// normal-equations solve with OpenBLAS on the same data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation.h"

namespace {

constexpr int kRows = 2000000;
// Slope j + 1 belongs to series X(j+1), see the loop that builds y.
constexpr int kSlopes = 9;  // with the constant, 10 regressors

struct Data {
  workfile page;
  std::vector<double> y;
  std::vector<std::vector<double>> x;
  std::string spec = "y c";
  // Fills the page and keeps the same numbers in y and x, so that both benchmarks fit identical
  // data.
  Data() {
    page.InitializeUndated(kRows);
    y.assign(kRows, 0.0);
    x.assign(kSlopes, std::vector<double>(kRows));
    for (int j = 0; j < kSlopes; ++j)
      for (int i = 0; i < kRows; ++i) x[static_cast<size_t>(j)][static_cast<size_t>(i)] = std::sin(0.37 * i * (j + 1) + j);
    for (int i = 0; i < kRows; ++i) {
      double v = 1.0 + std::cos(1.3 * i);
      for (int j = 0; j < kSlopes; ++j) v += (j + 1) * x[static_cast<size_t>(j)][static_cast<size_t>(i)];
      // One row in 1000 is missing, so 2000 of the 2000000 rows drop out and 1998000 remain.
      y[static_cast<size_t>(i)] = i % 1000 == 7 ? dNA : v;  // a few missing values to exclude
    }
    Add("Y", y);
    for (int j = 0; j < kSlopes; ++j) {
      const std::string name = "X" + std::to_string(j + 1);
      Add(name.c_str(), x[static_cast<size_t>(j)]);
      spec += " " + name;
    }
  }
  void Add(const char* name, const std::vector<double>& values) {
    auto s = std::make_unique<series>(page);
    // Copies kRows values straight into the series' storage, so the page must have its length
    // before this.
    std::copy(values.begin(), values.end(), s->MutableValues());
    s->SetName(name, false);
    page.AddObject(std::move(s));
  }
};

Data& data() {
  // Built on first use and shared by both benchmarks. They call data() before their timing loops,
  // which keeps the construction out of the measured time.
  static Data d;
  return d;
}

void BM_EquationLsFromPage(benchmark::State& state) {
  Data& d = data();
  for (auto _ : state) {
    Equation eq;
    benchmark::DoNotOptimize(eq.EstimateLS(d.page, {}, d.spec, ""));
    std::unique_ptr<nobject> table = eq.MakeOutputTable();
    benchmark::DoNotOptimize(table.get());
    // Checked after the table is made, so it covers errors from the estimation and from the
    // output.
    if (ErrorCode()) state.SkipWithError("estimation failed");
    ClearError();
  }
  // Counts the rows read, including those excluded as missing, so the rates of both benchmarks
  // compare.
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same fit by hand: gather the complete rows into a dense block, X'X by DSYRK, X'y by DGEMV,
// Cholesky and solve.
void BM_BareNormalEquations(benchmark::State& state) {
  Data& d = data();
  const int k = kSlopes + 1;
  for (auto _ : state) {
    std::vector<double> xm, yv;
    // Room for all rows, so the assign below, which needs n <= kRows, does not allocate again.
    xm.reserve(static_cast<size_t>(kRows) * k);
    std::vector<int> rows;
    for (int i = 0; i < kRows; ++i)
      if (!std::isnan(d.y[static_cast<size_t>(i)])) rows.push_back(i);
    const int n = static_cast<int>(rows.size());
    // Column 0 keeps these ones as the constant; the slopes overwrite columns 1 to kSlopes.
    xm.assign(static_cast<size_t>(n) * k, 1.0);
    yv.resize(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) yv[static_cast<size_t>(r)] = d.y[static_cast<size_t>(rows[static_cast<size_t>(r)])];
    for (int j = 0; j < kSlopes; ++j)
      for (int r = 0; r < n; ++r)
        xm[static_cast<size_t>(j + 1) * n + r] = d.x[static_cast<size_t>(j)][static_cast<size_t>(rows[static_cast<size_t>(r)])];
    std::vector<double> xtx(static_cast<size_t>(k) * k, 0.0), xty(static_cast<size_t>(k), 0.0);
    // Fills just the lower triangle of X'X, which is the part that the factorisation and the solve
    // are told to read.
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, n, 1.0, xm.data(), n, 0.0, xtx.data(), k);
    cblas_dgemv(CblasColMajor, CblasTrans, n, k, 1.0, xm.data(), n, yv.data(), 1, 0.0, xty.data(), 1);
    LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'L', k, xtx.data(), k);
    // Solves in place: xty holds X'y before the call and the coefficients after it.
    LAPACKE_dpotrs_work(LAPACK_COL_MAJOR, 'L', k, 1, xtx.data(), k, xty.data(), k);
    benchmark::DoNotOptimize(xty.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Wall-clock time, because CPU time of the calling thread would miss work done on other threads.
BENCHMARK(BM_EquationLsFromPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareNormalEquations)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
