#pragma once
// Solves, inverses and least squares built on the packed Cholesky factor of a symmetric matrix
// (the factorisation itself is a member of TriangularMatrix). An augmented moment matrix has the
// dependent variable first: [[y'y, y'X], [X'y, X'X]].
#include <vector>

#include "data/workfile/matrix/matrix_object.h"

// Pivot tolerances: plain factorisations, and the collinearity test of the least-squares solvers.
inline constexpr double kCholeskyPivotTolerance = 1e-11;
inline constexpr double kCollinearityTolerance = 1e-9;

// x = (L L')^-1 b from the factor l. Without b the system is l's trailing block and its
// right-hand side l's first column below the diagonal. The right-hand side is overwritten by
// the forward solution. x goes down column 0 of out when out has fewer columns than the system's
// order (error 125 when it has fewer rows too), else along row 0.
void cholesky_solve(TriangularMatrix& l, BaseMatrix& out, Vector* b);
// s replaced by its inverse through work, with no fall-back for indefinite matrices (error 15).
void invert_sym_in_place(TriangularMatrix& s, TriangularMatrix& work);
// A full symmetric matrix replaced by its inverse (error 124 when not symmetric).
void invert_symmetric_full(Matrix& m);
// s replaced by the inverse of its independent part, zeros at the dropped rows and columns;
// returns the rank.
int sym_generalized_inverse(TriangularMatrix& s, double tol);
// Coefficients and (X'X)^-1 from X'X and X'y. With drop collinear regressors are left out:
// their coefficients and rows and columns of inv are 0 and kept lists the others. xx ends as
// its factor, xy as the forward solution. Returns the number of coefficients estimated.
int least_squares_from_moments(TriangularMatrix& xx, Vector& xy, Vector& coef, TriangularMatrix& inv, bool drop,
                               std::vector<int>* kept);
// The same from an augmented moment matrix; kept lists indices of the full order (0 is y).
int least_squares_from_augmented_moments(TriangularMatrix& m, Vector& coef, TriangularMatrix& inv, bool drop,
                                         std::vector<int>* kept);
// Determinant of s through work; 0 when not positive definite.
double sym_determinant_with_work(const TriangularMatrix& s, TriangularMatrix& work);
