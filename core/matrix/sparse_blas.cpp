/*
 * Gathers, scatters, adds and multiplies between a packed vector x and the entries of y picked by
 * the zero-based offsets in idx.
 */
#include "core/matrix/blas.h"
#include "core/matrix/index_check.h"

void dgthr(int n, const double* y, double* x, const int* idx) {
  for (int i = 0; i < n; ++i) {
    MATRIX_CHECK_OFFSET(idx[i]);
    x[i] = y[idx[i]];
  }
}

void dsctr(int n, const double* x, const int* idx, double* y) {
  for (int i = 0; i < n; ++i) {
    MATRIX_CHECK_OFFSET(idx[i]);
    y[idx[i]] = x[i];
  }
}

void daxpyi(int n, double a, const double* x, const int* idx, double* y) {
  // A zero factor skips the loop, so NaN or infinity in x does not reach y.
  if (n <= 0 || a == 0.0) return;
  for (int i = 0; i < n; ++i) {
    MATRIX_CHECK_OFFSET(idx[i]);
    y[idx[i]] += a * x[i];
  }
}

double ddoti(int n, const double* x, const int* idx, const double* y) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    MATRIX_CHECK_OFFSET(idx[i]);
    s += x[i] * y[idx[i]];
  }
  return s;
}
