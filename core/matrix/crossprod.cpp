/*
 * Forms weighted cross-products of selected rows in packed lower symmetric storage, for plain,
 * shifted or scaled rows, for regression residuals and for a single dense matrix. The group matrix
 * entry points estimate the work, then either run one serial kernel over a range of positions or
 * split the positions among threads. A kernel gathers a run of rows into a scratch block,
 * transforms and weights it, and folds it into the output, applying beta exactly once. Threads sum
 * into private matrices that are added to the shared output in part order.
 */
#include "core/matrix/crossprod.h"

#include <algorithm>

#include "core/matrix/blas.h"
#include "core/matrix/block_kernels.h"
#include "core/matrix/reductions.h"
#include "core/matrix/threaded_range.h"
#include "core/matrix/vector_kernels.h"

namespace {

// How the rows of a run are transformed after the gather.
struct RowTransform {
  // Both are indexed by column. A null shift means raw rows, and scale is read only when shift is
  // set.
  const DblVector* shift = nullptr;  // x - m
  const DblVector* scale = nullptr;  // (x - m) / s
};

int positions_of(const GroupMatrix& X, const IntVector* rowidx) { return rowidx ? rowidx->count : X.rows; }

// Scales the formed part of out (all columns but the trailing f-by-f triangle) by beta.
void scale_formed(SymmMatrix& out, int f, double beta) {
  // Column j of the packed lower triangle starts at its diagonal and holds k - j elements. With k
  // = 5 and f = 2, columns 0 to 2 are scaled, 5 + 4 + 3 = 12 elements, and the last 3 stay as they
  // are.
  const int k = out.order;
  for (int j = 0; j < k - f; ++j) {
    double* col = out.data + packed_index(k, j, j);
    // Storing zeros instead of multiplying keeps a NaN or uninitialised value from surviving a
    // zero beta.
    if (beta == 0.0) vdset(k - j, 0.0, col, 1);
    else if (beta != 1.0) cblas_dscal(k - j, beta, col, 1);
  }
}

// From this many columns an unweighted plain cross-product folds its runs in by one rank-k update
// of a dense accumulator (level 3), which reads each gathered block once rather than once per
// column; such runs hold up to kRankUpdateBlock doubles (256 KiB, inside the L2 cache).
constexpr int kRankUpdateColumns = 16;
constexpr int kRankUpdateBlock = 32768;

// The formed part of out = beta * out + alpha * sum of the runs' X'X, runs added in position order.
void crossprod_rank_update(SymmMatrix& out, const GroupMatrix& X, const int* idx, int f, double alpha,
                           double beta, int first, int end) {
  const int k = X.cols;
  // At k = 100 a run is 32768 / 100 = 327 rows. Beyond 32768 columns the quotient is 0, and the
  // floor of one row keeps the loop advancing.
  const int l = std::max(1, std::min(end - first, kRankUpdateBlock / k));
  TempBlock accMem(sizeof(double) * static_cast<size_t>(k) * static_cast<size_t>(k));
  TempBlock blockMem(sizeof(double) * static_cast<size_t>(l) * static_cast<size_t>(k));
  double* acc = accMem.as<double>();
  double* B = blockMem.as<double>();
  if (!acc || !B) return;
  vdset(k * k, 0.0, acc, 1);
  for (int s = first; s < end; s += l) {
    const int run = std::min(l, end - s);
    dmcopy_rows(run, k, X.colPtrs, idx, B, l, s, 1);
    // Only the lower triangle of acc is accumulated; alpha and beta are applied below, after the
    // last run.
    cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, k, run, 1.0, B, l, 1.0, acc, k);
  }
  const int order = out.order;
  for (int j = 0; j < k - f; ++j) {
    double* col = out.data + packed_index(order, j, j);
    // a points at the diagonal element (j, j) of the dense column, so a[i] and col[i] both belong
    // to row j + i.
    const double* a = acc + j + static_cast<long>(j) * k;
    for (int i = 0; i < k - j; ++i) col[i] = beta == 0.0 ? alpha * a[i] : beta * col[i] + alpha * a[i];
  }
}

