/*
 * Fits exponential smoothing by repeated passes over the sample. Run picks an estimation routine,
 * which sets starting values and tries parameters through Evaluate; that method records the
 * parameters, level and trend whenever the mean squared error falls. Trial passes overwrite the
 * fitted values and seasonal factors, so a last pass with the best parameters must come before
 * Forecast extends them. Evaluate returns false both for an error and for no improvement, which is
 * why callers check the error state separately.
 */
#include "analysis/series_procs/exp_smoothing.h"

#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

// Parameters are stored in the order alpha, beta, gamma, so this count is the length of the part
// in use of fixed_, current_ and best_.
int smooth_parameter_count(SmoothMethod method) {
  switch (method) {
    case SmoothMethod::kSingle:
    case SmoothMethod::kDouble:
      return 1;
    case SmoothMethod::kHoltWinters:
      return 2;
    default:
      return 3;
  }
}

const char* smooth_method_name(SmoothMethod method) {
  switch (method) {
    case SmoothMethod::kSingle: return "Single Exponential";
    case SmoothMethod::kHoltWinters: return "Holt-Winters No Seasonal";
    case SmoothMethod::kHwMultiplicative: return "Holt-Winters Multiplicative Seasonal";
    case SmoothMethod::kHwAdditive: return "Holt-Winters Additive Seasonal";
    case SmoothMethod::kDouble: return "Double Exponential";
  }
  return "";
}

// The values are held by reference, so the caller's vector must outlive the run.
SmoothRun::SmoothRun(SmoothMethod method, const std::vector<double>& values, int first, int last, int cycle,
                     double alpha, double beta, double gamma)
    : method_(method), values_(values), first_(first), last_(last), fixed_{alpha, beta, gamma} {
  cycle_ = Seasonal() ? cycle : 0;
  // The factor applied at t sits at index t and its update goes to t + cycle_, hence the extra
  // cycle at the end.
  seasonal_.assign(values.size() + cycle_, 0.0);
  output_.assign(values.size(), dNA);
}

// Brings one cycle of factors to mean 1 by scaling, or to mean 0 by shifting: additive factors 1,
// 2, 3, 6 become -2, -1, 0, 3.
void SmoothRun::Renormalise(int from) {
  double mean = 0.0;
  for (int p = 0; p < cycle_; ++p) mean += seasonal_[from + p];
  mean /= cycle_;
  if (method_ == SmoothMethod::kHwMultiplicative) {
    if (mean == 0.0) {
      SetError(kErrDivisionByZero);
      return;
    }
    for (int p = 0; p < cycle_; ++p) seasonal_[from + p] *= 1.0 / mean;
  } else {
    for (int p = 0; p < cycle_; ++p) seasonal_[from + p] -= mean;
  }
}

