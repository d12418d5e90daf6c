/*
 * Finds a root by repeated trial steps on a linear model of the equations held as QR factors.
 * Start evaluates the function and its Jacobian, sets scale and radius and factorises; Iterate
 * then takes a dogleg step, compares the actual with the predicted fall of the squared residual,
 * adjusts the radius and hands over to the derived solver's JacobianStage. That stage either keeps
 * the trial point or puts back the saved one, and leaves Q_, R_ and qtf_ ready for the next step.
 * The dogleg helper reads those factors by reference and caches what it derives, so it must be
 * reset whenever they change.
 */
#include "estimation/optim/equation_solvers.h"

#include <algorithm>
#include <cmath>

#include "core/matrix/na.h"
#include "estimation/optim/opt_status.h"

namespace {

using optim::Vec;
// Floor for the stated function precision and for the step tolerance, so that a zero setting still
// gives a non-zero difference step and a stopping test that can be met.
constexpr double kEps = 2.220446049250313e-16;

bool all_finite(const Vec& v) { return !optim::HasNonFinite(v); }

// Householder QR of the n x n matrix A: R upper triangular, Q explicit (both row-major).
void householder_qr(const Vec& A, int n, Vec& Q, Vec& R) {
  const size_t un = static_cast<size_t>(n);
  R = A;
  Q.assign(un * un, 0.0);
  for (size_t i = 0; i < un; ++i) Q[i * un + i] = 1;
  Vec v(un);
  for (int k = 0; k < n; ++k) {
    const size_t uk = static_cast<size_t>(k);
    double norm = 0;
    for (size_t i = uk; i < un; ++i) norm += R[i * un + uk] * R[i * un + uk];
    norm = std::sqrt(norm);
    if (norm == 0) continue;
    // alpha takes the sign opposite to the diagonal element, so v[uk] -= alpha adds two magnitudes
    // and loses no digits to cancellation. For a column (3, 4) alpha is -5 and v becomes (8, 4).
    const double alpha = R[uk * un + uk] > 0 ? -norm : norm;
    std::fill(v.begin(), v.end(), 0.0);
    for (size_t i = uk; i < un; ++i) v[i] = R[i * un + uk];
    v[uk] -= alpha;
    double vv = 0;
    for (size_t i = uk; i < un; ++i) vv += v[i] * v[i];
    if (vv == 0) continue;
    for (size_t j = 0; j < un; ++j) {
      double s = 0;
      for (size_t i = uk; i < un; ++i) s += v[i] * R[i * un + j];
      s = 2 * s / vv;
      for (size_t i = uk; i < un; ++i) R[i * un + j] -= s * v[i];
    }
    // Q = Q H: columns k..n-1 of every row.
    for (size_t r = 0; r < un; ++r) {
      double s = 0;
      for (size_t i = uk; i < un; ++i) s += Q[r * un + i] * v[i];
      s = 2 * s / vv;
      for (size_t i = uk; i < un; ++i) Q[r * un + i] -= s * v[i];
    }
    // The reflection leaves rounding residue below the diagonal; exact zeros are stored because
    // the rank-one update later rotates whole rows of R.
    for (size_t i = uk + 1; i < un; ++i) R[i * un + uk] = 0;
  }
}

// Reciprocal condition of upper triangular R in the 1-norm; 0 when a diagonal element is 0.
double triangular_rcond(const Vec& R, int n) {
  const size_t un = static_cast<size_t>(n);
  for (size_t i = 0; i < un; ++i)
    if (R[i * un + i] == 0) return 0;
  double norm = 0, invNorm = 0;
  for (size_t j = 0; j < un; ++j) {
    double s = 0;
    for (size_t i = 0; i <= j; ++i) s += std::fabs(R[i * un + j]);
    norm = std::max(norm, s);
  }
  // Solves R e = unit vector for each column, which yields the inverse one column at a time, and
  // keeps the largest column sum. For R = diag(1, 0.01) the norms are 1 and 100, so the result is
  // 0.01.
  Vec e(un);
  for (size_t j = 0; j < un; ++j) {
    std::fill(e.begin(), e.end(), 0.0);
    e[j] = 1;
    for (size_t ii = un; ii-- > 0;) {
      double s = e[ii];
      for (size_t k = ii + 1; k < un; ++k) s -= R[ii * un + k] * e[k];
      e[ii] = s / R[ii * un + ii];
    }
    double s = 0;
    for (double v : e) s += std::fabs(v);
    invNorm = std::max(invNorm, s);
  }
  // An overflowing inverse is reported as 0, the same answer as an exactly singular R.
  if (!std::isfinite(invNorm) || invNorm == 0) return 0;
  return 1 / (norm * invNorm);
}

// Rotation that zeroes b in (a, b).
void givens(double a, double b, double& c, double& s) {
  if (b == 0) {
    c = 1;
    s = 0;
    return;
  }
  // hypot avoids overflow in the squares. For (3, 4) it gives c = 0.6 and s = 0.8, which rotates
  // the pair to (5, 0).
  const double r = std::hypot(a, b);
  c = a / r;
  s = b / r;
}

}  // namespace