// Serial kernel over positions first..end-1; colsum (when given) is overwritten.
void crossprod_serial(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                      const IntVector* widx, double p, int f, double alpha, double beta, double* total,
                      DblVector* colsum, const RowTransform& t, int first, int end) {
  const int k = X.cols;
  const int h = w ? k + 2 : k;
  const int e = end;
  // The scratch block holds k data columns and, with weights, two more for work and wcol. With k =
  // 10 and weights, h is 12 and a run has at most 666 rows.
  const int l = std::max(1, std::min(e, 8000 / h));
  if (colsum) vdset(colsum->count, 0.0, colsum->data, colsum->stride);
  // Without weights the total is the number of positions; with weights it is collected run by run.
  double sum = w ? 0.0 : static_cast<double>(end - first);
  if (end <= first) {
    // No row: out = beta * out (a zero beta clears it rather than leaving it as it was).
    scale_formed(out, f, beta);
    if (total) *total = sum;
    return;
  }
  const int* idx = rowidx ? rowidx->data : nullptr;
#ifndef NDEBUG
  for (int i = first; idx && i < end; ++i) {
    MATRIX_CHECK_OFFSET(idx[i]);
    MATRIX_CHECK_INDEX(idx[i], X.rows);
  }
#endif
  // The dense rank update handles no weights, column sums or shift, so any of them sends the call
  // to the run loop below.
  if (!w && !colsum && !t.shift && k >= kRankUpdateColumns) {
    crossprod_rank_update(out, X, idx, f, alpha, beta, first, end);
    if (total) *total = sum;
    return;
  }
  TempBlock blockMem(sizeof(double) * static_cast<size_t>(l) * static_cast<size_t>(h));
  double* B = blockMem.as<double>();
  if (!B) return;
  double* work = B + static_cast<long>(k) * l;
  double* wcol = work + l;
  const int* wi = widx ? widx->data : nullptr;
  double b = beta;
  for (int s = first; s < end; s += l) {
    const int run = std::min(l, end - s);
    dmcopy_rows(run, k, X.colPtrs, idx, B, l, s, 1);
    if (t.shift) {
      // The shift must precede the scaling: x = 7 with m = 3 and s = 2 becomes 4, then 2.
      for (int j = 0; j < k; ++j) {
        vdshift(run, -(*t.shift)[j], B + static_cast<long>(j) * l, 1);
        if (t.scale) vdscalna(run, 1.0 / (*t.scale)[j], B + static_cast<long>(j) * l, 1);
      }
    }
    // Without widx the weights go by position, not by row: position i takes w[i] even when rowidx
    // picks another row. That copy reads w with stride 1, so w must be contiguous. The total sums
    // the weights after they are raised to p.
    if (w) {
      if (wi) dgthr(run, w->data, wcol, wi + s);
      else cblas_dcopy(run, w->data + s, 1, wcol, 1);
      if (p != 1.0) vdpow(run, p, wcol, 1);
      if (total) sum += vdsum(run, wcol, 1);
    }
    if (colsum) {
      // The sums come from the block after shift and scale, and carry neither alpha nor beta.
      for (int j = 0; j < k; ++j) {
        const double* c = B + static_cast<long>(j) * l;
        (*colsum)[j] += w ? cblas_ddot(run, c, 1, wcol, 1) : vdsum(run, c, 1);
      }
    }
    dspcrossprod(k, run, alpha, B, l, b, out.data, out.order, f, w ? wcol : nullptr, work);
    // Beta applies to the old contents of out only. Were it kept, three runs with beta 0.5 would
    // scale them by 0.125.
    b = 1.0;
  }
  if (total) *total = sum;
}

