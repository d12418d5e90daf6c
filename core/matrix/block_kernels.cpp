/*
 * Copies, adds, scales and multiplies dense column-major blocks, symmetric matrices in lower
 * packed form and sets of separately stored columns, mostly by splitting the work into vector
 * calls. Element (i, j) of a block lies at i + j * ld; a transposed operand is walked by starting
 * at element j and stepping by its leading dimension. Several kernels treat a block whose leading
 * dimension equals its row count as one long vector. The functions keep no state: the caller
 * supplies the buffers and must pass sizes and indices that fit them.
 */
#include "core/matrix/block_kernels.h"

#include <algorithm>
#include <cmath>

#include "core/matrix/blas.h"
#include "core/matrix/vector_kernels.h"

namespace {
// Only T and t ask for a transpose; another letter, C included, means none.
inline bool is_trans(char c) { return c == 'T' || c == 't'; }
// Also used for the diag arguments, where U stands for a unit diagonal.
inline bool is_upper(char c) { return c == 'U' || c == 'u'; }
inline long at(int i, int j, int ld) { return i + static_cast<long>(j) * ld; }

double power_factor(double b, double p) {
  if (p == 1.0) return b;
  if (p == 2.0) return b * b;
  if (p == -1.0) return 1.0 / b;
  if (p == -2.0) return 1.0 / (b * b);
  if (p == 0.5) return std::sqrt(b);
  if (p == -0.5) return 1.0 / std::sqrt(b);
  return std::pow(b, p);
}

template <class Kernel>
void binary_block(Kernel kernel, char transA, char transB, int m, int n, const double* A, int lda,
                  const double* B, int ldb, double* C, int ldc) {
  if (n <= 0 || m <= 0) return;
  const bool ta = is_trans(transA), tb = is_trans(transB);
  // Without gaps between columns in any of the three blocks, the work is one vector of m * n
  // elements, a count that must fit an int. A transposed operand rules this out, because its
  // elements are read in another order than those of C.
  if (!ta && !tb && m == lda && m == ldb && m == ldc) {
    kernel(m * n, A, 1, B, 1, C, 1);
    return;
  }
  for (int j = 0; j < n; ++j) {
    const double* a = ta ? A + j : A + at(0, j, lda);
    const double* b = tb ? B + j : B + at(0, j, ldb);
    kernel(m, a, ta ? lda : 1, b, tb ? ldb : 1, C + at(0, j, ldc), 1);
  }
}
}  // namespace

// m and n are the dimensions of B. With a transpose, column j of B is row j of A, so A is n by m
// there.
void dmcopy(char trans, int m, int n, const double* A, int lda, double* B, int ldb) {
  if (n <= 0 || m <= 0) return;
  if (!is_trans(trans)) {
    if (lda == m && ldb == m) {
      cblas_dcopy(m * n, A, 1, B, 1);
      return;
    }
    for (int j = 0; j < n; ++j) cblas_dcopy(m, A + at(0, j, lda), 1, B + at(0, j, ldb), 1);
  } else {
    for (int j = 0; j < n; ++j) cblas_dcopy(m, A + j, lda, B + at(0, j, ldb), 1);
  }
}

void dmadd(char transA, char transB, int m, int n, const double* A, int lda, const double* B, int ldb,
           double* C, int ldc) {
  binary_block(vdadd, transA, transB, m, n, A, lda, B, ldb, C, ldc);
}

void dmsub(char transA, char transB, int m, int n, const double* A, int lda, const double* B, int ldb,
           double* C, int ldc) {
  binary_block(vdsub, transA, transB, m, n, A, lda, B, ldb, C, ldc);
}

void dmaxpy(char trans, int m, int n, double alpha, const double* A, int lda, double* B, int ldb) {
  if (n <= 0 || m <= 0) return;
  if (!is_trans(trans)) {
    if (lda == m && ldb == m) {
      cblas_daxpy(m * n, alpha, A, 1, B, 1);
      return;
    }
    for (int j = 0; j < n; ++j) cblas_daxpy(m, alpha, A + at(0, j, lda), 1, B + at(0, j, ldb), 1);
  } else {
    for (int j = 0; j < n; ++j) cblas_daxpy(m, alpha, A + j, lda, B + at(0, j, ldb), 1);
  }
}