// Makes one pass with current_ and returns true only if the error fell. Modes below 2 are search
// trials; mode 2 is the final pass, which runs even when current_ equals best_. The starting
// factors survive, since updates are written from first_ + cycle_ on.
bool SmoothRun::Evaluate(int mode) {
  if (ErrorCode()) return false;
  const int params = smooth_parameter_count(method_);
  if (mode < 2) {
    bool same = true;
    for (int p = 0; p < params; ++p) same = same && current_[p] == best_[p];
    if (same) return false;
  }
  const double alpha = current_[0], beta = current_[1];
  // With alpha at 1 the level absorbs the whole observation and the factors repeat whatever gamma
  // is, so gamma is recorded as 0.
  const double gamma = alpha < 1 ? current_[2] : 0.0;
  double a = a0_, b = b0_, k1 = 0, k2 = 0;
  if (method_ == SmoothMethod::kDouble) {
    if (alpha == 1) {
      SetError(kErrDivisionByZero);
      return false;
    }
    // Converts the starting line into the two smoothed values that reproduce it. With alpha 0.5,
    // level 10 and trend 2, they are 8 and 6, and the first forecast is 3 * 8 - 2 * 6 = 12, the
    // level plus the trend.
    a = a0_ - (1 - alpha) / alpha * b0_;
    b = a0_ - 2 * (1 - alpha) / alpha * b0_;
    k1 = 2 + alpha / (1 - alpha);
    k2 = 1 + alpha / (1 - alpha);
  }
  double sum = 0.0;
  for (int t = first_; t <= last_; ++t) {
    const double y = values_[t];
    // f is computed before y enters the level and trend, which makes it a one-step-ahead forecast.
    double f = 0.0;
    switch (method_) {
      case SmoothMethod::kSingle:
        f = a;
        a = (1 - alpha) * a + alpha * y;
        break;
      case SmoothMethod::kHoltWinters: {
        f = a + b;
        const double next = (1 - alpha) * (a + b) + alpha * y;
        // Needs the old level, so a is replaced last. With a = 10, b = 1, y = 13 and both
        // parameters 0.5, next is 12, b becomes 1.5 and then a becomes 12.
        b = beta * (next - a) + (1 - beta) * b;
        a = next;
        break;
      }
      case SmoothMethod::kHwMultiplicative: {
        const double s = seasonal_[t];
        if (s == 0.0) {
          SetError(kErrDivisionByZero);
          return false;
        }
        f = (a + b) * s;
        const double next = (1 - alpha) * (a + b) + alpha * y / s;
        seasonal_[t + cycle_] = gamma * y / next + (1 - gamma) * s;
        b = beta * (next - a) + (1 - beta) * b;
        a = next;
        break;
      }
      case SmoothMethod::kHwAdditive: {
        const double s = seasonal_[t];
        f = a + b + s;
        const double next = (1 - alpha) * (a + b) + alpha * (y - s);
        seasonal_[t + cycle_] = gamma * (y - next) + (1 - gamma) * s;
        b = beta * (next - a) + (1 - beta) * b;
        a = next;
        break;
      }
      case SmoothMethod::kDouble:
        f = k1 * a - k2 * b;
        // The second smoothing takes the updated a, so this line must come first.
        a = alpha * y + (1 - alpha) * a;
        b = alpha * a + (1 - alpha) * b;
        break;
    }
    // At the end of a full cycle the next cycle's factors are all written and none is used yet:
    // with first_ 0 and cycle 4, t = 3 renormalises 4 to 7.
    if (Seasonal() && (t - first_ + 1) % cycle_ == 0) {
      Renormalise(t + 1);
      if (ErrorCode()) return false;
    }
    output_[t] = f;
    sum += (y - f) * (y - f);
  }
  const double mse = sum / Count();
  bool improved = false;
  // Ties keep the earlier parameters, and a NaN error is never accepted.
  if (mse < bestMse_) {
    bestMse_ = mse;
    best_[0] = alpha;
    best_[1] = beta;
    best_[2] = gamma;
    level_ = a;
    trend_ = b;
    improved = true;
  }
  // An incomplete last cycle was not renormalised, so its updates are replaced by the factors that
  // were applied there. With 10 observations and cycle 4 this covers the last two, and forecasts
  // then use one consistent set.
  if (mode == 2 && Seasonal())
    for (int t = first_ + Count() / cycle_ * cycle_; t <= last_; ++t) seasonal_[t + cycle_] = seasonal_[t];
  return improved;
}

// The first half of the sample, rounded up, supplies the starting values: its mean for single
// smoothing, its fitted line for double.
bool SmoothRun::EstimateSingleDouble() {
  const int m = (Count() + 1) / 2;
  double ybar = 0.0;
  for (int i = 0; i < m; ++i) ybar += values_[first_ + i];
  ybar /= m;
  const double tbar = (m + 1) / 2.0;
  double sxy = 0.0, sxx = 0.0;
  for (int i = 0; i < m; ++i) {
    sxy += (i + 1 - tbar) * (values_[first_ + i] - ybar);
    sxx += (i + 1 - tbar) * (i + 1 - tbar);
  }
  if (method_ == SmoothMethod::kSingle) {
    a0_ = ybar;
    b0_ = 0.0;
  } else {
    b0_ = sxx > 0 ? sxy / sxx : 0.0;
    // Periods count from 1, so this is the line's value one period before the sample.
    a0_ = ybar - b0_ * tbar;
  }
  if (fixed_[0] > 0) {
    best_[0] = fixed_[0];
  } else {
    for (int k = 1; k <= 9 && !ErrorCode(); ++k) {
      current_[0] = k / 10.0;
      Evaluate(0);
    }
    // Refines the best grid value. A failed step is reversed, and after a failed negative step it
    // shrinks to a fifth: 0.05001, -0.05001, 0.010002 and so on until below 0.001.
    double step = 0.05001;
    while (std::fabs(step) >= 0.001 && !ErrorCode()) {
      double trial = best_[0] + step;
      // Staying inside 0 and 1 avoids the divisions by alpha and 1 - alpha in double smoothing.
      if (trial <= 0) trial = 0.001;
      if (trial >= 1) trial = 0.999;
      current_[0] = trial;
      if (trial == best_[0] || !Evaluate(1)) step = step > 0 ? -step : -step / 5;
    }
  }
  if (ErrorCode()) return false;
  current_[0] = best_[0];
  Evaluate(2);
  if (ErrorCode()) return false;
  a0_ = level_;
  b0_ = trend_;
  return true;
}