// Serial or threaded, by the thread mode and the work estimate.
void crossprod_dispatch(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                        const IntVector* widx, double p, int f, double alpha, double beta, double* total,
                        DblVector* colsum, const RowTransform& t, const int* part, double work) {
  // For an unweighted matrix without columns, 8000 / h in the serial kernel would divide by zero.
  if (X.cols == 0) return;
  if (part) {
    // part holds inclusive bounds while the kernel takes an exclusive end: {0, 9} covers ten
    // positions.
    crossprod_serial(out, X, rowidx, w, widx, p, f, alpha, beta, total, colsum, t, part[0], part[1] + 1);
    return;
  }
  const int n = positions_of(X, rowidx);
  // Thread mode -1 runs serially: the task of the single-threaded application has one part.
  const ThreadedRange range(n, kMinPartPositions, work);
  if (range.count <= 1) {
    crossprod_serial(out, X, rowidx, w, widx, p, f, alpha, beta, total, colsum, t, 0, n);
    return;
  }
  // The old contents and the sums are settled before the threads start, because each part then
  // only adds its own share.
  out.Scale(beta);
  if (total) *total = 0.0;
  if (colsum) vdset(colsum->count, 0.0, colsum->data, colsum->stride);
  const int order = out.order;
  // The trailing f columns come last in packed storage, so the formed part is one contiguous
  // stretch: order 5 with f = 2 gives 15 - 3 = 12 elements.
  const long formed = packed_size(order) - packed_size(f);
  run_parts_ordered(range.count, [&](int partIndex) {
    const IndexRange& r = range.parts[partIndex];
    const int bounds[2] = {r.first, r.last};
    SymmMatrix mine(order, thread_temp_allocator());
    DblVector mineSum;
    if (colsum) mineSum = DblVector(colsum->count, thread_temp_allocator());
    double mineTotal = 0.0;
    if (mine.data) {
      vdset(static_cast<int>(mine.Size()), 0.0, mine.data, 1);
      crossprod_serial(mine, X, rowidx, w, widx, p, f, alpha, 0.0, total ? &mineTotal : nullptr,
                       colsum ? &mineSum : nullptr, t, bounds[0], bounds[1] + 1);
    }
    // Floating-point addition depends on the order of the terms, so adding by part index gives the
    // same rounding for a given split, whichever thread finishes first.
    in_part_order([&] {
      if (!mine.data) return;
      cblas_daxpy(static_cast<int>(formed), 1.0, mine.data, 1, out.data, 1);
      if (total) *total += mineTotal;
      if (colsum) cblas_daxpy(colsum->count, 1.0, mineSum.data, 1, colsum->data, colsum->stride);
    });
    // Private storage goes back to this thread's arena in reverse order of allocation.
    mineSum = DblVector();
    mine = SymmMatrix();
  });
}

}  // namespace

void groupmatrix_crossprod(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                           const IntVector* widx, double p, int f, double alpha, double beta, double* total,
                           const int* part) {
  const double k = X.cols;
  // Counts the multiply-adds of one triangle over all positions: k = 4 and 1000 positions give 10
  // * 1000 = 10000. The estimate ignores f.
  const double work = 0.5 * k * (k + 1) * positions_of(X, rowidx);
  crossprod_dispatch(out, X, rowidx, w, widx, p, f, alpha, beta, total, nullptr, RowTransform{}, part, work);
}

void groupmatrix_crossprod_shift(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector& m,
                                 const DblVector* w, const IntVector* widx, double p, double alpha, double beta,
                                 double* total, DblVector* colsum, const int* part) {
  const double k = X.cols;
  // This is the triangle's k * (k + 1) / 2 plus one more operation per column: 14 instead of 10
  // per position at k = 4.
  const double work = (k + 3) * (0.5 * k) * positions_of(X, rowidx);
  crossprod_dispatch(out, X, rowidx, w, widx, p, 0, alpha, beta, total, colsum, RowTransform{&m, nullptr}, part,
                     work);
}

void groupmatrix_crossprod_shift_scale(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx,
                                       const DblVector& m, const DblVector& s, const DblVector* w,
                                       const IntVector* widx, double p, double alpha, double beta, double* total,
                                       DblVector* colsum, const int* part) {
  const double k = X.cols;
  const double work = (k + 3) * (0.5 * k) * positions_of(X, rowidx);
  crossprod_dispatch(out, X, rowidx, w, widx, p, 0, alpha, beta, total, colsum, RowTransform{&m, &s}, part, work);
}