void dmscal(int m, int n, double alpha, double* A, int lda) {
  if (n <= 0 || m <= 0 || alpha == 1.0) return;
  // Zeros are stored, not multiplied in, so a NaN or infinity in A does not survive alpha 0.
  if (alpha == 0.0) {
    dmset(m, n, 0.0, A, lda);
    return;
  }
  if (lda == m) {
    cblas_dscal(m * n, alpha, A, 1);
    return;
  }
  for (int j = 0; j < n; ++j) cblas_dscal(m, alpha, A + at(0, j, lda), 1);
}

void dmset(int m, int n, double value, double* A, int lda) {
  if (n <= 0 || m <= 0) return;
  if (lda == m) {
    vdset(m * n, value, A, 1);
    return;
  }
  for (int j = 0; j < n; ++j) vdset(m, value, A + at(0, j, lda), 1);
}

void dmshift(int m, int n, double a, double* A, int lda) {
  if (n <= 0 || m <= 0 || a == 0.0) return;
  if (lda == m) {
    vdshift(m * n, a, A, 1);
    return;
  }
  for (int j = 0; j < n; ++j) vdshift(m, a, A + at(0, j, lda), 1);
}

void dmcolscalpow(int m, int n, double p, const double* w, int incw, double* B, int ldb) {
  if (m <= 0) return;
  for (int j = 0; j < n; ++j)
    cblas_dscal(m, power_factor(w[static_cast<long>(j) * incw], p), B + at(0, j, ldb), 1);
}

void dmrowscalpow(int m, int n, double p, const double* w, int incw, double* B, int ldb) {
  if (n <= 0) return;
  for (int i = 0; i < m; ++i) {
    const double wi = w[static_cast<long>(i) * incw];
    if (p == 1.0 && n <= 32) {
      for (int j = 0; j < n; ++j) B[at(i, j, ldb)] *= wi;
    } else {
      cblas_dscal(n, power_factor(wi, p), B + i, ldb);
    }
  }
}

// Cuts x into blocks of n and adds them up elementwise: y = beta * y + alpha * (sum of blocks).
// With total 6 and n 3, y[0] gets x[0] + x[3]. Whole blocks are read, so total must be a multiple
// of n.
void dmfoldsum(int total, int n, double* y, int incy, const double* x, int incx, double alpha, double beta) {
  if (beta != 1.0 && n > 0) {
    if (beta == 0.0) vdset(n, 0.0, y, incy);
    else for (int i = 0; i < n; ++i) y[static_cast<long>(i) * incy] *= beta;
  }
  if (total <= 0 || n <= 0) return;
  for (int s = 0; s < total; s += n) {
    for (int i = 0; i < n; ++i) {
      const double v = x[static_cast<long>(s + i) * incx];
      double& t = y[static_cast<long>(i) * incy];
      if (alpha == 1.0) t += v;
      else if (alpha == -1.0) t -= v;
      else t += alpha * v;
    }
  }
}

// Replaces A by a * (A + A'). Both mirror entries are read before either is written. Entries 2 and
// 4 with a = 0.5 both become 3; a diagonal entry is doubled first, so a = 0.5 keeps it.
void dmsymsum(int n, double a, double* A, int lda) {
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const double s = A[at(j, i, lda)] + A[at(i, j, lda)];
      A[at(j, i, lda)] = s;
      A[at(i, j, lda)] = s;
    }
  if (a != 1.0) dmscal(n, n, a, A, lda);
}

double dmbilin(int m, int n, const double* A, int lda, const double* x, int incx, const double* w, int incw) {
  double s = 0.0;
  for (int j = 0; j < n; ++j) {
    double d;
    if (m > 35) {
      d = cblas_ddot(m, x, incx, A + at(0, j, lda), 1);
    } else {
      d = 0.0;
      for (int i = 0; i < m; ++i) d += x[static_cast<long>(i) * incx] * A[at(i, j, lda)];
    }
    s += w[static_cast<long>(j) * incw] * d;
  }
  return s;
}