int VectorFunction::AnalyticColumns(const Vec&, const Vec&, Vec&, std::vector<int>& mask) {
  std::fill(mask.begin(), mask.end(), 0);
  return 0;
}

int VectorFunction::Jacobian(Vec& x, Vec& f, Vec& J, std::vector<int>& mask, int method) {
  if (const int status = AnalyticColumns(x, f, J, mask); status != 0) return status;
  const size_t n = x.size();
  const double b = std::max(Precision(), kEps);
  // The relative step balances truncation against rounding for each formula's order. At precision
  // 2.2e-16 it is about 1.5e-8 forward, 6e-6 central and 7e-4 extrapolated.
  const double c = method == 1 ? std::sqrt(b) : method == 2 ? std::cbrt(b) : std::pow(b, 0.2);
  if (method < 1 || method > 3) return 0;
  const Vec base = f;
  Vec w1, w2;
  for (size_t i = 0; i < n; ++i) {
    if (mask[i] != 0) continue;
    const double xi = x[i];
    double h = c * std::fabs(xi);
    // A parameter at zero has no magnitude to scale by, so the relative step serves as an absolute
    // one.
    if (h == 0) h = c;
    auto eval_at = [&](double offset, Vec& out) {
      x[i] = xi + offset;
      return Evaluate(x, out);
    };
    int status = 0;
    if (method == 1) {
      status = eval_at(h, f);
      if (status == 0)
        for (size_t j = 0; j < n; ++j) J[j * n + i] = (f[j] - base[j]) / h;
    } else if (method == 2) {
      status = eval_at(h, w1);
      if (status == 0) status = eval_at(-h, f);
      if (status == 0)
        for (size_t j = 0; j < n; ++j) J[j * n + i] = (w1[j] - f[j]) / (2 * h);
    } else {
      Vec fp2, fm2, fp1, fm1;
      status = eval_at(2 * h, fp2);
      if (status == 0) status = eval_at(-2 * h, fm2);
      if (status == 0) status = eval_at(h, fp1);
      if (status == 0) status = eval_at(-h, fm1);
      if (status == 0)
        for (size_t j = 0; j < n; ++j) {
          const double d2 = (fp2[j] - fm2[j]) / (4 * h);
          const double d1 = (fp1[j] - fm1[j]) / (2 * h);
          // Richardson extrapolation cancels the h squared error. For F = x^3 the central
          // quotients are 3x^2 + h^2 and 3x^2 + 4h^2, and (4 d1 - d2) / 3 gives exactly 3x^2.
          J[j * n + i] = (4 * d1 - d2) / 3;
        }
    }
    // x is put back before the status is looked at, so a failed evaluation still leaves x
    // undisplaced. f was used as scratch and may hold a displaced value on failure; the solvers'
    // Jacobian stages restore it from their saved copy.
    x[i] = xi;
    if (status != 0) return status;
    f = base;
  }
  return 0;
}

