#pragma once
// BLAS and LAPACK as the library uses them: OpenBLAS through its C interfaces, LAPACK through
// LAPACKE's _work functions (no hidden NaN checks, no allocations), and the sparse level-1
// routines that neither OpenBLAS nor the reference BLAS provide (sparse_blas.cpp).
#include <cblas.h>
#include <lapacke.h>

#include <cstddef>

// Runs the BLAS of a small problem on the calling thread: OpenBLAS would otherwise open a parallel
// region per call, whose start-up dwarfs the arithmetic and which spins badly on a busy machine.
inline constexpr int kSerialBlasOrder = 32;
class SerialBlasScope {
public:
  explicit SerialBlasScope(bool small);
  ~SerialBlasScope();
  SerialBlasScope(const SerialBlasScope&) = delete;
  SerialBlasScope& operator=(const SerialBlasScope&) = delete;

private:
  int saved_ = 0;
};

// Sparse level-1 kernels with 0-based index vectors.
// Gather: x[i] = y[idx[i]].
void dgthr(int n, const double* y, double* x, const int* idx);
// Scatter: y[idx[i]] = x[i].
void dsctr(int n, const double* x, const int* idx, double* y);
// Indexed axpy: y[idx[i]] += a * x[i].
void daxpyi(int n, double a, const double* x, const int* idx, double* y);
// Indexed dot: sum x[i] * y[idx[i]].
double ddoti(int n, const double* x, const int* idx, const double* y);

// LAPACK routines without a LAPACKE wrapper, by their Fortran symbols.
extern "C" double dlansp_(const char* norm, const char* uplo, const int* n, const double* ap, double* work,
                          size_t normLen, size_t uploLen);
inline double lapack_dlansp(char norm, char uplo, int n, const double* ap, double* work) {
  return dlansp_(&norm, &uplo, &n, ap, work, 1, 1);
}
extern "C" double dlansb_(const char* norm, const char* uplo, const int* n, const int* k, const double* ab,
                          const int* ldab, double* work, size_t normLen, size_t uploLen);
inline double lapack_dlansb(char norm, char uplo, int n, int k, const double* ab, int ldab, double* work) {
  return dlansb_(&norm, &uplo, &n, &k, ab, &ldab, work, 1, 1);
}
