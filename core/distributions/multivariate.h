#pragma once
// The multivariate gamma function Gamma_p(x) = pi^(p (p - 1)/4) prod_{j=0}^{p-1} Gamma(x - j/2),
// the normalising constant of the Wishart and inverse Wishart densities.

// ln Gamma_p(x). p must be a positive whole number (errors 603/606 otherwise); NA gives NA;
// x <= (p - 1)/2 sets error 998 and gives NA.
double mvgamma_log(double p, double x);