// Copies one triangle of an m by n block, diagonal included, and fills the rest of B with zeros.
// With a unit diagonal, 1 is written and the diagonal of A is not read.
void dmtrcopy(char uplo, char diag, int m, int n, const double* A, int lda, double* B, int ldb) {
  const bool unit = is_upper(diag);
  for (int j = 0; j < n; ++j) {
    double* b = B + at(0, j, ldb);
    const double* a = A + at(0, j, lda);
    if (is_upper(uplo)) {
      if (j < m) {
        const int rows = unit ? j : j + 1;
        if (rows > 0) cblas_dcopy(rows, a, 1, b, 1);
        if (unit) b[j] = 1.0;
        vdset(m - j - 1, 0.0, b + j + 1, 1);
      } else {
        cblas_dcopy(m, a, 1, b, 1);
      }
    } else {
      if (j < m) {
        vdset(j, 0.0, b, 1);
        if (unit) {
          b[j] = 1.0;
          if (m - j - 1 > 0) cblas_dcopy(m - j - 1, a + j + 1, 1, b + j + 1, 1);
        } else {
          cblas_dcopy(m - j, a + j, 1, b + j, 1);
        }
      } else {
        vdset(m, 0.0, b, 1);
      }
    }
  }
}

// Copies a triangle with its diagonal; when the two triangles differ, columns of A become rows of
// B or the reverse, which transposes it. The opposite triangle of B is left as it was.
void dmtrtransfer(char uploA, int m, int n, const double* A, int lda, char uploB, double* B, int ldb) {
  const bool ua = is_upper(uploA), ub = is_upper(uploB);
  for (int j = 0; j < n; ++j) {
    if (ua) {
      const int r = std::min(j + 1, m);
      if (ub) cblas_dcopy(r, A + at(0, j, lda), 1, B + at(0, j, ldb), 1);
      else cblas_dcopy(r, A + at(0, j, lda), 1, B + j, ldb);
    } else {
      if (j >= m) continue;
      if (!ub) cblas_dcopy(m - j, A + at(j, j, lda), 1, B + at(j, j, ldb), 1);
      else cblas_dcopy(m - j, A + at(j, j, lda), 1, B + at(j, j, ldb), ldb);
    }
  }
}

void dmsettri(char uplo, int m, int n, double value, double* A, int lda) {
  const int mn = std::min(m, n);
  if (is_upper(uplo)) {
    for (int j = 0; j < mn; ++j) vdset(j, value, A + at(0, j, lda), 1);
    for (int j = mn; j < n; ++j) vdset(m, value, A + at(0, j, lda), 1);
  } else {
    for (int j = 0; j < mn; ++j) vdset(m - j, value, A + at(j, j, lda), 1);
  }
}

// Fills both triangles. P holds only elements with row >= column, so for the others the indices
// are swapped.
void dspunpack(int k, const double* P, double* A, int lda) {
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < i; ++j) A[at(j, i, lda)] = P[packed_index(k, i, j)];
    for (int j = i; j < k; ++j) A[at(j, i, lda)] = P[packed_index(k, j, i)];
  }
}

// uplo names the triangle of A that is read. Upper elements are read along row j with stride lda,
// because that row mirrors column j of the packed lower triangle. A unit diagonal is written as 1
// without reading A.
void dsppack(char uplo, char diag, int k, const double* A, int lda, double* P) {
  const bool unit = is_upper(diag);
  for (int j = 0; j < k; ++j) {
    double* col = P + packed_index(k, j, j);
    const int s = unit ? 1 : 0;
    if (unit) col[0] = 1.0;
    const int len = k - j - s;
    if (len <= 0) continue;
    if (is_upper(uplo)) cblas_dcopy(len, A + at(j, j + s, lda), lda, col + s, 1);
    else cblas_dcopy(len, A + at(j + s, j, lda), 1, col + s, 1);
  }
}

