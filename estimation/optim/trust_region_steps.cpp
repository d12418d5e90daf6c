/*
 * Computes a trial step of a quadratic model within a trust radius, and adjusts the radius once
 * the caller knows what the step achieved. SetModel comes first; ComputeStep then picks one of
 * three methods by the rule bits, all built on ShiftedSolve and its Cholesky factor in work_. The
 * Newton and Cauchy points are computed on first use and reused for further radii under the same
 * model, while the hook step factorises again on each call. Radius and mu belong to the caller and
 * carry the outcome of UpdateTrustRegion into the next trial.
 */
#include "estimation/optim/trust_region_steps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

using optim::Vec;
constexpr double kEps = 2.220446049250313e-16;
constexpr double kTiny = 2.2250738585072014e-308;

double model_reduction(const Vec& H, const Vec& g, int n, const Vec& p) {
  return -(optim::Dot(g, p) + 0.5 * optim::QuadForm(H, n, p));
}

}  // namespace

void TrustRegionStepHelper::SetModel(const Vec& H, const Vec& g, int n) {
  n_ = n;
  H_ = H;
  g_ = g;
  newtonReady_ = cauchyReady_ = false;
}

bool TrustRegionStepHelper::ShiftedSolve(double mu, Vec& p) {
  work_ = H_;
  for (int i = 0; i < n_; ++i) work_[static_cast<size_t>(i) * n_ + i] += mu;
  if (optim::CholeskyInPlace(work_, n_) != 0) return false;
  p = g_;
  optim::SolveLower(work_, n_, p);
  optim::SolveLowerTransposed(work_, n_, p);
  for (double& v : p) v = -v;
  // A nearly singular matrix can still be factorised and then overflow in the solves, so a
  // non-finite step counts as a failure too.
  return !optim::HasNonFinite(p);
}

void TrustRegionStepHelper::PrepareNewton() {
  if (newtonReady_) return;
  // Set before the outcome is known: if every shift fails, the zero step stored below is kept for
  // this model and not searched for again.
  newtonReady_ = true;
  shift_ = 0;
  if (!ShiftedSolve(0, newton_)) {
    // Not positive definite: the smallest shift of a geometric series that makes it so, capped
    // by the Gershgorin bound, which always does.
    double lo = 0, hi = 0;
    optim::EigenBounds(H_, n_, lo, hi);
    const double scale = std::max(std::fabs(hi), 1.0);
    const double guaranteed = std::max({-1.0001 * lo, 1e-12 * scale, kEps});
    // With scale 1 the tries are 1e-10, 1e-9, 1e-8 and so on, which disturbs H little when a small
    // shift is enough.
    double s = 1e-10 * scale;
    bool ok = false;
    while (s < guaranteed && !(ok = ShiftedSolve(s, newton_))) s *= 10;
    if (!ok) {
      s = guaranteed;
      ok = ShiftedSolve(s, newton_);
    }
    shift_ = s;
    if (!ok) newton_.assign(static_cast<size_t>(n_), 0.0);
  }
  newtonLength_ = optim::Norm(newton_);
}

void TrustRegionStepHelper::PrepareCauchy() {
  if (cauchyReady_) return;
  cauchyReady_ = true;
  const double gnorm = optim::Norm(g_);
  cauchy_.assign(static_cast<size_t>(n_), 0.0);
  cauchyLength_ = 0;
  if (gnorm == 0) return;
  Vec u = g_;
  for (double& v : u) v /= gnorm;
  // Uses the shift found by PrepareNewton, which must therefore run first: both ends of the dogleg
  // path have to come from the same matrix.
  const double curvature = optim::QuadForm(H_, n_, u) + shift_;
  const double kappa = curvature > 0 ? 1.0 / curvature : HUGE_VAL;
  if (!std::isfinite(kappa)) {
    // No curvature along the gradient: the Cauchy point lies on the boundary.
    for (int i = 0; i < n_; ++i) cauchy_[static_cast<size_t>(i)] = -u[static_cast<size_t>(i)] * DBL_MAX / 4;
    // Huge but finite, so that DoglegStep can scale the point back to the radius; an infinite
    // length would give 0 times infinity, a NaN.
    cauchyLength_ = DBL_MAX / 4;
    return;
  }
  for (int i = 0; i < n_; ++i) cauchy_[static_cast<size_t>(i)] = -kappa * g_[static_cast<size_t>(i)];
  cauchyLength_ = kappa * gnorm;
}