namespace {

// Serial residual kernel over positions first..end-1; C (when given) is overwritten.
void resid_serial(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblMatrix& B,
                  const GroupMatrix* Z, const IntVector* zidx, const DblVector* w, const IntVector* widx, double p,
                  double alpha, double beta, double* total, DblMatrix* C, int first, int end) {
  const int k = B.rows, q = B.cols;
  // One allocation holds the gathered regressors Xb, the residuals E and, with weights, two single
  // columns. With k = 3, q = 2 and weights, h is 7 and a run has at most 1142 rows.
  const int h = k + q + (w ? 2 : 0);
  const int l = std::max(1, std::min(end, 8000 / h));
  double sum = w ? 0.0 : static_cast<double>(end - first);
  if (end <= first) {
    // An empty range still means out = beta * out, and C is cleared because it is overwritten
    // rather than accumulated across calls.
    out.Scale(beta);
    if (C) dmset(C->rows, C->cols, 0.0, C->data, C->ld);
    if (total) *total = sum;
    return;
  }
  TempBlock mem(sizeof(double) * static_cast<size_t>(l) * static_cast<size_t>(h));
  double* Xb = mem.as<double>();
  if (!Xb) return;
  double* E = Xb + static_cast<long>(k) * l;
  double* work = E + static_cast<long>(q) * l;
  double* wcol = work + l;
  const int* idx = rowidx ? rowidx->data : nullptr;
  const int* zi = zidx ? zidx->data : nullptr;
  double b = beta, c2 = 0.0;
  for (int s = first; s < end; s += l) {
    const int run = std::min(l, end - s);
    dmcopy_rows(run, k, X.colPtrs, idx, Xb, l, s, 1);
    // E starts as z, and the product below enters it with factor -1 on the old contents, which
    // leaves XB - Z: a fitted 5 with z = 3 gives 2. Z has its own row index but is read at the
    // same positions as X.
    if (Z) dmcopy_rows(run, q, Z->colPtrs, zi, E, l, s, 1);
    else dmset(run, q, 0.0, E, l);
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, run, q, k, 1.0, Xb, l, B.data, B.ld, Z ? -1.0 : 0.0, E, l);
    if (w) {
      if (widx) dgthr(run, w->data, wcol, widx->data + s);
      else cblas_dcopy(run, w->data + s, 1, wcol, 1);
      if (p != 1.0) vdpow(run, p, wcol, 1);
      if (total) sum += vdsum(run, wcol, 1);
    }
    if (C && c2 == 0.0) dmset(C->rows, C->cols, 0.0, C->data, C->ld);
    // Column j of out collects the products of residual column j with columns j to q - 1, which is
    // just the lower triangle. The weight goes on one factor only, since weighting both would
    // square w^p.
    for (int j = 0; j < q; ++j) {
      const double* ej = E + static_cast<long>(j) * l;
      const double* v = ej;
      if (w) {
        // work keeps w^p times residual column j for the update of C further down, so both uses
        // must stay in the same pass of the loop.
        vdmul(run, ej, 1, wcol, 1, work, 1);
        v = work;
      }
      double* col = out.data + packed_index(out.order, j, j);
      if (b == 0.0) vdset(q - j, 0.0, col, 1);
      cblas_dgemv(CblasColMajor, CblasTrans, run, q - j, alpha, ej, l, v, 1, b, col, 1);
      if (C && w)
        cblas_dgemv(CblasColMajor, CblasTrans, run, k, 1.0, Xb, l, work, 1, c2, C->data + static_cast<long>(j) * C->ld, 1);
    }
    // Without weights E itself is the right factor, so one matrix product per run covers all
    // columns of C.
    if (C && !w)
      cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, k, q, run, 1.0, Xb, l, E, l, c2, C->data, C->ld);
    b = 1.0;
    // From the second run on C accumulates too. It takes neither alpha nor beta.
    c2 = 1.0;
  }
  if (total) *total = sum;
}

}  // namespace

