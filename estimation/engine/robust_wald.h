#pragma once
// The Wald F-statistic of a robust covariance: all coefficients outside the excluded positions
// (the intercept) are zero, tested with the covariance the estimates hold.
#include <vector>

#include "core/matrix/symm_matrix.h"

struct RobustWaldResult {
  bool valid = false;  // false: no statistic (nothing to test, no d.f., block not positive definite)
  double f = 0;
  double prob = 0;
};

// W = b_s' C_ss^-1 b_s / m over the m tested coefficients, with an F(m, n - kF) probability.
RobustWaldResult RobustWaldF(const std::vector<double>& coefs, const SymmMatrix& cov, const std::vector<int>& excluded,
                             double n, double dfCoefs);
