#pragma once
// Small dense kernels of the optimisers: vectors are std::vector<double>, a square matrix of
// order n is n*n values in row-major order. The optimisers work on a few dozen parameters, where
// plain loops beat calls into BLAS.
#include <vector>

namespace optim {

using Vec = std::vector<double>;

double Dot(const Vec& a, const Vec& b);
double Norm(const Vec& a);
// y = A x.
void MatVec(const Vec& A, int n, const Vec& x, Vec& y);
// x' A x.
double QuadForm(const Vec& A, int n, const Vec& x);
// Lower Cholesky factor of A in place (upper part zeroed); 0 on success, else 1 + the failing
// position.
int CholeskyInPlace(Vec& A, int n);
// Solves L y = b and L' x = y in place on b.
void SolveLower(const Vec& L, int n, Vec& b);
void SolveLowerTransposed(const Vec& L, int n, Vec& b);
// Inverse of a symmetric positive definite matrix; false when it is not positive definite.
bool InvertSPD(Vec& A, int n);
// Gershgorin bounds on the eigenvalues of symmetric A.
void EigenBounds(const Vec& A, int n, double& lo, double& hi);
// Reciprocal condition of A scaled to unit diagonal, from its Cholesky factor: 0 when A is not
// positive definite.
double UnitDiagonalRCond(const Vec& A, int n);
bool HasNonFinite(const Vec& v);

}  // namespace optim