// Tries each free parameter a step up or down, then repeats the successful moves together. Fixed
// parameters have direction 0 and never move.
bool SmoothRun::CoordinateSearch() {
  const int params = smooth_parameter_count(method_);
  int direction[3] = {0, 0, 0};
  for (int p = 0; p < params; ++p) direction[p] = fixed_[p] >= 0 ? 0 : 1;
  // Three step sizes are used: 0.04001, 0.020005 and 0.0100025.
  for (double d = 0.04001; d >= 0.01; d /= 2) {
    double before = 0.0;
    do {
      if (ErrorCode()) return false;
      before = bestMse_;
      double move[3] = {0, 0, 0};
      for (int p = 0; p < params; ++p) current_[p] = best_[p];
      for (int p = 0; p < params; ++p) {
        if (direction[p] == 0) continue;
        double h = direction[p] * d;
        current_[p] = best_[p] + h;
        // A step out of range is turned round: 0.98 + 0.04001 becomes 0.93999.
        if (current_[p] > 1 || current_[p] < 0) {
          h = -h;
          current_[p] = best_[p] + h;
          direction[p] = -direction[p];
        }
        if (Evaluate(1)) {
          move[p] = h;
        } else {
          h = -h;
          direction[p] = -direction[p];
          current_[p] = best_[p] + h;
          // A reversed trial outside [0, 1] is not made.
          if (current_[p] >= 0 && current_[p] <= 1 && Evaluate(1)) move[p] = h;
        }
        if (ErrorCode()) return false;
        current_[p] = best_[p];
      }
      for (;;) {
        // If no parameter moved, current_ equals best_ and Evaluate returns false at once, which
        // ends the loop.
        for (int p = 0; p < params; ++p) current_[p] = std::fmin(1.0, std::fmax(0.0, current_[p] + move[p]));
        if (!Evaluate(1)) break;
      }
      if (ErrorCode()) return false;
    } while (bestMse_ < before);
  }
  return true;
}

