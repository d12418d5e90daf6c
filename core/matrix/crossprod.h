#pragma once
// Cross-products X'WX of group matrices over a row index into packed symmetric storage:
// out = beta * out + alpha * sum over positions of w^p x x'. Rows are gathered run by run into a
// scratch block of at most 8000 doubles and folded in with one DGEMV per column; above the work
// thresholds the positions are split among threads whose private sums are added in part order.
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/symm_matrix.h"

// f: the trailing f columns do not form their mutual products. total: sum of the weights (or the
// number of positions). part: {first, last} positions to process (no threading decision).
void groupmatrix_crossprod(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                           const IntVector* widx, double p, int f, double alpha, double beta, double* total,
                           const int* part);
// The same for the shifted rows x - m; colsum receives sum w^p (x - m).
void groupmatrix_crossprod_shift(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector& m,
                                 const DblVector* w, const IntVector* widx, double p, double alpha, double beta,
                                 double* total, DblVector* colsum, const int* part);
// The same for (x - m) / s.
void groupmatrix_crossprod_shift_scale(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx,
                                       const DblVector& m, const DblVector& s, const DblVector* w,
                                       const IntVector* widx, double p, double alpha, double beta, double* total,
                                       DblVector* colsum, const int* part);
// Cross-product of the residuals e = B'x - z (e = B'x without Z) of q equations: out (order q) =
// beta * out + alpha * sum w^p e e'; C (k-by-q), when given, receives sum w^p x e'.
void groupmatrix_resid_crossprod(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblMatrix& B,
                                 const GroupMatrix* Z, const IntVector* zidx, const DblVector* w,
                                 const IntVector* widx, double p, double alpha, double beta, double* total,
                                 DblMatrix* C, const int* part);
// out = beta * out + alpha * A' diag(w) A.
void dblmatrix_weighted_crossprod(SymmMatrix& out, const DblMatrix& A, const DblVector& w, const double* alpha,
                                  const double* beta);
// out = a new matrix holding sum over the selected rows of w^p x x'.
void GroupCrossProduct(SymmMatrix& out, const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                       const IntVector* widx, double p, int f);