// Returns x' P x from the lower triangle alone, so the off-diagonal part e counts twice. P = {2,
// 1, 3} and x = (1, 2) give 1 * (2 + 4) + 2 * 6 = 18.
double dspquad(int k, const double* P, const double* x, int incx) {
  double s = 0.0;
  for (int i = 0; i < k; ++i) {
    const double* col = P + packed_index(k, i, i);
    const double xi = x[static_cast<long>(i) * incx];
    double e;
    if (k > 100) {
      e = k - 1 - i > 0 ? cblas_ddot(k - 1 - i, x + static_cast<long>(i + 1) * incx, incx, col + 1, 1) : 0.0;
    } else {
      e = 0.0;
      for (int j = i + 1; j < k; ++j) e += col[j - i] * x[static_cast<long>(j) * incx];
    }
    s += xi * (xi * col[0] + 2.0 * e);
  }
  return s;
}

// Forms alpha * P * op(B) + beta * C, or op(B) * P for the right side, where P has order n instead
// of m. The right side goes row by row: as P is symmetric, row r of the product is P times row r
// of op(B).
void dspmm(char side, char trans, int m, int n, double alpha, const double* P, const double* B, int ldb,
           double beta, double* C, int ldc) {
  const bool t = is_trans(trans);
  if (side == 'L' || side == 'l') {
    for (int i = 0; i < n; ++i) {
      if (t) cblas_dspmv(CblasColMajor, CblasLower, m, alpha, P, B + i, ldb, beta, C + at(0, i, ldc), 1);
      else cblas_dspmv(CblasColMajor, CblasLower, m, alpha, P, B + at(0, i, ldb), 1, beta, C + at(0, i, ldc), 1);
    }
  } else {
    for (int r = 0; r < m; ++r) {
      if (t) cblas_dspmv(CblasColMajor, CblasLower, n, alpha, P, B + at(0, r, ldb), 1, beta, C + r, ldc);
      else cblas_dspmv(CblasColMajor, CblasLower, n, alpha, P, B + r, ldb, beta, C + r, ldc);
    }
  }
}

// Writes the lower triangle of alpha * op(A) * op(B) + beta * C in packed form, op(A) being k by m
// and op(B) m by k. The upper half is not computed, so the packed result describes the full one
// only if the product is symmetric.
void dsprk(char transA, char transB, int k, int m, double alpha, const double* A, int lda, const double* B,
           int ldb, double beta, double* C) {
  if (k <= 0) return;
  if (m <= 0) {
    if (beta == 0.0) vdset(static_cast<int>(packed_size(k)), 0.0, C, 1);
    else if (beta != 1.0) cblas_dscal(static_cast<int>(packed_size(k)), beta, C, 1);
    return;
  }
  const bool ta = is_trans(transA), tb = is_trans(transB);
  // The inner dimension is worked in slices: k = 50 gives 8192 / 50 = 163, and a large k at least
  // 4.
  const int g = std::max(4, 8192 / k);
  for (int s = 0; s < m; s += g) {
    const int b = std::min(g, m - s);
    // beta belongs to the first slice alone; later ones add to what is already there.
    const double bb = s == 0 ? beta : 1.0;
    for (int i = 0; i < k; ++i) {
      double* ci = C + packed_index(k, i, i);
      if (bb == 0.0) vdset(k - i, 0.0, ci, 1);  // do not rely on BLAS ignoring the output for beta 0
      if (!ta && !tb)
        cblas_dgemv(CblasColMajor, CblasNoTrans, k - i, b, alpha, A + at(i, s, lda), lda, B + at(s, i, ldb), 1, bb, ci, 1);
      else if (!ta)
        cblas_dgemv(CblasColMajor, CblasNoTrans, k - i, b, alpha, A + at(i, s, lda), lda, B + at(i, s, ldb), ldb, bb, ci, 1);
      else if (!tb)
        cblas_dgemv(CblasColMajor, CblasTrans, b, k - i, alpha, A + at(s, i, lda), lda, B + at(s, i, ldb), 1, bb, ci, 1);
      else
        cblas_dgemv(CblasColMajor, CblasTrans, b, k - i, alpha, A + at(s, i, lda), lda, B + at(i, s, ldb), ldb, bb, ci, 1);
    }
  }
}

