#pragma once
// Information criteria of a fitted model from its log likelihood, k coefficients and n
// observations, all per observation. NA when an input is NA or n is too small.

double AkaikeCriterion(double logL, double k, double n);       // (2k - 2 logL) / n, n > 0
double SchwarzCriterion(double logL, double k, double n);      // (k log n - 2 logL) / n, n > 0
double HannanQuinnCriterion(double logL, double k, double n);  // (2k log log n - 2 logL) / n, n > 1