// Computes once per set of factors what does not depend on the radius, so that Step can be
// repeated cheaply. ready_ stays set until Reset, and stale vectors would be used if the factors
// changed without it.
void SolverDoglegHelper::Prepare() {
  if (ready_) return;
  ready_ = true;
  n_ = static_cast<int>(qtf_.size());
  const size_t n = static_cast<size_t>(n_);
  const size_t r = static_cast<size_t>(rank_);
  gaussNewton_.assign(n, 0.0);
  // Back substitution on the leading rank_ rows solves R p = -Q'f; components beyond the rank stay
  // 0.
  for (size_t ii = r; ii-- > 0;) {
    double s = -qtf_[ii];
    for (size_t k = ii + 1; k < r; ++k) s -= R_[ii * n + k] * gaussNewton_[k];
    gaussNewton_[ii] = s / R_[ii * n + ii];
  }
  Vec d(n);
  for (size_t i = 0; i < n; ++i) d[i] = scale_[i] * gaussNewton_[i];
  gnLength_ = optim::Norm(d);
  nu_ = 0;
  for (size_t i = 0; i < r; ++i) nu_ += qtf_[i] * qtf_[i];
  nu_ = std::sqrt(nu_);
  // g = R'Q'f, the gradient of |f|^2 / 2.
  Vec g(n, 0.0);
  for (size_t j = 0; j < n; ++j)
    for (size_t i = 0; i <= j; ++i) g[j] += R_[i * n + j] * qtf_[i];
  for (size_t i = 0; i < n; ++i) d[i] = g[i] / scale_[i];
  gamma_ = optim::Norm(d);
  Vec u(n), Ru(n, 0.0);
  for (size_t i = 0; i < n; ++i) u[i] = g[i] / (scale_[i] * scale_[i]);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i; j < n; ++j) Ru[i] += R_[i * n + j] * u[j];
  const double ruNorm = optim::Norm(Ru);
  // The model along -u is least at alpha = gamma^2 / |Ru|^2, because u'g equals gamma^2. The
  // scaled length of that Cauchy step is then alpha * gamma.
  const double alpha = ruNorm > 0 ? (gamma_ / ruNorm) * (gamma_ / ruNorm) : 0;
  cauchy_.assign(n, 0.0);
  rCauchy_.assign(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    cauchy_[i] = -alpha * u[i];
    rCauchy_[i] = -alpha * Ru[i];
  }
  cauchyLength_ = alpha * gamma_;
}

