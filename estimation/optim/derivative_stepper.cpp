/*
 * Computes gradients, Hessians and Jacobians by finite differences, filling in whatever the caller
 * does not supply analytically. Coroutine bodies displace x, yield for an evaluation, and read the
 * result through pointers bound on each call. For a scalar function, AdvanceBody first differences
 * supplied gradients, then function values for the gradient and second derivatives, and last the
 * cross terms, which rely on the earlier results. Each stage puts back x, f and the supplied
 * gradient for the next one. NA marks an entry still to be computed.
 */
#include "estimation/optim/derivative_stepper.h"

#include <algorithm>
#include <cmath>

#include "core/matrix/na.h"

namespace {

using Vec = optim::Vec;

// Catches infinities as well as NaNs, while missing() asks only for the NA marker, so a supplied
// infinity is not recomputed.
bool bad(double v) { return !std::isfinite(v); }
bool missing(double v) { return is_na_exact(v); }
bool any_bad(const Vec& v) {
  for (double x : v)
    if (bad(x)) return true;
  return false;
}
void fill_na(Vec& v) { std::fill(v.begin(), v.end(), na_value()); }

// How many displaced evaluations a difference takes, its relative step and the accuracy it gives.
struct DifferenceStencil {
  int points;
  double relStep;
  double achievedAccuracy;
};

// Wider stencils cancel more truncation error and so can afford larger steps. With precision
// 2.2e-16 the relative steps are about 1.2e-7, 6.1e-6 and 1.2e-4.
DifferenceStencil StencilForAccuracy(double accuracy, double precision) {
  if (accuracy >= 1e-4) return {1, 8 * std::sqrt(precision), 1e-4};
  if (accuracy >= 1e-6) return {2, std::cbrt(precision), 1e-6};
  return {4, std::pow(precision, 0.25), DerivativeStepper::kMachinePrecision};
}

// The derivative at entry i from the values displaced by +h/-h (and +2h/-2h for four points): the
// central difference, Richardson-extrapolated where four points exist, or a one-sided difference
// against the undisplaced value where one side is missing.
double DifferenceQuotient(const Vec& plus, const Vec& minus, const Vec& plus2, const Vec& minus2, double base,
                          size_t i, double h, int points) {
  if (!bad(plus[i]) && !bad(minus[i])) {
    double v = (plus[i] - minus[i]) / (2 * h);
    // plus2 and minus2 may be empty unless points is 4, so that test must come first. For x³ at 0
    // with h = 1 the slopes are 1 and 4, and (4 * 1 - 4) / 3 gives the true 0.
    if (points == 4 && !bad(plus2[i]) && !bad(minus2[i])) v = (4 * v - (plus2[i] - minus2[i]) / (4 * h)) / 3;
    return v;
  }
  if (!bad(plus[i])) return (plus[i] - base) / h;
  if (!bad(minus[i])) return (base - minus[i]) / h;
  return na_value();
}

}  // namespace

// order selects the results: from 1 the gradient, from 1.5 also the diagonal second derivatives,
// from 1.75 the full Hessian. A negative maxAnalyticOrder keeps the earlier setting.
void DerivativeStepper::Init(int n, double order, int maxAnalyticOrder, double accuracy, bool stopOnNA,
                             double precision) {
  // The old run goes first, since its body works on the buffers resized below.
  run_.Destroy();
  mode_ = 0;
  n_ = n;
  order_ = order;
  if (order >= 1) {
    savedGradient_.assign(static_cast<size_t>(n), na_value());
    gradient_.assign(static_cast<size_t>(n), na_value());
    diagonal_.assign(static_cast<size_t>(n), na_value());
  }
  if (order >= 1.75) hessian_.assign(static_cast<size_t>(n) * n, na_value());
  if (maxAnalyticOrder >= 0) maxAnalyticOrder_ = maxAnalyticOrder;
  SetAccuracy(accuracy, stopOnNA, precision);
}

// Columns of the Jacobian lie one after another, rows values each. derivScale multiplies only
// columns supplied analytically.
void DerivativeStepper::InitJacobian(int rows, int n, double order, int maxAnalyticOrder, double accuracy,
                                     bool stopOnNA, double precision, double derivScale) {
  jacobianRun_.Destroy();
  mode_ = 1;
  rows_ = rows;
  n_ = n;
  order_ = order;
  savedValues_.assign(static_cast<size_t>(rows), na_value());
  jacobian_.assign(static_cast<size_t>(rows) * n, na_value());
  if (maxAnalyticOrder >= 0) maxAnalyticOrder_ = maxAnalyticOrder;
  derivScale_ = derivScale;
  SetAccuracy(accuracy, stopOnNA, precision);
}

