/*
 * Computes three penalized fit measures per observation, which differ only in the penalty on k and
 * return NA for unusable input.
 */
#include "estimation/engine/information_criteria.h"

#include <cmath>

#include "core/matrix/na.h"

namespace {
bool any_na(double a, double b, double c) { return is_na(a) || is_na(b) || is_na(c); }
}  // namespace

double AkaikeCriterion(double logL, double k, double n) {
  if (any_na(logL, k, n) || n <= 0) return na_value();
  return (2.0 * k - 2.0 * logL) / n;
}

double SchwarzCriterion(double logL, double k, double n) {
  if (any_na(logL, k, n) || n <= 0) return na_value();
  return (k * std::log(n) - 2.0 * logL) / n;
}

double HannanQuinnCriterion(double logL, double k, double n) {
  // The limit is 1, not 0, because log(log(n)) has no finite value at n = 1.
  if (any_na(logL, k, n) || n <= 1) return na_value();
  return (2.0 * k * std::log(std::log(n)) - 2.0 * logL) / n;
}