// Chooses the model's best point along the dogleg path within the radius. slope is the derivative
// of the squared residual along p, and predicted is the fall of the squared residual that the
// linear model promises.
bool SolverDoglegHelper::Step(Vec& p, double& length, double& slope, double& predicted, double radius,
                              Vec* predictedQtf) {
  Prepare();
  const size_t n = static_cast<size_t>(n_);
  p.assign(n, 0.0);
  Vec q(n, 0.0);
  const double nu2 = nu_ * nu_;
  // The full step solves the linear model exactly, so the predicted Q'f is zero and the whole of
  // nu2 is the expected reduction.
  if (radius >= gnLength_) {
    p = gaussNewton_;
    length = gnLength_;
    slope = -2 * nu2;
    predicted = nu2;
    if (predictedQtf) *predictedQtf = q;
    return true;
  }
  // With a zero scaled gradient there is no Cauchy direction, so the Gauss-Newton step is
  // shortened instead. At d = 0.5 half the residual remains, a quarter of its square, and the
  // predicted fall is 0.75 nu2.
  if (gamma_ == 0) {
    const double d = radius / gnLength_;
    for (size_t i = 0; i < n; ++i) {
      p[i] = d * gaussNewton_[i];
      q[i] = (1 - d) * qtf_[i];
    }
    length = radius;
    slope = -2 * d * nu2;
    predicted = (2 - d) * d * nu2;
  } else if (radius <= cauchyLength_) {
    const double e = radius / cauchyLength_;
    for (size_t i = 0; i < n; ++i) {
      p[i] = e * cauchy_[i];
      q[i] = qtf_[i] + e * rCauchy_[i];
    }
    length = radius;
    slope = -2 * e * cauchyLength_ * gamma_;
    predicted = (2 - e) * e * cauchyLength_ * gamma_;
  } else {
    Vec w(n), dw(n);
    for (size_t i = 0; i < n; ++i) {
      w[i] = gaussNewton_[i] - cauchy_[i];
      dw[i] = scale_[i] * w[i];
    }
    const double e = optim::Norm(dw);
    double sigma = 0;
    for (size_t i = 0; i < n; ++i) sigma += (scale_[i] * cauchy_[i] / cauchyLength_) * (dw[i] / e);
    const double f = cauchyLength_ / radius;
    const double qq = 1 - f * f;
    // tau places the point on the segment from the Cauchy to the Gauss-Newton point where the
    // scaled length equals the radius. The quadratic's root is written with a sum in the
    // denominator to avoid cancellation. With Cauchy length 3, radius 5, sigma 0 and e = 8, f is
    // 0.6, the distance along the segment is 4 and tau is 0.5.
    const double tau = qq / (std::sqrt((f * sigma) * (f * sigma) + qq) + f * sigma) * radius / e;
    for (size_t i = 0; i < n; ++i) {
      p[i] = cauchy_[i] + tau * w[i];
      // R times the Gauss-Newton step is -Q'f, so Q'f + R p collapses to this product.
      q[i] = (1 - tau) * (qtf_[i] + rCauchy_[i]);
    }
    length = radius;
    slope = -2 * (nu2 * tau + (1 - tau) * cauchyLength_ * gamma_);
    predicted = nu2 * (2 - tau) * tau + (1 - tau) * (1 - tau) * cauchyLength_ * gamma_;
  }
  if (predictedQtf) *predictedQtf = q;
  return false;
}

// dogleg_ is bound to members of this object, which must therefore be constructed before it and
// outlive it. Later code assigns new contents to these vectors, and the references stay valid.
NewtonLikeSolver::NewtonLikeSolver(VectorFunction& function)
    : function_(function), dogleg_(R_, qtf_, scale_, rank_) {
  int unknowns = 0;
  function_.GetSize(n_, unknowns);
  const size_t n = static_cast<size_t>(std::max(n_, 0));
  x_.assign(n, 0.0);
  f_.assign(n, 0.0);
  J_.assign(n * n, 0.0);
  Q_ = R_ = J_;
  qtf_ = columnNorms_ = step_ = predictedQtf_ = savedX_ = savedF_ = x_;
  scale_.assign(n, 1.0);
  mask_.assign(n, 0);
}

bool NewtonLikeSolver::EvaluateJacobian(int method) {
  // Works on a copy, so after a failure J_ and columnNorms_ still describe the last good Jacobian.
  Vec J = J_;
  std::fill(mask_.begin(), mask_.end(), 0);
  ++jacobianEvaluations_;
  if (function_.Jacobian(x_, f_, J, mask_, method) != 0) return false;
  const size_t n = static_cast<size_t>(n_);
  Vec norms(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    double s = 0;
    for (size_t j = 0; j < n; ++j) s += J[j * n + i] * J[j * n + i];
    norms[i] = std::sqrt(s);
    if (!std::isfinite(norms[i])) return false;
  }
  J_ = J;
  columnNorms_ = norms;
  return true;
}