void groupmatrix_resid_crossprod(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblMatrix& B,
                                 const GroupMatrix* Z, const IntVector* zidx, const DblVector* w,
                                 const IntVector* widx, double p, double alpha, double beta, double* total,
                                 DblMatrix* C, const int* part) {
  const int k = B.rows, q = B.cols;
  if (k == 0 || q == 0) {
    out.Scale(beta);
    return;
  }
  if (!Z) zidx = nullptr;
  if (part) {
    resid_serial(out, X, rowidx, B, Z, zidx, w, widx, p, alpha, beta, total, C, part[0], part[1] + 1);
    return;
  }
  const int n = positions_of(X, rowidx);
  // Work per position: q = 3 and k = 4 with C give (2 + 4 + 1 + 4) * 3 = 33.
  const double work = ((q + 1) / 2 + k + 1 + (C ? k : 0)) * static_cast<double>(q) * n;
  const ThreadedRange range(n, kMinPartPositions, work);
  if (range.count <= 1) {
    resid_serial(out, X, rowidx, B, Z, zidx, w, widx, p, alpha, beta, total, C, 0, n);
    return;
  }
  out.Scale(beta);
  if (total) *total = 0.0;
  if (C) dmset(C->rows, C->cols, 0.0, C->data, C->ld);
  run_parts_ordered(range.count, [&](int partIndex) {
    const IndexRange& r = range.parts[partIndex];
    SymmMatrix mine(q, thread_temp_allocator());
    DblMatrix mineC;
    if (C) mineC = DblMatrix(C->rows, C->cols, thread_temp_allocator());
    double mineTotal = 0.0;
    if (mine.data)
      resid_serial(mine, X, rowidx, B, Z, zidx, w, widx, p, alpha, 0.0, total ? &mineTotal : nullptr,
                   C ? &mineC : nullptr, r.first, r.last + 1);
    in_part_order([&] {
      if (!mine.data) return;
      // No trailing block is left out here, so the whole packed triangle is added.
      cblas_daxpy(static_cast<int>(mine.Size()), 1.0, mine.data, 1, out.data, 1);
      if (total) *total += mineTotal;
      if (C) dmaxpy('N', C->rows, C->cols, 1.0, mineC.data, mineC.ld, C->data, C->ld);
    });
    mineC = DblMatrix();
    mine = SymmMatrix();
  });
}

void dblmatrix_weighted_crossprod(SymmMatrix& out, const DblMatrix& A, const DblVector& w, const double* alpha,
                                  const double* beta) {
  const int rows = A.rows, cols = A.cols, order = out.order;
  const double al = *alpha, be = *beta;
  // For few rows and columns, plain loops add one outer product per row and need no scratch. A row
  // (1, 2) with weight 3 and alpha 1 adds 3, 6 and 12.
  if (rows <= cols && cols <= 20) {
    out.Scale(be);
    for (int i = 0; i < rows; ++i) {
      const double g = w[i] * al;
      for (int j = 0; j < cols; ++j) {
        const double gj = g * A(i, j);
        double* col = out.data + packed_index(order, j, j);
        for (int l = j; l < cols; ++l) col[l - j] += gj * A(i, l);
      }
    }
    return;
  }
  // A run has at least 8 rows unless the matrix has fewer; 99 columns allow 32000 / 100 = 320.
  const int r = std::min(rows, std::max(8, 32000 / (cols + 1)));
  // Without rows the loop below would not run, and beta would never be applied to out.
  if (rows == 0) {
    out.Scale(be);
    return;
  }
  TempBlock workMem(sizeof(double) * static_cast<size_t>(r));
  double* work = workMem.as<double>();
  if (!work) return;
  double b = be;
  for (int s = 0; s < rows; s += r) {
    const int run = std::min(r, rows - s);
    for (int j = 0; j < cols; ++j) {
      // A is read in place: aj and the columns to its right form the run's block under A.ld, so
      // only the weighted copy of column j needs scratch.
      const double* aj = A.data + s + static_cast<long>(j) * A.ld;
      vdmul(run, w.data + static_cast<long>(s) * w.stride, w.stride, aj, 1, work, 1);
      double* col = out.data + packed_index(order, j, j);
      if (b == 0.0) vdset(order - j, 0.0, col, 1);
      cblas_dgemv(CblasColMajor, CblasTrans, run, order - j, al, aj, A.ld, work, 1, b, col, 1);
    }
    b = 1.0;
  }
}

void GroupCrossProduct(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                       const IntVector* widx, double p, int f) {
  SymmMatrix fresh(X.cols);
  // The product does not form the trailing f-by-f triangle, so it is zeroed first and reads as
  // zeros in the result.
  if (fresh.data && f > 0) vdset(static_cast<int>(fresh.Size()), 0.0, fresh.data, 1);
  groupmatrix_crossprod(fresh, X, rowidx, w, widx, p, f, 1.0, 0.0, nullptr, nullptr);
  out = fresh;
}