bool TrustRegionStepHelper::TruncatedNewtonStep(Vec& p, double radius) {
  PrepareNewton();
  // Radius 2 and Newton length 8 give 0.25; a step of length 0 takes the first branch and avoids
  // the division.
  const double c = radius >= newtonLength_ ? 1.0 : radius / newtonLength_;
  p = newton_;
  for (double& v : p) v *= c;
  return c == 1.0;
}

bool TrustRegionStepHelper::DoglegStep(Vec& p, double radius) {
  PrepareNewton();
  if (radius >= newtonLength_) {
    p = newton_;
    return true;
  }
  PrepareCauchy();
  if (radius <= cauchyLength_) {
    const double d = cauchyLength_ > 0 ? radius / cauchyLength_ : 0;
    p = cauchy_;
    for (double& v : p) v *= d;
    return false;
  }
  // Where the path from the Cauchy point to the Newton point leaves the region.
  Vec w(static_cast<size_t>(n_));
  for (int i = 0; i < n_; ++i) w[static_cast<size_t>(i)] = newton_[static_cast<size_t>(i)] - cauchy_[static_cast<size_t>(i)];
  const double e = optim::Norm(w);
  double sigma = 0;
  for (int i = 0; i < n_; ++i) sigma += (w[static_cast<size_t>(i)] / e) * (cauchy_[static_cast<size_t>(i)] / cauchyLength_);
  const double f = cauchyLength_ / radius;
  const double q = 1 - f * f;
  // Positive root of |p_C + tau w| = radius, with q on top to avoid subtracting nearly equal
  // numbers; sigma is the cosine between the two legs. For radius 5, Cauchy length 3 and a w of
  // length 8 at a right angle, f = 0.6, q = 0.64 and tau = 0.64 / 0.8 * 5 / 8 = 0.5.
  const double tau = q / (std::sqrt((f * sigma) * (f * sigma) + q) + f * sigma) * radius / e;
  p.assign(static_cast<size_t>(n_), 0.0);
  for (int i = 0; i < n_; ++i) p[static_cast<size_t>(i)] = cauchy_[static_cast<size_t>(i)] + tau * w[static_cast<size_t>(i)];
  return false;
}

// Seeks the mu whose step length is within a tenth of the radius, by Newton's iteration on the
// secular equation, held in the bracket muLow to muUp. The incoming mu is the first guess, with 0
// meaning none. True is returned only when the unshifted step already fits, and mu is then 0.
bool TrustRegionStepHelper::HookStep(Vec& p, double radius, double& mu) {
  const double t = 0.1;
  const int maxFactorisations = 10;
  const double gnorm = optim::Norm(g_);
  double lo = 0, hi = 0;
  optim::EigenBounds(H_, n_, lo, hi);
  double muLow, muUp = gnorm / radius;
  Vec trial;
  if (ShiftedSolve(0, trial)) {
    const double len = optim::Norm(trial);
    if (len <= (1 + t) * radius) {
      p = trial;
      mu = 0;
      return true;
    }
    // The first Newton iterate of the secular equation from mu = 0 is a lower bound.
    Vec v = trial;
    for (double& x : v) x /= len;
    optim::SolveLower(work_, n_, v);
    muLow = (len - radius) / (radius * optim::Dot(v, v));
    if (mu == 0) mu = gnorm / len;
  } else {
    double minDiag = HUGE_VAL;
    for (int i = 0; i < n_; ++i) minDiag = std::min(minDiag, H_[static_cast<size_t>(i) * n_ + i]);
    // A positive definite matrix has a positive diagonal, so a diagonal entry of -3 needs a shift
    // above 3; below gnorm / radius - hi the step would still be longer than the radius.
    muLow = std::max({0.0, -minDiag, gnorm / radius - hi});
    muUp = gnorm / radius - std::min({1.0001 * lo, -1e-12 * std::fabs(hi), hi - kEps});
    if (mu == 0) mu = gnorm / radius;
  }
  if (muUp <= 0) muUp = kTiny / std::min(radius, 0.1);
  muLow = std::max(muLow, 0.0);
  mu = std::clamp(mu, muLow, std::max(muLow, muUp));
  bool have = false;
  Vec best;
  for (int count = 0; count < maxFactorisations; ++count) {
    // A guess at or beyond an end of the bracket becomes the geometric mean of the ends: 1 and 4
    // give 0.5 * 4 = 2. The floor of 0.001 keeps it off zero when muLow is 0.
    if (mu <= muLow || mu >= muUp) mu = std::max(0.001, std::sqrt(muLow / muUp)) * muUp;
    if (mu <= 0) mu = muUp / 2;
    if (!ShiftedSolve(mu, trial)) {
      muLow = std::max(muLow, mu);
      if (muUp <= muLow) muUp = 2 * muLow + gnorm / radius;
      continue;
    }
    have = true;
    best = trial;
    const double len = optim::Norm(trial);
    const double phi = len - radius;
    if (std::fabs(phi) <= t * radius || len == 0) break;
    Vec v = trial;
    for (double& x : v) x /= len;
    optim::SolveLower(work_, n_, v);
    const double delta = phi / (radius * optim::Dot(v, v));
    // The step shortens as mu grows, so a step that is too long marks this mu as a lower bound.
    if (phi > 0) muLow = mu;
    else muUp = mu;
    mu += delta;
  }
  if (!have) {
    // Steepest descent to the boundary when no shift could be factorised.
    best = g_;
    for (double& v : best) v = gnorm > 0 ? -v * radius / gnorm : 0;
  }
  p = best;
  return false;
}