// A non-finite accuracy or precision keeps the earlier value. Accuracy 0 asks for supplied
// derivatives instead of numeric ones, except for the second derivatives of order 1.5.
void DerivativeStepper::SetAccuracy(double accuracy, bool stopOnNA, double precision) {
  if (!bad(accuracy)) accuracy_ = accuracy;
  if (!bad(precision)) precision_ = std::max(precision, kMachinePrecision);
  stopOnNA_ = stopOnNA;
  achievedAccuracy_ = 0;
  stepped_ = false;
  naDerivative_ = false;
  requestedOrder_ = std::floor(std::min(maxAnalyticOrder_, order_));
}

// The step grows with |xi|: 50 at a relative step of 1.2e-4 moves by 0.006. At 0 there is no
// scale, so an absolute step is used.
double DerivativeStepper::StepFor(double xi, double relStep, bool absoluteAtZero) const {
  if (xi == 0) return absoluteAtZero ? 0.001 : std::max(relStep, kMinimumStep);
  return std::max(std::fabs(xi) * relStep, kMinimumStep);
}

// Returns true without resuming the body: this first request is for the function at the
// undisplaced x.
bool DerivativeStepper::Start(Vec& x, double& f, Vec* g, Vec* H) {
  Bind(x, f, g, H);
  stepped_ = false;
  naDerivative_ = false;
  fill_na(gradient_);
  fill_na(diagonal_);
  fill_na(hessian_);
  f = na_value();
  // Entries the caller leaves at NA are later seen as not supplied and computed numerically.
  if (g) fill_na(*g);
  if (H) fill_na(*H);
  run_.Destroy();
  if (any_bad(x)) {
    naDerivative_ = true;
    return false;
  }
  requestedOrder_ = std::min(maxAnalyticOrder_, order_);
  run_ = AdvanceBody();
  return true;
}

// The bodies keep a reference to x across yields, so the same x vector must be passed throughout a
// run.
bool DerivativeStepper::Advance(Vec& x, double& f, Vec* g, Vec* H) {
  if (!run_.Active()) return Start(x, f, g, H);
  Bind(x, f, g, H);
  return run_.Resume();
}

Resumable DerivativeStepper::AdvanceBody() {
  // The base point has been evaluated when the body first runs.
  if (bad(*f_)) {
    naDerivative_ = true;
  } else if (accuracy_ == 0 && order_ >= 1) {
    // With accuracy 0 nothing will be differenced here, so an incomplete supplied gradient or
    // Hessian already counts as an NA derivative.
    if (!g_ || any_bad(*g_)) naDerivative_ = true;
    if (order_ >= 1.75 && (!H_ || any_bad(*H_))) naDerivative_ = true;
  }
  // Supplied derivatives stand as they are; nothing numeric is wanted or possible.
  if (mode_ == 1 || naDerivative_ || (accuracy_ == 0 && order_ != 1.5)) co_return;
  base_ = *f_;
  // Tells the caller that gradients are wanted at the displaced points; it drops to 0 below, where
  // function values are enough.
  requestedOrder_ = 1;
  if (order_ >= 1.75 && maxAnalyticOrder_ >= 1 && g_) {
    Resumable sub = GradientDiffBody();
    while (sub.Resume()) co_yield 0;
    for (int i = 0; i < n_; ++i) {
      const double hii = hessian_[static_cast<size_t>(i) * n_ + i];
      // Passing the diagonal on spares GradientBody the second-derivative steps for these entries.
      if (missing(diagonal_[static_cast<size_t>(i)])) diagonal_[static_cast<size_t>(i)] = hii;
    }
  }
  requestedOrder_ = 0;
  if (order_ >= 1) {
    Resumable sub = GradientBody(order_ >= 1.5);
    while (sub.Resume()) co_yield 0;
    if (order_ >= 1.75)
      for (int i = 0; i < n_; ++i) {
        double& hii = hessian_[static_cast<size_t>(i) * n_ + i];
        // Must precede CrossBody, whose single-corner formula reads the Hessian's diagonal.
        if (missing(hii)) hii = diagonal_[static_cast<size_t>(i)];
      }
  }
  if (order_ >= 1.75) {
    Resumable sub = CrossBody();
    while (sub.Resume()) co_yield 0;
  }
  // Without any displaced evaluation the results are the supplied ones and no difference accuracy
  // applies.
  if (!stepped_) achievedAccuracy_ = 0;
  GetResults(*f_, g_, H_);
}

