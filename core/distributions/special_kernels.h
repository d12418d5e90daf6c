#pragma once
// Scalar special-function kernels shared across the program: Cody's error functions and
// log-gamma, log(1 + x), the logarithm of the normal distribution function and the continued
// fraction of the incomplete beta function.

// Cody's rational Chebyshev approximation: kind 0 erf(x), 1 erfc(x), 2 exp(x^2) erfc(x).
double erf_core(double x, int kind);
// erf and erfc; NaN gives NA, erf(+-inf) = +-1, erfc(+inf) = 0, erfc(-inf) = 2.
double erf_fn(double x);
double erfc_fn(double x);
// ln Gamma(x) by Cody and Hillstrom's ALGAMA: NA for x < 0, +inf at 0 and beyond the overflow
// bound 2.5599833278516387e305.
double lgamma_rational(double x);
// log(1 + x): power series for |x| <= 0.125, else log(x + 1).
double log1p_series(double x);
// log P(Z <= x), or log P(Z > x) when upper, without underflow; NaN gives NA.
double log_norm_cdf(double x, int upper);
// The same with the flag as a double: NA gives NA, non-zero means upper.
double log_norm_cdf_flag(double x, double upper);
// Continued fraction of the regularised incomplete beta function (even and odd steps,
// renormalised each step) to a relative change of 2^-50. NA with error 63 when it has not
// converged within its step limit.
double beta_cf(double x, double a, double b);