bool TrustRegionStepHelper::ComputeStep(Vec& p, double& length, double& slope, double& predicted, double radius,
                                        double& mu, int rule) {
  bool full = false;
  if (rule & kStepMarquardt) full = HookStep(p, radius, mu);
  else if (rule & kStepDogleg) full = DoglegStep(p, radius);
  else full = TruncatedNewtonStep(p, radius);
  // Measured, not copied from the radius, since a hook step may miss the radius and a full step
  // may be shorter.
  length = optim::Norm(p);
  slope = optim::Dot(g_, p);
  predicted = model_reduction(H_, g_, n_, p);
  return full;
}

int UpdateTrustRegion(double& radius, double& mu, double stepLength, double slope, double predicted, double actual,
                      int rule, double threshold1, double threshold2, bool coordinateMode) {
  const bool failed = !std::isfinite(actual);
  double rho;
  if (failed) {
    rho = 0.1;
  } else if (actual >= 0) {
    rho = 0.5;
  } else {
    // Minimiser of the parabola through both objective values with this slope, as a fraction of
    // the step: slope -2 and actual -2, a rise of 2, give 0.5 * -2 / -4 = 0.25.
    const double r = 0.5 * slope / (slope + actual);
    rho = r < 0.1 ? 0.1 : std::min(0.5, r);
  }
  if (rule & (kStepMarquardt | kStepDogleg)) {
    if (failed || actual <= threshold1 * predicted) {
      radius = std::min(radius, 10 * stepLength) * rho;
      if (rule & kStepMarquardt) mu /= rho;
      return -1;
    }
    // HookStep leaves mu at 0 after a full Newton step. The new radius follows the step and not
    // the old radius: a step of length 1 under radius 10 leaves 2.
    if (actual >= threshold2 * predicted || mu == 0) {
      radius = 2 * stepLength;
      if (rule & kStepMarquardt) mu *= 0.5;
      return 1;
    }
    return 0;
  }
  if (rule & kStepLineSearch) {
    if (failed || actual < 1e-4 * predicted) {
      radius = std::min(rho * radius, 0.5 * stepLength);
      return -1;
    }
    // A shrink lowers radius but not mu, so a larger mu means the radius was cut earlier; it
    // recovers to the geometric mean, 1 and 4 giving 2.
    if (mu > radius) {
      mu = radius = std::sqrt(radius * mu);
    } else {
      const double growth = actual >= predicted ? 1.414 : 1.125;
      const double cap = coordinateMode ? std::max(mu / 100, 10 * stepLength) : 10 * stepLength;
      mu = radius = std::min(mu * growth, cap);
    }
    return 1;
  }
  return 0;
}