// Hands over the merged buffers, so supplied entries and numeric ones reach the caller together.
void DerivativeStepper::GetResults(double& f, Vec* g, Vec* H) {
  f = base_;
  if (order_ >= 1 && g) *g = gradient_;
  if (order_ >= 1.75 && H) *H = hessian_;
}

// Moves one coordinate at a time and gets slope and curvature from the same evaluations. Supplied
// gradient entries are kept; with secondOrder their coordinate is still stepped if the diagonal
// entry is missing.
Resumable DerivativeStepper::GradientBody(bool secondOrder) {
  if (bad(*f_)) co_return;
  base_ = *f_;
  if (g_) {
    savedGradient_ = *g_;
    gradient_ = *g_;
  } else {
    fill_na(gradient_);
  }
  if (g_ && !any_bad(*g_) && !secondOrder) co_return;
  const double eps = precision_;
  int points;
  double direction, relStep;
  achievedAccuracy_ = 0;
  bool gradientIncomplete = false;
  for (double v : gradient_) gradientIncomplete = gradientIncomplete || missing(v);
  // The cheapest scheme, one backward difference, gives no curvature and so is ruled out when
  // second derivatives are wanted.
  if (accuracy_ >= 1e-4 && !secondOrder) {
    points = 1;
    direction = -1;
    relStep = 8 * std::sqrt(eps);
    achievedAccuracy_ = 1e-4;
  } else if (accuracy_ >= 1e-6 || (accuracy_ == 0 && secondOrder)) {
    points = 2;
    direction = -1;
    relStep = std::cbrt(eps);
    // If the supplied gradient is complete, only curvature is numeric and the gradient's accuracy
    // is not lowered.
    if (!secondOrder || gradientIncomplete) achievedAccuracy_ = 1e-6;
  } else {
    points = 4;
    direction = -2;
    relStep = std::pow(eps, 0.25);
    if (!secondOrder || gradientIncomplete) achievedAccuracy_ = kMachinePrecision;
  }
  Vec& x = *x_;
  for (int i = 0; i < n_; ++i) {
    const size_t ui = static_cast<size_t>(i);
    if (!missing(gradient_[ui]) && !(secondOrder && missing(diagonal_[ui]))) continue;
    stepped_ = true;
    const double xi = x[ui];
    double h = StepFor(xi, relStep, false);
    const double f0 = base_;
    double fm = na_value(), fp = na_value(), fm2 = na_value(), fp2 = na_value();
    double extra = na_value(), offset = 0;
    bool richardson = points == 4;
    double D2 = na_value(), S2 = na_value();
    // The first displacement; a value off the domain of finite numbers turns the side.
    x[ui] = xi + direction * h;
    // A negative h needs no special formulas below, because the differences divide by the signed
    // h.
    if (bad(x[ui])) {
      h = -h;
      x[ui] = xi + direction * h;
    }
    if (points == 4) {
      co_yield 0;
      fm2 = *f_;
      x[ui] = xi + 2 * h;
      co_yield 0;
      fp2 = *f_;
      D2 = (fp2 - fm2) / (4 * h);
      // D2 is bad as soon as either far value is.
      if (bad(D2)) {
        // One far side failed: it serves as the extra point and the near scheme takes over.
        if (!bad(fm2)) {
          // offset must be taken before h shrinks: at xi = 2 with eps 2.2e-16 it is about -4.9e-4,
          // while the new h is about 1.2e-5.
          extra = fm2;
          offset = -2 * h;
        } else if (!bad(fp2)) {
          extra = fp2;
          offset = 2 * h;
        }
        h = xi == 0 ? std::cbrt(eps) : std::max(std::cbrt(eps) * std::fabs(xi), kMinimumStep);
        richardson = false;
      } else {
        const double second = fp2 - 2 * f0 + fm2;
        S2 = second / (4 * h * h);
        // At f0 = 1 and eps 2.2e-16 the threshold is about 2.3e-13. The second test holds only
        // when relStep would really enlarge the step, as for |xi| below 1.
        if (std::fabs(second) < std::fabs(f0) * eps * 1024 && relStep > std::fabs(h)) {
          // The difference is noise: a larger absolute step without extrapolation.
          offset = h;
          h = relStep;
          richardson = false;
        }
      }
      x[ui] = xi - h;
    }
    co_yield 0;
    fm = *f_;
    // With one point the forward side is tried only if the backward value failed.
    if (points > 1 || bad(fm)) {
      x[ui] = xi + h;
      co_yield 0;
      fp = *f_;
    }
    // One side failed, so a third point is taken at 4h on the good side to recover the curvature.
    if (points == 2 && (bad(fm) != bad(fp)) && bad(extra)) {
      offset = bad(fm) ? 4 * h : -4 * h;
      x[ui] = xi + offset;
      co_yield 0;
      extra = *f_;
    }
    double c = na_value(), b = na_value();
    if (!bad(fm) && !bad(fp)) {
      c = (fp - fm) / (2 * h);
      const double second = fp - 2 * f0 + fm;
      b = second / (h * h);
      if (richardson) {
        // The error of the central difference grows with h², so weights 4 and -1 over 3 cancel its
        // leading term between steps h and 2h.
        c = (4 * c - D2) / 3;
        // If the near second difference is lost in rounding, the estimate from the wider spacing
        // is used alone.
        b = std::fabs(second) >= std::fabs(f0) * eps * 1024 ? (4 * b - S2) / 3 : S2;
      }
    } else if (!bad(fm)) {
      const double c0 = (f0 - fm) / h;
      // Removes the bias of the one-sided slope. For x² at 0 with h = 1, fm = 1 gives c0 = -1; the
      // extra value 16 at -4 gives b = 12 * (8/3) / 16 = 2, and c becomes -1 + 1 = 0.
      if (!bad(extra) && offset != 0) b = (extra - f0 - offset * c0) * (2 * offset / (offset + h)) / (offset * offset);
      c = bad(b) ? c0 : c0 + b * h / 2;
    } else if (!bad(fp)) {
      const double c0 = (fp - f0) / h;
      if (!bad(extra) && offset != 0) b = (extra - f0 - offset * c0) * (2 * offset / (offset - h)) / (offset * offset);
      c = bad(b) ? c0 : c0 - b * h / 2;
    }
    if (missing(gradient_[ui])) gradient_[ui] = c;
    diagonal_[ui] = b;
    // Restored before the next coordinate moves and before a stop, so x leaves the loop
    // undisplaced.
    x[ui] = xi;
    if (bad(c)) {
      naDerivative_ = true;
      if (stopOnNA_) break;
    }
  }
  *f_ = base_;
  // The caller may have overwritten g at displaced points; CrossBody saves it again from here.
  if (g_) *g_ = savedGradient_;
}