bool NewtonLikeSolver::Factorise(const Vec& f) {
  householder_qr(J_, n_, Q_, R_);
  rcond_ = triangular_rcond(R_, n_);
  const size_t n = static_cast<size_t>(n_);
  for (size_t i = 0; i < n; ++i) {
    double s = 0;
    for (size_t j = 0; j < n; ++j) s += Q_[j * n + i] * f[j];
    qtf_[i] = s;
  }
  return rcond_ != 0;
}

// Point, function values and residual norm go back together, since the next trial's ratio is
// measured against residualNorm_.
void NewtonLikeSolver::RestoreTrial() {
  x_ = savedX_;
  f_ = savedF_;
  residualNorm_ = savedResidualNorm_;
}

void NewtonLikeSolver::UpdateScaledNorm() {
  Vec d(x_.size());
  for (size_t i = 0; i < d.size(); ++i) d[i] = scale_[i] * x_[i];
  scaledXNorm_ = optim::Norm(d);
}

bool NewtonLikeSolver::Start(const Vec& x0, int options, int method) {
  options_ = options;
  status_ = kOptRunning;
  iterations_ = 0;
  functionEvaluations_ = jacobianEvaluations_ = 0;
  if (static_cast<int>(x0.size()) != n_ || !all_finite(x0)) {
    status_ = kOptStartNA;
    return false;
  }
  x_ = x0;
  ++functionEvaluations_;
  if (function_.Evaluate(x_, f_) != 0) {
    status_ = kOptStartObjectiveNA;
    return false;
  }
  residualNorm_ = optim::Norm(f_);
  if (!std::isfinite(residualNorm_)) {
    status_ = kOptStartObjectiveNA;
    return false;
  }
  if (!EvaluateJacobian(method == 0 ? 1 : method)) {
    status_ = kOptStartGradientNA;
    return false;
  }
  double largest = 0;
  for (double v : columnNorms_) largest = std::max(largest, v);
  if (largest == 0) {
    status_ = kOptStartGradientSingular;
    return false;
  }
  for (int i = 0; i < n_; ++i) {
    const size_t u = static_cast<size_t>(i);
    // An all-zero column gets scale 1, because the dogleg divides by the scales.
    scale_[u] = (options_ & 0x200) && columnNorms_[u] > 0 ? columnNorms_[u] : 1.0;
  }
  UpdateScaledNorm();
  radius_ = scaledXNorm_ != 0 ? scaledXNorm_ : 1.0;
  if (!Factorise(f_)) {
    status_ = kOptStartGradientZero;
    return false;
  }
  successes_ = failures_ = slowSteps_ = 0;
  return true;
}

