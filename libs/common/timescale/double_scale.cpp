/*
 * Maps a data range to positions 0..1 and back, linearly or by logarithm, and prepares ticks and
 * their label format. Setup does the whole job in a fixed order: store the range, widen it by the
 * margin, compute ticks, adjust the ends by mode, round ends left beyond the outer ticks, then
 * derive the label format. The data range is kept beside the widened one as the limit that inward
 * moves of the ends must respect. Tick values depend on the state the last tick computation left
 * behind.
 */
#include "libs/common/timescale/double_scale.h"

#include <cmath>
#include <limits>

#include "libs/common/timescale/axis_ticks.h"

namespace tabrix::scale {

namespace {
double pow10(int e) { return std::pow(10.0, e); }
bool finite(double x) { return std::isfinite(x); }
}  // namespace

int decimal_digits(double x) {
  x = std::fabs(x);
  int n = 1;
  double p = 10;
  // The comparison is strict, so an exact power of ten counts one digit less: 1000 gives 3 and
  // 1001 gives 4. The finite check ends the loop before p overflows.
  while (p < x && std::isfinite(p * 10)) {
    p *= 10;
    ++n;
  }
  return n;
}

void nice_step_next(double& step, int& exponent) {
  if (step == 2) step = 1;
  else if (step == 1) step = 0.5;
  else if (step == 0.5) step = 0.25;
  else if (step == 0.25) {
    step = 1;
    --exponent;
  }
}

void DoubleScale::SetRange(double min, double max, bool log, bool reversed) {
  // A NaN or infinite end collapses the range to 1..1 and drops both flags; Position then returns
  // NaN for it.
  if (!finite(min) || !finite(max)) {
    min_ = max_ = 1;
    log_ = reversed_ = false;
    return;
  }
  min_ = min;
  max_ = max;
  log_ = log;
  reversed_ = reversed;
}

double DoubleScale::Position(double x) const {
  double a = min_, b = max_;
  if (log_ && !SpansZero()) {
    if (min_ > 0) {
      a = std::log(min_);
      b = std::log(max_);
      x = std::log(x);
    } else {
      // In a negative range the logs of the magnitudes fall from a to b, yet the quotient still
      // runs from 0 to 1: in -100 to -1, the value -10 lies at 0.5.
      a = std::log(-min_);
      b = std::log(-max_);
      x = std::log(-x);
    }
  }
  if (b == a) return std::numeric_limits<double>::quiet_NaN();
  return reversed_ ? (b - x) / (b - a) : (x - a) / (b - a);
}

double DoubleScale::ValueAt(double p) const {
  // Undoes the reversal first, so that the rest is the plain inverse of Position.
  if (reversed_) p = 1 - p;
  if (log_ && !SpansZero()) {
    if (min_ > 0) return std::exp(std::log(min_) + p * (std::log(max_) - std::log(min_)));
    return -std::exp(std::log(-min_) + p * (std::log(-max_) - std::log(-min_)));
  }
  return min_ + p * (max_ - min_);
}

double DoubleScale::TickValue(int i) const {
  double v;
  // Negative ticks count the power down so that values still rise with i: for -100 to -1 in
  // decades, tick 0 is -100 and tick 2 is -1.
  if (log_ticks_) v = max_ >= 0 ? std::pow(step_, i + 1 + first_) : -std::pow(step_, tick_count_ - i + first_);
  else v = (i + 1 + first_) * step_;
  // Negative exponents divide by an exact power of ten: 3 / 10 gives 0.3, while 3 * 0.1 gives
  // 0.30000000000000004.
  return exponent_ >= 0 ? v * scale_mul_ : v / scale_div_;
}

double DoubleScale::LabelValue(int i, double& value) const {
  value = TickValue(i);
  return Position(value);
}

void DoubleScale::Ticks(int max_ticks) {
  double lo = std::fabs(min_), hi = std::fabs(max_);
  if (lo > hi) std::swap(lo, hi);
  // Logarithmic ticks need a range that crosses a power of ten and spans a factor of 8. Otherwise,
  // as for 20 to 90, the ticks are linear although positions remain logarithmic.
  log_ticks_ = log_ && !SpansZero() && std::floor(std::log10(lo)) != std::floor(std::log10(hi)) && hi / lo >= 8;
  if (log_ticks_) {
    LogTicks t = log_ticks(max_ticks, min_, max_);
    tick_count_ = t.count - 1;
    step_ = t.step;
    exponent_ = t.exponent;
    first_ = t.first;
  } else {
    LinearTicks t = linear_ticks(max_ticks, min_, max_, true);
    tick_count_ = t.count - 1;
    step_ = t.mantissa;
    exponent_ = t.exponent;
    first_ = t.first;
  }
  scale_mul_ = exponent_ >= 0 ? pow10(exponent_) : std::numeric_limits<double>::quiet_NaN();
  scale_div_ = exponent_ < 0 ? pow10(-exponent_) : std::numeric_limits<double>::quiet_NaN();
}

void DoubleScale::Setup(double min, double max, bool log, bool reversed, int max_ticks, int mode, double margin,
                        bool snap_to_zero) {
  wanted_min_ = min;
  wanted_max_ = max;
  SetRange(min, max, log, reversed);
  bool linear = !log_ || SpansZero();
  double e;
  if (linear) {
    e = max_ - min_;
    if (e == 0) {
      // A single value gets an artificial extent: 5 gives 10, which the forced margin of 0.1 turns
      // into 4 to 6, and 0 gives -0.1 to 0.1.
      e = min_ == 0 ? 1 : pow10(decimal_digits(max_));
      mode = 0;
      margin = 0.1;
    }
  } else {
    e = min_ > 0 ? max_ / min_ : min_ / max_;
    if (max_ == min_) e = 2;
  }
  if (mode <= 1 && margin > 0 && e > 0) {
    if (linear) {
      double lo = min_ - e * margin;
      if (!finite(lo)) lo = wanted_min_;
      else if ((wanted_min_ > 0 && lo < 0) || (snap_to_zero && lo > 0 && lo <= margin * e / 2)) lo = 0;
      double hi = max_ + e * margin;
      if (!finite(hi)) hi = wanted_max_;
      else if ((wanted_max_ < 0 && hi > 0) || (snap_to_zero && hi < 0 && hi >= -margin * e / 2)) hi = 0;
      min_ = lo;
      max_ = hi;
    } else {
      // On a log axis the margin is a factor: 1 to 1e6 with margin 0.1 widens each end by 10^0.6,
      // a tenth of the axis length.
      double f = std::pow(e, margin);
      double lo = min_ > 0 ? min_ / f : min_ * f;
      double hi = max_ > 0 ? max_ * f : max_ / f;
      min_ = finite(lo) ? lo : wanted_min_;
      max_ = finite(hi) ? hi : wanted_max_;
    }
  }
  Ticks(max_ticks);
  if (tick_count_ > 0) {
    if (mode == 0) {
      double a = TickValue(0), b = TickValue(tick_count_ - 1);
      // The end moves in only if the data stay covered; the strict test against the other data end
      // keeps the range from collapsing.
      if (a > min_ && a <= wanted_min_ && a < wanted_max_) min_ = a;
      if (b < max_ && b >= wanted_max_ && b > wanted_min_) max_ = b;
    } else if (mode == 2) {
      if (TickValue(0) > min_) {
        first_ -= 1;
        ++tick_count_;
        min_ = TickValue(0);
      }
      if (TickValue(tick_count_ - 1) < max_) {
        ++tick_count_;
        max_ = TickValue(tick_count_ - 1);
      }
    }
  }
  // Ends beyond the outer ticks move to round values that still hold the data.
  if (margin > 0 && tick_count_ > 0 && !log_ticks_) {
    // Tries ever coarser steps until end, rounded to a multiple of one (by round), still holds
    // the data (holds); true when end moved.
    auto move_end = [&](double& end, auto round, auto holds) {
      double f = step_;
      int x = exponent_;
      // Each pass tries a finer step, and mode 1 skips one more. For data 0 to 37, margin 0.1 and
      // tick step 5, it passes over 2.5 and tries 1, so the ends -3.7 and 40.7 become -3 and 40.
      if (mode == 1) nice_step_next(f, x);
      for (int guard = 0; guard < 64; ++guard) {
        nice_step_next(f, x);
        double s = f * pow10(x);
        double v = round(end / s) * s;
        if (holds(v)) {
          end = v;
          return true;
        }
      }
      return false;
    };
    bool moved = false;
    if (TickValue(0) > min_)
      moved = move_end(min_, [](double v) { return std::ceil(v); }, [&](double v) { return v <= wanted_min_; });
    if (TickValue(tick_count_ - 1) < max_)
      moved = move_end(max_, [](double v) { return std::floor(v); }, [&](double v) { return v >= wanted_max_; }) ||
              moved;
    // Ticks are chosen from the current ends, so moved ends need them computed again.
    if (moved) Ticks(max_ticks);
  }
  // Label format from the step and the digits of the outer ticks.
  double t = log_ticks_ ? std::pow(step_, first_ + 1) : step_;
  // Becomes the decimal place of the step's last digit: 0.5 with exponent 0 gives -1, so one
  // decimal.
  int v = exponent_;
  if (t == 0.5) --v;
  else if (t == 0.25) v -= 2;
  else if (t == 0.125) v -= 3;
  double raw_first = log_ticks_ ? t : (first_ + 1) * step_;
  double raw_last = log_ticks_ ? std::pow(step_, tick_count_ + first_) : (tick_count_ + first_) * step_;
  int d = std::max(decimal_digits(raw_first), decimal_digits(raw_last));
  format_ = TickLabelFormat{};
  if (v < 0) {
    int w = std::max(1 - v, d);
    // Fixed notation holds up to five decimals; a step of 1e-6 with one-digit ticks gives w = 7
    // and d = 1 and switches to 'e'.
    if (w - d > 3 && w > 6) format_ = TickLabelFormat{'e', 0, d - 1};
    else format_ = TickLabelFormat{'f', kThousandsFlag, -v};
  } else if (v + d > 9) {
    format_ = TickLabelFormat{'e', 0, d - 1};
  } else {
    format_ = TickLabelFormat{'f', kThousandsFlag, 0};
  }
}

}  // namespace tabrix::scale