bool SmoothRun::EstimateHoltWinters() {
  const int c = cycle_ > 0 ? cycle_ : 1;
  const int N = Count();
  // Only whole cycles give starting values: 22 observations with cycle 4 use 20. Without seasonals
  // about half the sample serves, 11 of 20.
  int used = N - N % c;
  if (method_ == SmoothMethod::kHoltWinters && used > 2) used = used / 2 + 1;
  const int k = used / c;
  if (k < 1) {
    SetError(kErrTooFewObservations);
    return false;
  }
  if (method_ == SmoothMethod::kHwMultiplicative)
    for (int t = first_; t <= last_; ++t)
      if (!(values_[t] > 0)) {
        SetError(kErrMultiplicativeNeedsPositive);
        return false;
      }
  std::vector<double> means(k, 0.0);
  for (int j = 0; j < k; ++j) {
    for (int p = 0; p < c; ++p) means[j] += values_[first_ + j * c + p];
    means[j] /= c;
  }
  // The first and last cycle means lie used - c periods apart. The first belongs to position (c +
  // 1) / 2, so a0_ is the level just before the sample.
  b0_ = k >= 2 ? (means[k - 1] - means[0]) / (used - c) : 0.0;
  a0_ = means[0] - (c + 1) * b0_ / 2;
  if (Seasonal()) {
    for (int j = 0; j < k; ++j)
      for (int p = 0; p < c; ++p) {
        // The trend level at this position, centred on the cycle's own mean: mean 100, c = 4 and
        // slope 2 give 97, 99, 101, 103.
        const double e = means[j] - (c + 1) * b0_ / 2 + (p + 1) * b0_;
        const double y = values_[first_ + j * c + p];
        if (method_ == SmoothMethod::kHwMultiplicative) {
          if (e == 0.0) {
            SetError(kErrDivisionByZero);
            return false;
          }
          // The sums rely on the zeros set by the constructor, so an object can be estimated only
          // once.
          seasonal_[first_ + p] += y / e;
        } else {
          seasonal_[first_ + p] += y - e;
        }
      }
    for (int p = 0; p < c; ++p) seasonal_[first_ + p] /= k;
    Renormalise(first_);
    if (ErrorCode()) return false;
  }
  const int params = smooth_parameter_count(method_);
  bool estimated = false;
  for (int p = 0; p < params; ++p) {
    current_[p] = fixed_[p] >= 0 ? fixed_[p] : 0.1;
    estimated = estimated || fixed_[p] < 0;
  }
  Evaluate(1);
  if (estimated) {
    const bool alpha = fixed_[0] < 0, beta = fixed_[1] < 0;
    // The coarse grid has 20 pairs, alpha 0.1 to 0.9 and beta 0.1 to 0.7, while gamma keeps its
    // fixed or starting value.
    if (alpha && beta) {
      for (int i = 0; i < 5 && !ErrorCode(); ++i)
        for (int j = 0; j < 4 && !ErrorCode(); ++j) {
          current_[0] = 0.1 + 0.2 * i;
          current_[1] = 0.1 + 0.2 * j;
          Evaluate(1);
        }
    } else if (alpha) {
      for (int i = 0; i < 5 && !ErrorCode(); ++i) {
        current_[0] = 0.1 + 0.2 * i;
        Evaluate(1);
      }
    } else if (beta) {
      for (int j = 0; j < 4 && !ErrorCode(); ++j) {
        current_[1] = 0.1 + 0.2 * j;
        Evaluate(1);
      }
    }
    if (!CoordinateSearch()) return false;
  }
  if (ErrorCode()) return false;
  for (int p = 0; p < params; ++p) current_[p] = best_[p];
  Evaluate(2);
  return !ErrorCode();
}

void SmoothRun::Forecast() {
  const int end = static_cast<int>(values_.size());
  if (method_ == SmoothMethod::kDouble) {
    const double alpha = best_[0];
    const double L = alpha == 1 ? 1e20 : alpha / (1 - alpha);
    const double s1 = level_, s2 = trend_;
    // For double smoothing level_ and trend_ still hold the two smoothed values here. With 8, 6
    // and alpha 0.5 the forecasts are 12, 14 and so on; afterwards they are converted to level 10
    // and trend 2.
    for (int t = last_ + 1, h = 1; t < end; ++t, ++h) output_[t] = (2 + h * L) * s1 - (1 + h * L) * s2;
    level_ = 2 * s1 - s2;
    trend_ = (s1 - s2) * L;
    return;
  }
  for (int t = last_ + 1, h = 1; t < end && !ErrorCode(); ++t, ++h) {
    const double level = level_ + h * trend_;
    switch (method_) {
      case SmoothMethod::kHwMultiplicative:
        // Copying the factor a cycle ahead lets horizons longer than one cycle find it.
        seasonal_[t + cycle_] = seasonal_[t];
        output_[t] = level * seasonal_[t];
        break;
      case SmoothMethod::kHwAdditive:
        seasonal_[t + cycle_] = seasonal_[t];
        output_[t] = level + seasonal_[t];
        break;
      default:
        output_[t] = level;
        break;
    }
  }
}

bool SmoothRun::Run() {
  if (ErrorCode()) return false;
  if (Count() < 4) {
    SetError(kErrTooFewObservations);
    return false;
  }
  const bool ok = method_ == SmoothMethod::kSingle || method_ == SmoothMethod::kDouble ? EstimateSingleDouble()
                                                                                       : EstimateHoltWinters();
  if (!ok) return false;
  Forecast();
  return !ErrorCode();
}
