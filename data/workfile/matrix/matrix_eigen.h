#pragma once
// The tridiagonal QL step of the symmetric eigenproblem (the Householder reduction is a member of
// TriangularMatrix) and the overflow-safe hypotenuse it relies on.
#include <vector>

class Matrix;

// sqrt(a^2 + b^2) without overflow; 0 for (0, 0).
double pythag(double a, double b);
// The eigenvalues (unsorted) of the tridiagonal matrix of diagonal d and off-diagonal e (e[i]
// couples i - 1 and i; e[0] unused), z receiving the rotations when given. When one eigenvalue
// needs more than 30 iterations, error 122 and the values reached so far.
std::vector<double> tridiagonal_ql(const std::vector<double>& d, const std::vector<double>& e, Matrix* z);
