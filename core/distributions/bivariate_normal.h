#pragma once
// The bivariate standard normal distribution function.

// P(X > dh, Y > dk) for standard normals with correlation r, by Genz's method (Drezner and
// Wesolowsky's Gauss-Legendre quadrature with Genz's refinements, 2004).
double bvnd(double dh, double dk, double r);
// P(X <= x, Y <= y); NA (no error) for NA arguments or |rho| >= 1.
double cbvnorm_eval(double x, double y, double rho);
