#pragma once
// Kernels over column-major blocks (element (i, j) at A[i + j*lda]), packed lower symmetric
// storage (column j from its diagonal down, starting at j*k - j(j-1)/2) and tables of column
// pointers. Transposition is selected by 'T'/'t'; triangles by 'U'/'u' (upper), else lower.
// Nothing allocates or reports.
#include <cstdint>

inline long packed_index(int k, int i, int j) {  // (i, j), i >= j, of order k
  return static_cast<long>(j) * k - static_cast<long>(j) * (j - 1) / 2 + (i - j);
}
inline long packed_size(int k) { return static_cast<long>(k) * (k + 1) / 2; }

void dmcopy(char trans, int m, int n, const double* A, int lda, double* B, int ldb);
void dmadd(char transA, char transB, int m, int n, const double* A, int lda, const double* B, int ldb,
           double* C, int ldc);
void dmsub(char transA, char transB, int m, int n, const double* A, int lda, const double* B, int ldb,
           double* C, int ldc);
void dmaxpy(char trans, int m, int n, double alpha, const double* A, int lda, double* B, int ldb);
void dmscal(int m, int n, double alpha, double* A, int lda);
void dmset(int m, int n, double value, double* A, int lda);
void dmshift(int m, int n, double a, double* A, int lda);
void dmcolscalpow(int m, int n, double p, const double* w, int incw, double* B, int ldb);
void dmrowscalpow(int m, int n, double p, const double* w, int incw, double* B, int ldb);
void dmscalcopy(char trans, int m, int n, double alpha, const double* A, int lda, double* B, int ldb);
void dmmulpow(char trans, int m, int n, double p, const double* A, int lda, double* B, int ldb);
void dmrowscalpowx(int m, int n, double p, const double* w, const int* idx, double* B, int ldb);
void dmcolshift(int m, int n, double alpha, const double* x, int incx, double* B, int ldb);
void dmrowshift(int m, int n, double alpha, const double* x, int incx, double* B, int ldb);
void dspsymsum(int n, double* S, const double* A, int lda, double alpha, double beta);
void dspunpack_half(int k, const double* P, char uplo, double* A, int lda);
// Banded symmetric Toeplitz filter of the long-run covariance kernels (see block_kernels.cpp).
void vdbandsym(int n, double* y, int len, const double* x, int k, const double* h, double alpha, const int* pos,
               uint8_t twosided);
void dmfoldsum(int total, int n, double* y, int incy, const double* x, int incx, double alpha, double beta);
void dmsymsum(int n, double a, double* A, int lda);
double dmbilin(int m, int n, const double* A, int lda, const double* x, int incx, const double* w, int incw);
void dmtrcopy(char uplo, char diag, int m, int n, const double* A, int lda, double* B, int ldb);
void dmtrtransfer(char uploA, int m, int n, const double* A, int lda, char uploB, double* B, int ldb);
void dmsettri(char uplo, int m, int n, double value, double* A, int lda);

// Packed symmetric members.
void dspunpack(int k, const double* P, double* A, int lda);
void dsppack(char uplo, char diag, int k, const double* A, int lda, double* P);
double dspquad(int k, const double* P, const double* x, int incx);
void dspmm(char side, char trans, int m, int n, double alpha, const double* P, const double* B, int ldb,
           double beta, double* C, int ldc);
void dsprk(char transA, char transB, int k, int m, double alpha, const double* A, int lda, const double* B,
           int ldb, double beta, double* C);
void dspcrossprod(int k, int m, double alpha, const double* A, int lda, double beta, double* C, int ldp,
                  int s, const double* w, double* work);

// Tables of column pointers.
void dmcopy_rows(int m, int n, const double* const* X, const int* idx, double* B, int ldb, int first, int inc);
void dmcopy_to_rows(int m, int n, const double* A, int lda, double* const* Y, const int* idx, int first);
void dmcopy_to_rows_beta(char trans, int m, int n, const double* A, int lda, double beta, double* const* Y,
                         const int* idx, int first);
void dmsetx_ptrs(int m, int n, double value, double* const* Y, const int* idx, int first);
void dmscalx_ptrs(int m, int n, double alpha, double* const* Y, const int* idx, int first);
void vdcopy_ptrsx(int m, int n, const double* const* X, const int* xidx, double* const* Y, const int* yidx);
void vdaxpy_ptrsx(int m, int n, double alpha, const double* const* X, const int* xidx, double* const* Y,
                  const int* yidx);
void vicopy_ptrsx(int m, int n, const int* const* X, const int* xidx, int* const* Y, const int* yidx);
void vicopy_rows(int m, int n, const int* const* X, const int* idx, int* B, int ldb, int first);

// Packed lower triangular L of order n (LAPACK "L" packed layout) times x, or its transpose, in
// place; and the solve of L x = b or L' x = b in place. Plain loops: the BLAS forms allocate a
// work buffer per call, which costs far more than the arithmetic at the small orders used here.
void dsptrmv(bool transpose, int n, const double* L, double* x, int incx);
void dsptrsv(bool transpose, int n, const double* L, double* x, int incx);