// Computes the packed lower triangle of alpha * A' W A + beta * C, leaving out its last s columns.
// With weights, column j is first multiplied into work, which needs m elements; without them work
// is unused.
void dspcrossprod(int k, int m, double alpha, const double* A, int lda, double beta, double* C, int ldp,
                  int s, const double* w, double* work) {
  double* cj = C;
  for (int j = 0; j < k - s; ++j) {
    const double* v = A + at(0, j, lda);
    if (w) {
      vdmul(m, v, 1, w, 1, work, 1);
      v = work;
    }
    if (beta == 0.0) vdset(k - j, 0.0, cj, 1);  // an old NA must not survive a zero beta
    cblas_dgemv(CblasColMajor, CblasTrans, m, k - j, alpha, A + at(0, j, lda), lda, v, 1, beta, cj, 1);
    // Steps to the next diagonal element of a packed matrix of order ldp, which may exceed k: ldp
    // = 5 puts the columns at 0, 5 and 9.
    cj += ldp - j;
  }
}

// Gathers m rows of separately stored columns into the block B. With idx the rows are idx[first]
// onward and inc is ignored; without it they are first, first + inc and so on.
void dmcopy_rows(int m, int n, const double* const* X, const int* idx, double* B, int ldb, int first, int inc) {
  if (m <= 0) return;
  for (int j = 0; j < n; ++j) {
    if (idx) dgthr(m, X[j], B + at(0, j, ldb), idx + first);
    else cblas_dcopy(m, X[j] + static_cast<long>(first), inc, B + at(0, j, ldb), 1);
  }
}

void dmcopy_to_rows(int m, int n, const double* A, int lda, double* const* Y, const int* idx, int first) {
  if (m <= 0) return;
  for (int j = 0; j < n; ++j) {
    if (idx) dsctr(m, A + at(0, j, lda), idx + first, Y[j]);
    else cblas_dcopy(m, A + at(0, j, lda), 1, Y[j] + first, 1);
  }
}

void dmscalcopy(char trans, int m, int n, double alpha, const double* A, int lda, double* B, int ldb) {
  const bool t = is_trans(trans);
  for (int j = 0; j < n; ++j)
    vdscalcopy(m, alpha, t ? A + j : A + at(0, j, lda), t ? lda : 1, B + at(0, j, ldb), 1);
}

void dmmulpow(char trans, int m, int n, double p, const double* A, int lda, double* B, int ldb) {
  if (n <= 0 || m <= 0) return;
  const bool t = is_trans(trans);
  if (!t && lda == m && ldb == m) {
    vdmulpow(m * n, p, A, 1, B, 1);
    return;
  }
  for (int j = 0; j < n; ++j) vdmulpow(m, p, t ? A + j : A + at(0, j, lda), t ? lda : 1, B + at(0, j, ldb), 1);
}

void dmrowscalpowx(int m, int n, double p, const double* w, const int* idx, double* B, int ldb) {
  if (n <= 0) return;
  const int blasFrom = idx ? 30 : 32;
  for (int i = 0; i < m; ++i) {
    const double wi = idx ? w[idx[i]] : w[i];
    if (p == 1.0 && n <= blasFrom) {
      for (int j = 0; j < n; ++j) B[at(i, j, ldb)] *= wi;
    } else {
      cblas_dscal(n, power_factor(wi, p), B + i, ldb);
    }
  }
}

void dmcolshift(int m, int n, double alpha, const double* x, int incx, double* B, int ldb) {
  for (int j = 0; j < n; ++j) vdshift(m, alpha * x[static_cast<long>(j) * incx], B + at(0, j, ldb), 1);
}

void dmrowshift(int m, int n, double alpha, const double* x, int incx, double* B, int ldb) {
  for (int i = 0; i < m; ++i) vdshift(n, alpha * x[static_cast<long>(i) * incx], B + i, ldb);
}