// Fills missing off-diagonal entries from points displaced in two coordinates, mirroring each into
// the other triangle. The fallback needs gradient_ and the Hessian's diagonal, so GradientBody
// must have run before.
Resumable DerivativeStepper::CrossBody() {
  if (bad(*f_)) co_return;
  base_ = *f_;
  if (g_) savedGradient_ = *g_;
  // At coarse accuracy one good corner is enough; otherwise four are wanted.
  const bool four = accuracy_ < 1e-4;
  const double relStep = four ? std::pow(precision_, 0.25) : std::cbrt(precision_);
  Vec& x = *x_;
  const size_t n = static_cast<size_t>(n_);
  for (int j = 0; j < n_ && !(naDerivative_ && stopOnNA_); ++j) {
    for (int i = j + 1; i < n_; ++i) {
      double& hij = hessian_[static_cast<size_t>(i) * n + j];
      if (!missing(hij)) continue;
      stepped_ = true;
      const double xi = x[static_cast<size_t>(i)], xj = x[static_cast<size_t>(j)];
      double hi = StepFor(xi, relStep, true), hj = StepFor(xj, relStep, true);
      if (bad(xi + hi) || bad(xi - hi)) hi = -hi;
      if (bad(xj + hj) || bad(xj - hj)) hj = -hj;
      const int si[4] = {1, 1, -1, -1};
      const int sj[4] = {1, -1, -1, 1};
      double corner[4];
      int count = 0;
      for (int k = 0; k < 4; ++k) {
        x[static_cast<size_t>(i)] = xi + si[k] * hi;
        x[static_cast<size_t>(j)] = xj + sj[k] * hj;
        co_yield 0;
        corner[k] = *f_;
        ++count;
        // The coarse scheme stops at its first good corner, the four-corner scheme at its first
        // bad one.
        if (!four && !bad(corner[k])) break;
        if (four && bad(corner[k])) break;
      }
      x[static_cast<size_t>(i)] = xi;
      x[static_cast<size_t>(j)] = xj;
      double value = na_value();
      if (count == 4 && !bad(corner[0]) && !bad(corner[1]) && !bad(corner[2]) && !bad(corner[3])) {
        // For x * y at 0 with unit steps the corners are 1, -1, 1, -1, giving (1 + 1) / 2 = 1.
        value = ((corner[0] - corner[1]) / (2 * hj) - (corner[3] - corner[2]) / (2 * hj)) / (2 * hi);
      } else {
        for (int k = 0; k < count; ++k) {
          if (bad(corner[k])) continue;
          const double gi = gradient_[static_cast<size_t>(i)], gj = gradient_[static_cast<size_t>(j)];
          const double Hii = hessian_[static_cast<size_t>(i) * n + i], Hjj = hessian_[static_cast<size_t>(j) * n + j];
          // Taking the first-order and pure second-order terms out of the change at one corner
          // leaves the mixed term. A NA gradient or diagonal entry makes the result NA too.
          value = (corner[k] - base_ - sj[k] * hj * gj - si[k] * hi * gi - 0.5 * hi * hi * Hii - 0.5 * hj * hj * Hjj) /
                  (si[k] * sj[k] * hi * hj);
          break;
        }
      }
      hij = value;
      hessian_[static_cast<size_t>(j) * n + i] = value;
      if (bad(value)) {
        naDerivative_ = true;
        if (stopOnNA_) break;
      }
    }
  }
  *f_ = base_;
  if (g_) *g_ = savedGradient_;
}

