#pragma once
// Covariances, correlations and higher co-moments of the columns of matrix objects (the
// covariance itself is a member of the matrix kinds).
#include "data/workfile/matrix/matrix_object.h"

// The correlation of the columns (listwise deletion) as a new sym; null on error.
TriangularMatrix* correlation_of_columns(const BaseMatrix& m);
// sum_r X(r, a) X(r, b) X(r, c) / rows; NA with no rows or an error pending.
double third_comoment(const BaseMatrix& x, int a, int b, int c);
double fourth_comoment(const BaseMatrix& x, int a, int b, int c, int d);
// out_i = S(i, i), NA when NA or negative; with zeroNegatives a negative variance becomes 0.
void sym_diagonal_variances(const TriangularMatrix& s, Vector& out, bool zeroNegatives);
