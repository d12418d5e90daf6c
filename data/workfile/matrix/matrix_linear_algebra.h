#pragma once
// LU-based operations on matrix objects (inverse, determinant, singularity), the matrix and
// vector norms, the condition number, singular values, rank and trace. A symmetric object works
// through its full square form. Errors stay pending; results are then null, NA or 0.
#include <memory>
#include <vector>

#include "data/workfile/matrix/matrix_object.h"

// The full square form of any matrix object (a copy).
std::unique_ptr<Matrix> full_matrix(const BaseMatrix& m);
// Replaces the square m by its inverse; error 126 when not square, 15 when the reciprocal
// condition estimate is below 2^-52 (m then holds its LU factors).
void matrix_inverse_lu(Matrix& m);
// A new inverse of the same kind (a SYM gives a SYM); null on error.
BaseMatrix* matrix_inverse(const BaseMatrix& m);
// The column vector x with a x = b for the square a and b of a's order elements (the caller
// checks shapes); null with error 15 when a is singular or ill-conditioned.
Vector* matrix_solve(const BaseMatrix& a, const BaseMatrix& b);
double matrix_determinant(const BaseMatrix& m);
// Norm types: 0 Frobenius, 1 largest column sum, 2 spectral, -1 largest row sum (error 122 for
// others). Vectors: -1 largest |x|, 0 and 2 Euclidean, other p >= 1 the p-norm.
double matrix_norm(const BaseMatrix& m, int type);
// Type 2: ratio of the extreme singular values; others norm(A^-1)·norm(A), 2^52 when singular.
double matrix_condition(const BaseMatrix& m, int type);
// Singular values in descending order; empty with the error pending when the library fails.
std::vector<double> singular_values(const BaseMatrix& m);
// Singular values above the tolerance (negative: max(m, n)·2.22e-16·the largest).
int matrix_rank(const BaseMatrix& m, double tolerance);
int matrix_is_singular(const BaseMatrix& m);
// Error 126 for a non-square object.
double matrix_trace(const BaseMatrix& m);
// The roots of c[0] z^(t-1) + ... + c[t-1] (t >= 2, c[0] != 0) as the eigenvalues of the
// companion matrix: real and imaginary parts. Error 122 when the library fails to converge.
bool real_polynomial_roots(const std::vector<double>& c, std::vector<double>& re, std::vector<double>& im);
// The symmetric pseudo-inverse's relative tolerance, machine epsilon 2^-52.
double default_pinv_tolerance();
