#pragma once
// Rotations and rounding to digits. (The bit length of an integer is core/base/compact_encoding.h's.)

// DROTG on (a, b) with the signs arranged so that r >= 0; returns r (also stored in *a).
double givens_nonneg(double* a, double* b, double* c, double* s);
// Hyperbolic rotation zeroing q against p; c = s = 0 when |p| = |q| (no rotation exists).
void hyperbolic_rotation(double* c, double* s, const double* p, const double* q);
// floor to d decimal digits (negative d: to tens, hundreds, ...), with exact powers of ten.
double floor_digits(double x, int d);
double floor_digits_na(double x, double d);
