#pragma once
// Modified Bessel functions of real non-negative order: W. J. Cody's RIBESL (ACM TOMS 597) and
// RKBESL (with Campbell).
#include <vector>

// I_nu(x) (kind 'I') or K_nu(x) (kind 'K'), scaled by exp(-x) (I) or exp(x) (K) when scaled.
// Error 603 for a negative order or non-positive x; 63 when the sequence up to the order could
// not be computed in full (the value returned is then its possibly NA last element).
double bessel_call(double nu, double x, bool scaled, char kind);

// The orders alpha, alpha + 1, ..., alpha + out.size() - 1 (0 <= alpha < 1). Returns ncalc, the
// number of values computed to full accuracy; negative for invalid input (the values are NA).
int bessel_i_seq(double x, double alpha, bool scaled, std::vector<double>& out);
int bessel_k_seq(double x, double alpha, bool scaled, std::vector<double>& out);