// Builds Hessian rows from differences of the caller's gradient, needing far fewer evaluations
// than function values would. Entries it cannot fill stay NA for GradientBody and CrossBody.
Resumable DerivativeStepper::GradientDiffBody() {
  const size_t n = static_cast<size_t>(n_);
  if (H_) {
    hessian_ = *H_;
    bool complete = true;
    // The diagonal entry stands for its whole row: if present, the row is taken as supplied and
    // not stepped.
    for (int i = 0; i < n_; ++i) complete = complete && !missing(hessian_[static_cast<size_t>(i) * n + i]);
    if (complete) co_return;
  } else {
    fill_na(hessian_);
  }
  if (bad(*f_) || !g_) co_return;
  bool anyPresent = false;
  for (double v : *g_) anyPresent = anyPresent || !bad(v);
  if (!anyPresent) co_return;
  base_ = *f_;
  savedGradient_ = *g_;
  const DifferenceStencil stencil = StencilForAccuracy(accuracy_, precision_);
  const int points = stencil.points;
  const double relStep = stencil.relStep;
  achievedAccuracy_ = stencil.achievedAccuracy;
  Vec& x = *x_;
  Vec gm2, gp2, gm, gp;
  const double savedRequested = requestedOrder_;
  requestedOrder_ = 1;
  for (int i = 0; i < n_; ++i) {
    const size_t ui = static_cast<size_t>(i);
    if (!missing(hessian_[ui * n + ui])) continue;
    stepped_ = true;
    const double xi = x[ui];
    const double h = StepFor(xi, relStep, true);
    auto displace = [&](double offset) {
      x[ui] = xi + offset;
      // Cleared so that a component the caller fails to set shows as NA instead of keeping the
      // value from the previous point.
      fill_na(*g_);
    };
    if (points == 4) {
      displace(-2 * h);
      co_yield 0;
      gm2 = *g_;
      displace(2 * h);
      co_yield 0;
      gp2 = *g_;
    }
    if (points >= 2) {
      displace(-h);
      co_yield 0;
      gm = *g_;
    } else {
      // An all-NA minus side makes DifferenceQuotient fall back to the forward difference.
      gm.assign(n, na_value());
    }
    displace(h);
    co_yield 0;
    gp = *g_;
    x[ui] = xi;
    bool columnNA = false;
    for (int k = 0; k < n_; ++k) {
      const size_t uk = static_cast<size_t>(k);
      // A component missing at the base point was not supplied, so it must not count as a failed
      // difference.
      if (bad(savedGradient_[uk])) continue;
      const double v = DifferenceQuotient(gp, gm, gp2, gm2, savedGradient_[uk], uk, h, points);
      double& hik = hessian_[ui * n + uk];
      double& hki = hessian_[uk * n + ui];
      // Steps in i and in k both estimate the same entry; the second is averaged with the first,
      // so 2.0 and 2.2 give 2.1, and symmetry is kept.
      const double merged = missing(hik) ? v : 0.5 * (v + hik);
      hik = hki = merged;
      if (bad(merged)) columnNA = true;
    }
    if (columnNA) {
      naDerivative_ = true;
      if (stopOnNA_) break;
    }
  }
  // Both this and the base values go back before the next stage reads them.
  requestedOrder_ = savedRequested;
  *f_ = base_;
  *g_ = savedGradient_;
}