// Repeats trials until one is accepted or a status ends the run, so iterations_ counts calls that
// ran trials and functionEvaluations_ counts the evaluations themselves.
bool NewtonLikeSolver::Iterate(int method) {
  if (status_ != kOptRunning) return false;
  if (iterations_ >= iterationLimit_) {
    status_ = kOptIterationLimit;
    return false;
  }
  bool accepted = false;
  do {
    rank_ = n_;
    dogleg_.Reset();
    double slope = 0, predicted = 0;
    dogleg_.Step(step_, pnorm_, slope, predicted, radius_, &predictedQtf_);
    // The first radius is only a guess from the size of x, so it is cut to the length of the step
    // really taken.
    if (iterations_ == 0) radius_ = std::min(radius_, pnorm_);
    const double fnorm0 = residualNorm_;
    const double pred = predicted / (fnorm0 * fnorm0);
    savedX_ = x_;
    savedF_ = f_;
    savedResidualNorm_ = residualNorm_;
    for (int i = 0; i < n_; ++i) x_[static_cast<size_t>(i)] += step_[static_cast<size_t>(i)];
    bool failed = !all_finite(x_);
    if (!failed) {
      ++functionEvaluations_;
      failed = function_.Evaluate(x_, f_) != 0;
    }
    if (failed) {
      // NA marks a trial that could not be evaluated; BroydenSolver::JacobianStage recognises it
      // by testing residualNorm_.
      residualNorm_ = na_value();
    } else {
      residualNorm_ = optim::Norm(f_);
      failed = !std::isfinite(residualNorm_);
    }
    // Relative fall of the squared residual: from norm 2 to 1 it is 0.75. A tenfold or larger
    // growth is set to -1, which also keeps the squares from overflowing.
    const double actual = !failed && residualNorm_ < 10 * fnorm0 ? 1 - (residualNorm_ / fnorm0) * (residualNorm_ / fnorm0)
                                                                 : -1;
    // At an exact root pred is 0/0; the comparison is false for NaN, so the ratio becomes 0.
    const double ratio = pred > 0 ? actual / pred : 0;
    bool success = false;
    if (!failed && ratio >= 0.1) {
      ++successes_;
      failures_ = 0;
      // The radius grows after two successes in a row with good agreement, and then to at least
      // twice the last step length.
      if (ratio >= 0.5 && successes_ >= 2) radius_ = std::max(radius_, 2 * pnorm_);
      accepted = true;
      success = true;
    } else {
      successes_ = 0;
      ++failures_;
      radius_ /= 2;
      // A step with a ratio from 1e-4 up to 0.1 is still kept, although it counts as a failure and
      // the radius has been halved.
      accepted = !failed && ratio >= 1e-4;
    }
    slowSteps_ = !failed && actual >= 0.001 ? 0 : slowSteps_ + 1;
    if (failed) accepted = false;
    // From here x_, f_ and residualNorm_ may be the restored ones, so the stopping tests below
    // judge the point that is kept.
    accepted = JacobianStage(accepted, success ? 0 : failures_, method == 0 ? 3 : method);
    if (options_ & 0x200)
      for (int i = 0; i < n_; ++i)
        scale_[static_cast<size_t>(i)] = std::max(scale_[static_cast<size_t>(i)], columnNorms_[static_cast<size_t>(i)]);
    // A step tiny relative to x also ends the run as converged, whatever the residual. Rejected
    // trials can reach this test too, since halving the radius shortens pnorm_.
    if (std::fabs(residualNorm_) <= std::max(functionTolerance_, 0.0)) status_ = kOptConverged;
    else if (pnorm_ <= std::max(stepTolerance_, kEps) * scaledXNorm_) status_ = kOptConverged;
    else if (slowSteps_ == 80) status_ = kOptNoProgress;
  } while (status_ == kOptRunning && !accepted);
  ++iterations_;
  return status_ == kOptRunning;
}

bool NewtonLikeSolver::Solve(const Vec& x0, int options, int method) {
  if (Start(x0, options, method))
    while (Iterate(method)) {
    }
  return OptConverged(status_);
}

bool NewtonSolver::JacobianStage(bool accepted, int, int method) {
  // The restore comes first because the Jacobian is evaluated at x_ and must belong to the point
  // that is kept.
  if (!accepted) RestoreTrial();
  if (!EvaluateJacobian(method)) {
    RestoreTrial();
    return false;
  }
  Factorise(f_);
  if (accepted) UpdateScaledNorm();
  return accepted;
}

bool BroydenSolver::Start(const Vec& x0, int options, int method) {
  const bool running = NewtonLikeSolver::Start(x0, options, method);
  jacobianFailed_ = false;
  jacobianFresh_ = true;
  return running;
}

