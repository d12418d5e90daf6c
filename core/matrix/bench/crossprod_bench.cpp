// Moment matrix and its inverse over a million rows: the library's group-matrix kernels against
// bare OpenBLAS calls (dsyrk + dpotrf + dpotri) on the same data, and thread scaling.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/matrix/blas.h"
#include "core/matrix/crossprod.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/threaded_range.h"

namespace {

constexpr int kRows = 1000000;

// One regressor set per column count: the columns live apart, as workfile series do.
struct Regressors {
  // Filled in the constructor and not resized afterwards, because ptrs holds the address of each
  // column's storage.
  std::vector<std::vector<double>> columns;
  std::vector<double*> ptrs;
  GroupMatrix g;
  DblMatrix dense;  // the same data as one column-major block
  explicit Regressors(int k) : columns(static_cast<size_t>(k)), dense(kRows, k) {
    for (int j = 0; j < k; ++j) {
      auto& c = columns[static_cast<size_t>(j)];
      c.resize(kRows);
      // Each column is a sine of its own frequency, so the columns are linearly independent and
      // the moment matrix can be inverted. The first is raised by 1: row 0 holds sin(0.001) + 1 in
      // column 0 and sin(0.002) in column 1.
      for (int i = 0; i < kRows; ++i) c[i] = std::sin(0.001 * (i + 1) * (j + 1)) + (j == 0 ? 1.0 : 0.0);
      ptrs.push_back(c.data());
      std::copy(c.begin(), c.end(), dense.data + static_cast<long>(j) * kRows);
    }
    g = GroupMatrix(ptrs.data(), kRows, k);
  }
};

// Builds the data for a column count on first request and hands out the same object afterwards, so
// generating it stays out of the timed loops and the benchmarks compare on identical numbers.
Regressors& regressors(int k) {
  static std::map<int, std::unique_ptr<Regressors>> cache;
  auto& r = cache[k];
  if (!r) r = std::make_unique<Regressors>(k);
  return *r;
}

// Sets both thread counts, the library's workers and OpenBLAS's own. The OpenBLAS setting is
// process-wide and stays until changed, so each benchmark calls this before its loop.
void use_threads(int t) {
  set_worker_threads(t);
  openblas_set_num_threads(t);
}

void BM_GroupCrossprod(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  use_threads(static_cast<int>(state.range(1)));
  Regressors& r = regressors(k);
  SymmMatrix out(k);
  for (auto _ : state) {
    groupmatrix_crossprod(out, r.g, nullptr, nullptr, nullptr, 1.0, 0, 1.0, 0.0, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data);
  }
  // One item is one row, whatever k is, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}

void BM_CrossProdInverse(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  use_threads(static_cast<int>(state.range(1)));
  Regressors& r = regressors(k);
  SymmMatrix out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        out.CrossProdInverse(r.g, nullptr, nullptr, nullptr, 1.0, 0, 0, false, nullptr, 0, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}

// dsyrk + dpotrf + dpotri on a block that is already dense.
void BM_BareBlasInverse(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  use_threads(static_cast<int>(state.range(1)));
  Regressors& r = regressors(k);
  std::vector<double> c(static_cast<size_t>(k) * k);
  for (auto _ : state) {
    // With beta 0 the lower triangle of c is computed afresh, which lets the next iteration start
    // from the inverse that dpotri left there. dpotri needs the Cholesky factor, hence the order
    // of the three calls.
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, kRows, 1.0, r.dense.data, kRows, 0.0, c.data(), k);
    LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'L', k, c.data(), k);
    LAPACKE_dpotri_work(LAPACK_COL_MAJOR, 'L', k, c.data(), k);
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}

// The same calls for separately stored columns, which must first be copied into one block.
void BM_BareBlasInverseWithCopy(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  use_threads(static_cast<int>(state.range(1)));
  Regressors& r = regressors(k);
  // Allocated once outside the loop, so the timing holds the copying but not the allocation; at k
  // = 50 the block takes 400 MB.
  std::vector<double> block(static_cast<size_t>(kRows) * k), c(static_cast<size_t>(k) * k);
  for (auto _ : state) {
    for (int j = 0; j < k; ++j) cblas_dcopy(kRows, r.ptrs[j], 1, block.data() + static_cast<long>(j) * kRows, 1);
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, kRows, 1.0, block.data(), kRows, 0.0, c.data(), k);
    LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'L', k, c.data(), k);
    LAPACKE_dpotri_work(LAPACK_COL_MAJOR, 'L', k, c.data(), k);
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}

// Eight combinations: range(0) is k and range(1) the thread count. Real time is measured because
// the CPU time of the main thread would leave out the work done on other threads.
void Args(benchmark::internal::Benchmark* b) {
  for (int k : {10, 50})
    for (int t : {1, 2, 4, 8}) b->Args({k, t});
  b->ArgNames({"k", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_GroupCrossprod)->Apply(Args);
BENCHMARK(BM_CrossProdInverse)->Apply(Args);
BENCHMARK(BM_BareBlasInverse)->Apply(Args);
BENCHMARK(BM_BareBlasInverseWithCopy)->Apply(Args);

}  // namespace
