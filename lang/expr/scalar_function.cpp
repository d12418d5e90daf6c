/*
 * Finds a root by Newton steps from the start value, taking each slope from a second evaluation
 * close by. The latest point and its value carry over between iterations, and root_ is written
 * only on success.
 */
#include "lang/expr/scalar_function.h"

#include <cmath>

namespace {

constexpr int kHalvings = 60;

}  // namespace

bool ScalarNewtonSolver::Solve(ScalarFunction& f, double start, double stepFactor) {
  double x = start;
  double fx = 0;
  if (f.Value(fx, x) || !std::isfinite(fx)) return false;
  double damping = stepFactor > 0 ? 1.0 / stepFactor : 1.0;
  for (int iteration = 0; iteration < maxIterations_; ++iteration) {
    if (fx == 0) {
      root_ = x;
      return true;
    }
    // The 1e-4 floor keeps h above zero at x = 0.
    const double h = std::sqrt(f.RelativePrecision()) * std::fmax(std::fabs(x), 1e-4);
    double fh = 0;
    if (f.Value(fh, x + h) || !std::isfinite(fh)) {
      if (f.Value(fh, x - h) || !std::isfinite(fh)) return false;
      // Mirrors the backward value to the forward side: fx = 4 and f(x - h) = 3 give fh = 5.
      fh = fx - (fh - fx);
    }
    const double slope = (fh - fx) / h;
    if (slope == 0 || !std::isfinite(slope)) return false;
    double step = -fx / slope * damping;
    damping = 1.0;
    double next = x + step;
    double fnext = 0;
    int halvings = 0;
    while ((f.Value(fnext, next) || !std::isfinite(fnext)) && halvings < kHalvings) {
      step /= 2;
      next = x + step;
      ++halvings;
    }
    if (halvings == kHalvings) return false;
    x = next;
    fx = fnext;
    if (std::fabs(step) <= tolerance_ * (1 + std::fabs(x))) {
      root_ = x;
      return true;
    }
  }
  return false;
}