// Adds the rank-one term that makes the new Jacobian reproduce the observed change of F along the
// last step. It needs f_ at the trial point and the pnorm_ and predictedQtf_ of that step, so it
// must run before RestoreTrial.
void NewtonLikeSolver::BroydenUpdate(bool accepted) {
  const size_t n = static_cast<size_t>(n_);
  // w = Q'f at the trial point.
  Vec w(n, 0.0);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) w[i] += Q_[j * n + i] * f_[j];
  // qtf_ follows the point that is kept; after a rejected trial it still refers to the old one.
  if (accepted) qtf_ = w;
  Vec v(n);
  for (size_t i = 0; i < n; ++i) {
    // The difference is what the linear model missed, in the basis of Q. Since v'p equals pnorm_,
    // adding w v' to R changes R p by exactly that miss.
    w[i] = (w[i] - predictedQtf_[i]) / pnorm_;
    v[i] = scale_[i] * scale_[i] * step_[i] / pnorm_;
  }
  // R + w v' = Q1 R1: rotate w to a multiple of e1 from the bottom (R becomes upper
  // Hessenberg), add the rank-one term to the first row, rotate the Hessenberg back.
  auto rotate_rows = [&](size_t a, size_t b, double c, double s) {
    for (size_t j = 0; j < n; ++j) {
      const double ra = R_[a * n + j], rb = R_[b * n + j];
      R_[a * n + j] = c * ra + s * rb;
      R_[b * n + j] = -s * ra + c * rb;
    }
    // The same rotation goes to the rows of R, to Q'f and to the columns of Q, so the product QR
    // and the meaning of qtf_ are unchanged.
    const double qa = qtf_[a], qb = qtf_[b];
    qtf_[a] = c * qa + s * qb;
    qtf_[b] = -s * qa + c * qb;
    for (size_t r = 0; r < n; ++r) {
      const double ca = Q_[r * n + a], cb = Q_[r * n + b];
      Q_[r * n + a] = c * ca + s * cb;
      Q_[r * n + b] = -s * ca + c * cb;
    }
  };
  // Going upwards keeps the fill-in of R to one subdiagonal; a top-down sweep could not gather w
  // in its first element.
  for (size_t k = n; k-- > 1;) {
    double c, s;
    givens(w[k - 1], w[k], c, s);
    const double a = w[k - 1], b = w[k];
    w[k - 1] = c * a + s * b;
    w[k] = 0;
    rotate_rows(k - 1, k, c, s);
  }
  for (size_t j = 0; j < n; ++j) R_[j] += w[0] * v[j];
  for (size_t k = 0; k + 1 < n; ++k) {
    double c, s;
    givens(R_[k * n + k], R_[(k + 1) * n + k], c, s);
    rotate_rows(k, k + 1, c, s);
    R_[(k + 1) * n + k] = 0;
  }
  for (size_t i = 0; i < n; ++i) columnNorms_[i] = R_[i * n + i];
}

bool BroydenSolver::JacobianStage(bool accepted, int failures, int method) {
  // Four failures in a row with an updated Jacobian lead to a recomputation. A fresh one is not
  // recomputed, as it already belongs to the current point.
  if (!jacobianFailed_ && (jacobianFresh_ || failures < 4)) {
    const bool trialFailed = !std::isfinite(residualNorm_);
    // A failed trial has no values to learn from, and a fresh Jacobian is kept as it is; in both
    // cases the smaller radius alone changes the next trial.
    if (!accepted && (trialFailed || jacobianFresh_)) {
      RestoreTrial();
      return false;
    }
    BroydenUpdate(accepted);
    jacobianFresh_ = false;
    if (accepted) UpdateScaledNorm();
    else RestoreTrial();
    return accepted;
  }
  if (!accepted) {
    // x_ and f_ are restored before the Jacobian is evaluated, since it is taken at x_ and uses f_
    // as the base of its differences.
    x_ = savedX_;
    f_ = savedF_;
  }
  jacobianFailed_ = !EvaluateJacobian(method);
  if (!jacobianFailed_) {
    Factorise(accepted ? f_ : savedF_);
    jacobianFresh_ = true;
    if (accepted) UpdateScaledNorm();
    else RestoreTrial();
    return accepted;
  }
  jacobianFresh_ = false;
  RestoreTrial();
  return false;
}