void dspsymsum(int n, double* S, const double* A, int lda, double alpha, double beta) {
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double& s = S[packed_index(n, j, i)];
      const double sum = A[at(j, i, lda)] + A[at(i, j, lda)];
      s = beta == 0.0 ? alpha * sum : alpha * sum + beta * s;
    }
}

void dspunpack_half(int k, const double* P, char uplo, double* A, int lda) {
  const bool lower = uplo == 'L' || uplo == 'l';
  for (int j = 0; j < k; ++j) {
    const double* col = P + packed_index(k, j, j);
    if (lower) cblas_dcopy(k - j, col, 1, A + at(j, j, lda), 1);
    else cblas_dcopy(k - j, col, 1, A + at(j, j, lda), lda);
  }
}

void vdbandsym(int n, double* y, int len, const double* x, int k, const double* h, double alpha, const int* pos,
               uint8_t twosided) {
  if (k <= 0) {
    vdset(n, 0.0, y, 1);
    return;
  }
  const double h0 = alpha * h[0];
  for (int i = 0; i < n; ++i) {
    double t = h0 * x[i];
    if (k > 1) {
      for (int j = 1; j < std::min(k, len - i); ++j) {
        if (!pos) {
          t += h[j] * x[i + j];
          continue;
        }
        // The lag is the distance in pos, not in the array, so gaps between rows count. pos must
        // increase, since the loop stops at the first lag of k or more: with k = 3, neighbours at
        // positions 1 and 4 are not paired.
        const int d = pos[i + j] - pos[i];
        if (d >= k) break;
        t += h[d] * x[i + j];
      }
      if (twosided) {
        // Backward lags stop at x[0]. They read x[i - j] after y[i - j] has been written, so y
        // must not overlap x.
        for (int j = 1; j < std::min(k, i + 1); ++j) {
          if (!pos) {
            t += h[j] * x[i - j];
            continue;
          }
          const int d = pos[i] - pos[i - j];
          if (d >= k) break;
          t += h[d] * x[i - j];
        }
      }
    }
    y[i] = t;
  }
}

void dmcopy_to_rows_beta(char trans, int m, int n, const double* A, int lda, double beta, double* const* Y,
                         const int* idx, int first) {
  const bool t = is_trans(trans);
  for (int j = 0; j < n; ++j) {
    const double* a = t ? A + j : A + at(0, j, lda);
    const int inc = t ? lda : 1;
    double* y = Y[j];
    for (int i = 0; i < m; ++i) {
      double& dst = idx ? y[idx[first + i]] : y[first + i];
      const double v = a[static_cast<long>(i) * inc];
      // With beta 0 the old value is not used, so a NaN there is not carried over.
      dst = beta == 0.0 ? v : beta * dst + v;
    }
  }
}

void dmsetx_ptrs(int m, int n, double value, double* const* Y, const int* idx, int first) {
  for (int j = 0; j < n; ++j) {
    if (idx) for (int i = 0; i < m; ++i) Y[j][idx[first + i]] = value;
    else vdset(m, value, Y[j] + first, 1);
  }
}

void dmscalx_ptrs(int m, int n, double alpha, double* const* Y, const int* idx, int first) {
  if (alpha == 1.0) return;
  if (alpha == 0.0) {
    dmsetx_ptrs(m, n, 0.0, Y, idx, first);
    return;
  }
  for (int j = 0; j < n; ++j) {
    if (idx) for (int i = 0; i < m; ++i) Y[j][idx[first + i]] *= alpha;
    else if (m > 0) cblas_dscal(m, alpha, Y[j] + first, 1);
  }
}

// xidx selects the rows read and yidx the rows written; a null index means rows 0 to m - 1. With
// xidx {4, 0} and yidx {1, 2}, Y[j][1] = X[j][4] and Y[j][2] = X[j][0].
void vdcopy_ptrsx(int m, int n, const double* const* X, const int* xidx, double* const* Y, const int* yidx) {
  if (m <= 0) return;
  for (int j = 0; j < n; ++j) {
    if (!xidx && !yidx) cblas_dcopy(m, X[j], 1, Y[j], 1);
    else if (xidx && !yidx) dgthr(m, X[j], Y[j], xidx);
    else if (!xidx) dsctr(m, X[j], yidx, Y[j]);
    else for (int i = 0; i < m; ++i) Y[j][yidx[i]] = X[j][xidx[i]];
  }
}

