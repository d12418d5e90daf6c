#pragma once
// Densities and draws of the multivariate normal (mean zero), Wishart and inverse Wishart
// distributions, and a matrix-normal draw. Each distribution takes its matrix parameter in one of
// four forms: the matrix itself, its inverse (i), its packed lower Cholesky factor (c), or the
// factor of its inverse (ic). Matrices are packed symmetric (SymmMatrix); a factor L is a packed
// lower triangle with the parameter = L L'.
//
// Failures set the calling thread's error and give NA (densities) or false (draws): error 127 for
// orders that do not match, error 998 with its message for degrees of freedom that are too small,
// and the matrix library's error for a parameter that cannot be inverted or factored.
class DblVector;
#include "libs/common/random/random_generator_fwd.h"
class SymmMatrix;

// Log densities of N(0, Sigma) at x.
double dmvnorm_log(const DblVector& x, const SymmMatrix& sigma);
double dmvnorm_log_i(const DblVector& x, const SymmMatrix& precision);
double dmvnorm_log_c(const DblVector& x, const SymmMatrix& sigmaFactor);
double dmvnorm_log_ic(const DblVector& x, const SymmMatrix& precisionFactor);

// Wishart(nu, S) densities at X.
double dwish_pdf(const SymmMatrix& X, const SymmMatrix& scale, double nu);
double dwish_pdf_i(const SymmMatrix& X, const SymmMatrix& inverseScale, double nu);
double dwish_pdf_c(const SymmMatrix& X, const SymmMatrix& scaleFactor, double nu);
double dwish_pdf_ic(const SymmMatrix& X, const SymmMatrix& inverseScaleFactor, double nu);

// Inverse Wishart(nu, Psi) densities at X.
double diwish_pdf(const SymmMatrix& X, const SymmMatrix& scale, double nu);
double diwish_pdf_i(const SymmMatrix& X, const SymmMatrix& inverseScale, double nu);
double diwish_pdf_c(const SymmMatrix& X, const SymmMatrix& scaleFactor, double nu);
double diwish_pdf_ic(const SymmMatrix& X, const SymmMatrix& inverseScaleFactor, double nu);

// One draw of N(0, L L') into x (whose length is the order of L); of N(0, (L L')^-1).
bool mvnorm_draw_c(DblVector& x, const SymmMatrix& factor, RndGen& gen);
bool mvnorm_draw_ic(DblVector& x, const SymmMatrix& factor, RndGen& gen);
// The same from the covariance or the precision, factored first.
bool rmvnorm_draw(DblVector& x, const SymmMatrix& sigma, RndGen& gen);
bool rmvnormi_draw(DblVector& x, const SymmMatrix& precision, RndGen& gen);

// W ~ Wishart(nu, L L') and W ~ Wishart(nu, (L L')^-1); W is sized to the order of L.
bool wishart_draw_c(SymmMatrix& W, const SymmMatrix& factor, double nu, RndGen& gen);
bool wishart_draw_ic(SymmMatrix& W, const SymmMatrix& factor, double nu, RndGen& gen);
bool rwish_draw(SymmMatrix& W, const SymmMatrix& scale, double nu, RndGen& gen);
bool rwishi_draw(SymmMatrix& W, const SymmMatrix& inverseScale, double nu, RndGen& gen);
// T = L A in packed lower form, A a Bartlett factor: T T' ~ Wishart(nu, L L').
bool wishart_factor_draw(SymmMatrix& T, const SymmMatrix& factor, double nu, RndGen& gen);
// Factors M, then draws T with T T' ~ Wishart(nu, M).
bool riwish_from_inverse(SymmMatrix& T, const SymmMatrix& inverseScale, double nu, RndGen& gen);

// X ~ inverse Wishart(nu, Psi) with Psi given, its inverse, its factor or its inverse's factor.
bool riwish_draw(SymmMatrix& X, const SymmMatrix& scale, double nu, RndGen& gen);
bool riwishi_draw(SymmMatrix& X, const SymmMatrix& inverseScale, double nu, RndGen& gen);
bool riwishc_draw(SymmMatrix& X, const SymmMatrix& scaleFactor, double nu, RndGen& gen);
bool riwishic_draw(SymmMatrix& X, const SymmMatrix& inverseScaleFactor, double nu, RndGen& gen);

// out, viewed as an r x c matrix by columns (r the order of rowFactor, c of columnFactor), becomes
// rowFactor Z columnFactor' with Z standard normal: a matrix-normal draw. out is sized to r * c.
bool matnorm_draw(DblVector& out, const SymmMatrix& columnFactor, const SymmMatrix& rowFactor, RndGen& gen);
