/*
 * Computes the log multivariate gamma function as a sum of ordinary log gammas, after checking its
 * arguments.
 */
#include "core/distributions/multivariate.h"

#include <cmath>
#include <numbers>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"

double mvgamma_log(double p, double x) {
  if (dist_check_count(p, 1) || dist_check_positive(p)) return dNA;
  if (IsNA(x)) return dNA;
  // The smallest gamma argument below is x - (p - 1)/2 and must be positive: p = 3 needs x > 1.
  if (x <= (p - 1) / 2) {
    SetErrorText(kErrNamedMessage,
                 vstring("Multivariate gamma parameters must satisfy the relation n < 2x + 1"), vstring(""));
    return dNA;
  }
  double sum = p * (p - 1) / 4 * std::log(std::numbers::pi);
  for (double j = p - 1; j >= 0; --j) sum += log_gamma(x - j / 2);
  return sum;
}