// Same index rules as vdcopy_ptrsx. A row repeated in yidx collects each of its terms.
void vdaxpy_ptrsx(int m, int n, double alpha, const double* const* X, const int* xidx, double* const* Y,
                  const int* yidx) {
  if (m <= 0) return;
  for (int j = 0; j < n; ++j) {
    if (!xidx && !yidx) cblas_daxpy(m, alpha, X[j], 1, Y[j], 1);
    else if (!xidx) for (int i = 0; i < m; ++i) Y[j][yidx[i]] += alpha * X[j][i];
    else for (int i = 0; i < m; ++i) Y[j][yidx ? yidx[i] : i] += alpha * X[j][xidx[i]];
  }
}

void vicopy_ptrsx(int m, int n, const int* const* X, const int* xidx, int* const* Y, const int* yidx) {
  for (int j = 0; j < n; ++j) {
    if (!xidx && !yidx) vicopy(m, X[j], 1, Y[j], 1);
    else for (int i = 0; i < m; ++i) Y[j][yidx ? yidx[i] : i] = X[j][xidx ? xidx[i] : i];
  }
}

void vicopy_rows(int m, int n, const int* const* X, const int* idx, int* B, int ldb, int first) {
  for (int j = 0; j < n; ++j) {
    int* b = B + at(0, j, ldb);
    if (idx) for (int i = 0; i < m; ++i) b[i] = X[j][idx[first + i]];
    else vicopy(m, X[j] + first, 1, b, 1);
  }
}

// Multiplies x in place by the packed lower triangle L or its transpose. With L = {2, 1, 4} and x
// = (2, 2), the plain product is (4, 10).
void dsptrmv(bool transpose, int n, const double* L, double* x, int incx) {
  auto at = [&](int i) -> double& { return x[static_cast<long>(i) * incx]; };
  if (!transpose) {
    // (L x)_i = sum over j <= i: walk from the last row up so that x_j, j < i, is still unchanged.
    for (int i = n - 1; i >= 0; --i) {
      double s = 0.0;
      for (int j = 0; j <= i; ++j) s += L[packed_index(n, i, j)] * at(j);
      at(i) = s;
    }
    return;
  }
  // (L' x)_j = sum over i >= j of L(i, j) x_i: column j is contiguous in packed storage.
  for (int j = 0; j < n; ++j) {
    // x(j) to x(n - 1) still hold their old values here, because j runs forward and only earlier
    // entries were overwritten.
    const double* col = L + packed_index(n, j, j);
    double s = 0.0;
    for (int i = j; i < n; ++i) s += col[i - j] * at(i);
    at(j) = s;
  }
}

// Solves with L or L' in place, undoing dsptrmv: with L = {2, 1, 4} and x = (4, 10), x(0) = 4 / 2
// = 2, then x(1) = (10 - 2) / 4 = 2. The diagonal must be nonzero, as each step divides by it.
void dsptrsv(bool transpose, int n, const double* L, double* x, int incx) {
  auto at = [&](int i) -> double& { return x[static_cast<long>(i) * incx]; };
  if (!transpose) {
    // Forward substitution by columns.
    for (int j = 0; j < n; ++j) {
      const double* col = L + packed_index(n, j, j);
      const double xj = at(j) / col[0];
      at(j) = xj;
      for (int i = j + 1; i < n; ++i) at(i) -= col[i - j] * xj;
    }
    return;
  }
  // Back substitution with L': row j of L' is column j of L.
  for (int j = n - 1; j >= 0; --j) {
    const double* col = L + packed_index(n, j, j);
    double s = at(j);
    for (int i = j + 1; i < n; ++i) s -= col[i - j] * at(i);
    at(j) = s / col[0];
  }
}
