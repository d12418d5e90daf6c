#pragma once
// Powers and logarithms computed without the cancellation of the direct formulas.

double powm1(double a, double b);               // a^b - 1
double pow1pm1(double a, double b);             // (1 + a)^b - 1
double pow_ratio_m1(double a, double b, double c);  // (a/b)^c - 1
double log1mexp(double x);                      // log(1 - exp(x)), x < 0
double box_cox(double x, double lambda);
double box_cox_inverse(double y, double lambda);