// Unlike Advance, the body runs at once, so values must already hold the result at the undisplaced
// x on the first call. columns is used only by the call that starts a run.
bool DerivativeStepper::JacobianStep(Vec& x, Vec& values, const std::vector<const double*>* columns) {
  x_ = &x;
  values_ = &values;
  if (!jacobianRun_.Active()) jacobianRun_ = JacobianBody(columns);
  return jacobianRun_.Resume();
}

// Copies supplied columns first, before any yield, then differences the remaining ones row by row
// with the stencil chosen from the accuracy.
Resumable DerivativeStepper::JacobianBody(const std::vector<const double*>* columns) {
  if (order_ == 0) co_return;
  Vec& x = *x_;
  const size_t rows = static_cast<size_t>(rows_);
  if (any_bad(x)) {
    naDerivative_ = true;
    co_return;
  }
  naDerivative_ = false;
  stepped_ = false;
  std::vector<bool> analytic(static_cast<size_t>(n_), false);
  bool all = true;
  for (int j = 0; j < n_; ++j) {
    const double* col = columns && static_cast<int>(columns->size()) > j ? (*columns)[static_cast<size_t>(j)] : nullptr;
    if (maxAnalyticOrder_ >= 1 && col) {
      analytic[static_cast<size_t>(j)] = true;
      bool colNA = false;
      for (size_t t = 0; t < rows; ++t) {
        // A zero scale gives exact zeros even where the supplied column holds NA, which a product
        // would carry through.
        const double v = derivScale_ == 0 ? 0.0 : col[t] * derivScale_;
        jacobian_[static_cast<size_t>(j) * rows + t] = v;
        colNA = colNA || bad(v);
      }
      if (colNA) {
        naDerivative_ = true;
        if (stopOnNA_) co_return;
      }
    } else {
      all = false;
    }
  }
  // With accuracy 0, columns that were not supplied keep what jacobian_ already holds.
  if (all || accuracy_ == 0) co_return;
  savedValues_ = *values_;
  const DifferenceStencil stencil = StencilForAccuracy(accuracy_, precision_);
  const int points = stencil.points;
  const double relStep = stencil.relStep;
  achievedAccuracy_ = stencil.achievedAccuracy;
  Vec vm2, vp2, vm, vp;
  for (int j = 0; j < n_; ++j) {
    const size_t uj = static_cast<size_t>(j);
    if (analytic[uj]) continue;
    stepped_ = true;
    const double xj = x[uj];
    const double h = StepFor(xj, relStep, true);
    auto displace = [&](double offset) {
      x[uj] = xj + offset;
      // Rows left unset at this point then read as NA rather than as the previous point's values.
      fill_na(*values_);
    };
    if (points == 4) {
      displace(-2 * h);
      co_yield 0;
      vm2 = *values_;
      displace(2 * h);
      co_yield 0;
      vp2 = *values_;
    }
    if (points >= 2) {
      displace(-h);
      co_yield 0;
      vm = *values_;
    } else {
      vm.assign(rows, na_value());
    }
    displace(h);
    co_yield 0;
    vp = *values_;
    // Put back before the quotients, so a stop on NA also leaves x undisplaced.
    x[uj] = xj;
    bool colNA = false;
    for (size_t t = 0; t < rows; ++t) {
      // Each row picks its own formula, so one failed value makes only that row one-sided.
      const double v = DifferenceQuotient(vp, vm, vp2, vm2, savedValues_[t], t, h, points);
      jacobian_[uj * rows + t] = v;
      colNA = colNA || bad(v);
    }
    if (colNA) {
      naDerivative_ = true;
      if (stopOnNA_) break;
    }
  }
  *values_ = savedValues_;
  requestedOrder_ = std::floor(std::min(maxAnalyticOrder_, order_));
}
