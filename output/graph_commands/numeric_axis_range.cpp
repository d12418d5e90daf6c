/*
 * Works out the limits, tick step and label format of a numeric axis. ComputeOnce gathers the
 * range from the data, value objects and user settings, adds margins and hands the ends to
 * NiceTickStep, which passes wide logarithmic ranges on to LogTickStep. Both pick a label format
 * on the way, since the width of the labels affects how many ticks fit. The results land in
 * scale_, and tick_values, format_tick_label and end_tick_labels read such a scale, so it must be
 * computed first. align_dual_scales evens out the step counts of two computed scales.
 */
#include "output/graph_commands/numeric_axis_range.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Ticks at a rounding error beyond a multiple of the step still count as on it.
constexpr double kTickSlack = 1e-9;

double pow10i(int n) { return std::pow(10.0, n); }

// The number format code of a label with the given digits: width + decimals / 10, or for
// labels written in exponent form the decimals / 100.
double label_code(int integerDigits, int decimals, double g) {
  decimals = std::clamp(decimals, 0, 9);
  // A g other than 1 means a mantissa is shown. Two decimals give about 0.02, which
  // format_tick_label turns back into 2; the tiny addend keeps the code above zero when there are
  // no decimals, as it takes the exponent form only for codes between 0 and 1.
  if (g != 1) return decimals / 99.9999999999999 + 1e-30;
  // Three integer digits and two decimals give 3 + 3 + 0.2 = 6.2, the width including the decimal
  // point.
  return integerDigits + (decimals > 0 ? decimals + 1 : 0) + decimals / 10.0;
}

}  // namespace

// Labels show the value divided by this, so with 0.01 a value of 0.25 reads as 25.
double NumericAxisSettings::UnitsDivisor() const {
  switch (attr2 & 0x0F) {
    case 1: return 0.01;
    case 2: return 1e3;
    case 3: return 1e6;
    case 4: return 1e9;
    case 5: return 1e12;
    default: return 1;
  }
}

// Tests workingAngle, not angleSpec. When true, the labels take up room along the axis and their
// width holds down the number of ticks.
bool NumericAxisSettings::LabelsAlongAxis() const {
  if (Horizontal()) return workingAngle == 0 || workingAngle == 7;
  return workingAngle == 1 || workingAngle == 13;
}

double axis_length_inches(double frameInches, bool twoScalesInDirection, bool overlap, int innerIndentUnits) {
  // L counts 1/7200 inch, so 5 inches give 36000 and the minimum of 72 below is 0.01 inch.
  double L = std::round(frameInches * 100 * 72);
  if (twoScalesInDirection && !overlap) L = std::max(0.75 * L, 72.0);
  L -= 2.0 * innerIndentUnits;
  return L / 7200;
}

// The length gained by rounding the top a up and the bottom b down to multiples of c: for 9, 1 and
// 5 it is 1 + 1 = 2.
double tick_rounding_waste(double a, double b, double c) {
  return std::ceil(a / c) * c - a + (b - std::floor(b / c) * c);
}

// Only raises the counts, so repeated calls collect the largest need. 250 asks for 4 integer
// places, one more than its digits, and 0.05 for 2 decimals. The small addend keeps 0.1 at one
// decimal when its logarithm comes out a hair below -1.
void count_digits(double x, LabelDigits& digits) {
  if (!(x > 0)) return;
  const double l = std::log(x) * 0.434294481903252 + 2.5e-8;
  if (l >= 0) {
    digits.integerDigits = std::max(digits.integerDigits, static_cast<int>(std::trunc(l)) + 2);
  } else {
    digits.decimals = std::max(digits.decimals, static_cast<int>(std::fabs(std::trunc(l) - 1)));
  }
}

// Finds the last digit of x / g after the point by trying ever smaller powers of ten until a
// fraction remains. For x = 0.25 and h = 2, 250 and 25 are whole but 2.5 is not, so d = 0.05 and
// count_digits asks for 2 decimals.
void step_decimals(double x, int h, double g, LabelDigits& digits) {
  double c = h > 0 ? pow10i(h + 1) : 10;
  double d = 0;
  while (c >= 1) {
    const double y = c * x / g;
    d = (y - std::floor(y)) / c;
    c /= 10;
    if (d >= 1e-12) break;
  }
  count_digits(d, digits);
}

// The size of the result runs from 1 to 10 with both ends possible: 100 comes back as 10 with
// exponent 1. Zero stays zero with exponent 0.
double normalize_mantissa(double x, int* exponent) {
  int e = 0;
  while (std::fabs(x) > 10) {
    x /= 10;
    ++e;
  }
  while (x != 0 && std::fabs(x) < 1) {
    x *= 10;
    --e;
  }
  *exponent = e;
  return x;
}

bool NumericAxisScaler::Stopped() const {
  return ErrorCode() != 0 || (context_.cancelled && context_.cancelled());
}

void NumericAxisScaler::Compute() { ComputeOnce(); }

void NumericAxisScaler::ComputeOnce() {
  NumericAxisSettings& s = settings_;
  s.workingAngle = s.angleSpec;
  bool log = s.method == NumericAxisSettings::kLog && context_.logAllowed;

  double umin = 0, umax = 0;
  if (s.endPoint == NumericAxisSettings::kUserRange) {
    umin = s.userMin;
    umax = s.userMax;
    if (IsNA(umin) || IsNA(umax) || umin > umax) {
      // An unusable user range collapses to a single point, so the tests below treat it as not
      // given.
      umin = umax = 0;
    } else if (umin <= 0) {
      log = false;
    }
  }
  const bool padXY = context_.xyGraph && umin == umax && context_.xyPadBit;
  const bool margins = !((umin < umax && s.endPoint == NumericAxisSettings::kUserRange) ||
                         s.endPoint == NumericAxisSettings::kDataRange || padXY);

  double lo = scale_.initialMin, hi = scale_.initialMax;
  scale_.integerData = log ? 0 : 1;
  if (s.method == NumericAxisSettings::kLinearZero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  if (context_.hasData) {
    if (!context_.allIntegers) scale_.integerData = 0;
    if (!IsNA(context_.dataMin)) {
      lo = std::min(lo, context_.dataMin);
      hi = std::max(hi, context_.dataMax);
    }
  }
  // Reversed limits mean that nothing has supplied a value, as with the seeds 1e200 and -1e200
  // that kTakeNextRange leaves behind.
  if (lo > hi) {
    lo = 0.9;
    hi = 1.1;
  }
  for (const auto& [low, high] : context_.valueObjects) {
    if (!IsNA(low)) {
      lo = std::min(lo, low);
      hi = std::max(hi, low);
    }
    if (!IsNA(high)) hi = std::max(hi, high);
  }
  // Stored before margins and rounding, so the settings hold the plain range.
  if (s.endPoint == NumericAxisSettings::kDataRange) {
    s.userMax = hi;
    s.userMin = lo;
  }

  const double u = context_.indentZero ? 1 : 0;
  // First a share of the span, then, once multiplied by it, a distance on the axis.
  double v;
  if (margins) {
    v = u * 0.008;
    if (context_.firstLayerBar && !s.Horizontal()) v = context_.fillAttrBit8 ? 0.1 : u * 0.01;
  } else {
    v = s.endPoint == NumericAxisSettings::kDataRange ? 0 : u * 1e-5;
  }
  v *= hi - lo;

  if (scale_.integerData) {
    // Rounded up to a whole number so that integer data keep whole limits: 0.4 becomes 1.
    if (v != std::floor(v)) v = std::floor(v + 1);
    hi += v;
  } else {
    const double w = hi + v;
    // A margin never carries the top across 1 or 100 unless the data go below zero, and never
    // changes its sign.
    if ((((hi > 1 || w < 1) && (hi > 100 || w < 100)) || lo < 0) && w * hi > 0) hi = w;
  }
  if (log) v = std::min(v, lo * std::exp(std::fabs(0.008 * std::log(lo))) - lo);
  const double b = lo - v;
  // A margin that would take a positive bottom to zero or below stops at zero. On a log axis the
  // bottom stays where it was, since zero has no logarithm.
  if (b * lo > 0) {
    lo = b;
  } else if (!log) {
    lo = 0;
  }

  if (!margins && umax > umin) {
    if (hi > umax || umin > lo) context_.dataOutsideRange = true;
    hi = umax;
    lo = umin;
  }

  // Ends equal within rounding error would leave no span for a step, so they are spread: 100
  // becomes 95 to 105, and 0 becomes -1 to 1.
  const double t = (std::fabs(hi) + std::fabs(lo)) * 1e-15;
  if (hi >= lo - t && hi <= lo + t) {
    if (hi == 0) {
      lo = -1;
    } else {
      lo = hi > 0 ? 0.95 * hi : 1.05 * hi;
    }
    hi = 2 * hi - lo;
  }

  // Must be set before NiceTickStep, which reads it to choose the kind of ticks.
  scale_.logarithmic = log ? 1 : 0;
  double first = lo;
  double step = NiceTickStep(lo, hi, first, margins);

  if (s.Horizontal() && s.angleSpec == 0 && !padXY && step > 0) {
    const double k = std::trunc((hi - lo) / step);
    // With two steps or fewer the whole computation is repeated at angle 4 and, if that brings no
    // more ticks, at angle 7. The nested runs see a nonzero angleSpec and so do not get here
    // again. Afterwards angleSpec is 0 as before, while workingAngle keeps the angle last tried.
    if (k <= 2) {
      s.angleSpec = 4;
      ComputeOnce();
      const bool noMoreTicks = scale_.step > 0 && k >= std::trunc((scale_.axisMax - scale_.axisMin) / scale_.step);
      if (noMoreTicks && !Stopped()) {
        s.angleSpec = 7;
        ComputeOnce();
      }
      s.angleSpec = 0;
      return;
    }
  }
  if (Stopped()) return;

  if (padXY) {
    // The share of the span that 0.05 inch takes up, added at each end: 1 percent on a 5 inch
    // axis.
    const double p = 0.05 / context_.axisLengthInches;
    if (log) {
      const double o = (std::log(hi) - std::log(lo)) * p;
      hi = std::exp(std::log(hi) + o);
      lo = std::exp(std::log(lo) - o);
    } else {
      const double k = (hi - lo) * (s.endPoint == NumericAxisSettings::kDataRange ? 0.08 : p);
      lo -= k;
      hi += k;
      if (first - step > lo) first -= step;
    }
    if (scale_.logMultiplier == 0 && first < lo - step * 1e-5) first += step;
  }

  scale_.axisMax = hi;
  scale_.firstTick = first;
  scale_.axisMin = lo;
  scale_.step = step;

  // Works once: the range just found becomes the user range, starting at the first tick, and later
  // runs keep it.
  if (s.endPoint == NumericAxisSettings::kTakeNextRange) {
    s.endPoint = NumericAxisSettings::kUserRange;
    s.userMax = scale_.axisMax;
    s.userMin = scale_.firstTick;
    scale_.initialMin = 1e200;
    scale_.initialMax = -1e200;
  }
}

double NumericAxisScaler::NiceTickStep(double& lo, double& hi, double& first, bool extend) {
  if (ErrorCode() != 0) return 0;
  // A log axis whose top is at most 5.5 times its bottom gets evenly spaced ticks from the code
  // below.
  if (scale_.logarithmic && (hi - lo) / lo > 4.5) return LogTickStep(lo, hi, first, extend);

  scale_.logMultiplier = 0;
  const double len = context_.axisLengthInches > 0 ? context_.axisLengthInches : 1;
  first = lo;
  double r = extend ? hi - lo : 0.95 * (hi - lo);
  int n = 0;
  // Scales the span up to at least 4 units per inch, with n counting the powers of ten. The cap on
  // n ends the loop for a span of zero.
  while (4 * len > r && n < 400) {
    r *= 10;
    ++n;
  }
  auto rounded_span = [&](int digits) {
    const double p = pow10i(digits);
    return std::ceil(p * hi) - std::floor(p * lo);
  };
  if (extend) r = rounded_span(n);
  const double e = (scale_.logarithmic && (hi - lo) / lo > 1) ? 1.25 : 1;
  double u = e * r / len;

  double limit = 13;
  if (settings_.LabelsAlongAxis()) {
    // A trial run for its side effect: it sets labelWidth, and wider labels lower the limit and
    // lead to a coarser step.
    SetTickLabelFormat(hi, first, pow10i(-n), n);
    const double s = std::abs(settings_.fontHeight) * context_.deviceScaleY / 25;
    limit = std::max(14 - s * scale_.labelWidth, 8.0);
  }
  // For 0 to 100 on 5 inches, u starts at 20, over the limit; one power of ten less gives u = 2
  // and in the end a step of 10.
  while (u > limit) {
    --n;
    r = extend ? rounded_span(n) : r / 10;
    u = e * r / len;
  }

  int k = -n;
  double m;
  if (u > 5.5) {
    // Between 4 and 5 the one that wastes less than half as much wins; otherwise the density u
    // decides.
    const double w5 = tick_rounding_waste(hi, lo, 5 * pow10i(k));
    const double w4 = tick_rounding_waste(hi, lo, 4 * pow10i(k));
    if (w4 > 2 * w5) {
      m = 5;
    } else if (w5 > 2 * w4) {
      m = 4;
    } else {
      m = u > 8 ? 5 : 4;
    }
  } else {
    m = u > 3 ? 2 : 1;
  }
  // Too few steps per inch: u = 6 with m = 5 gives 1.2, so m drops to 2.5.
  if (u / m < 1.35 && m > 1) m /= 2;

  int t = 0;
  if (k > 20) {
    // Very large steps are worked out on reduced ends: k = 25 gives t = 1 and k = 15, and the
    // factor is put back before returning.
    t = (k - 21) / 10 + 1;
    for (int i = 0; i < t; ++i) {
      lo /= 1e10;
      hi /= 1e10;
    }
    k -= 10 * t;
  }

  double step = m * pow10i(k);
  // Keeps the step whole for integer data: 2.5 becomes 3.
  if (scale_.integerData && step != std::floor(step)) step = std::floor(step + 1);

  const double top = std::ceil(hi / step - kTickSlack) * step;
  double firstTick = std::floor(lo / step + kTickSlack) * step;
  SetTickLabelFormat(top, firstTick, step, -k);

  if (extend) {
    hi = top;
    if (scale_.logarithmic) {
      const double bar = context_.firstLayerBar ? 1 : 0;
      const double g = 0.3 + 0.125 * bar;
      // J lies 30 percent of the logarithmic span below lo, or 42.5 percent with a bar layer. A
      // first tick above J becomes the bottom; otherwise lo only moves down by the smaller share
      // g2.
      const double J = std::exp(std::log(lo) * (1 + g) - std::log(hi) * g);
      if (J < firstTick && firstTick > 0) {
        lo = firstTick;
      } else {
        const double g2 = 0.04 + 0.05 * bar;
        lo = std::exp(std::log(lo) * (1 + g2) - std::log(hi) * g2);
      }
    } else {
      lo = firstTick;
    }
  } else if (firstTick < lo - step * 1e-7) {
    // Limits that may not be extended stay put, and the first tick moves up into the range
    // instead.
    firstTick += step;
  }
  first = firstTick;

  if (t > 0) {
    const double f = pow10i(10 * t);
    lo *= f;
    hi *= f;
    first *= f;
    step *= f;
  }
  return step;
}

// Returns the first tick itself, which tick_values uses both as its starting point and as its
// first spacing; logMultiplier and logFineTicks tell it how the spacing grows.
double NumericAxisScaler::LogTickStep(double& lo, double& hi, double& first, bool extend) {
  if (ErrorCode() != 0) return 0;
  double len = context_.axisLengthInches > 0 ? context_.axisLengthInches : 1;
  first = lo;
  if (settings_.LabelsAlongAxis()) {
    double r = hi - lo;
    int n = 0;
    while (4 * len > r && n < 400) {
      r *= 10;
      ++n;
    }
    if (extend) r = std::ceil(pow10i(n) * hi) - std::floor(pow10i(n) * lo);
    r /= len;
    const int k = r > 10 ? n - 1 : n;
    SetTickLabelFormat(hi, first, pow10i(-k), k);
    if (scale_.labelWidth > 7) {
      // Wide labels count as a shorter axis, which makes the hundredfold spacing below more
      // likely.
      len /= 1.6;
    } else if (scale_.labelWidth > 4) {
      len /= 1.2;
    }
  }
  const double g = (hi - lo) / lo;
  // On 4.5 inches the ticks go up a hundredfold once the span exceeds 10^11 times the bottom.
  const double M = g > std::pow(10.0, std::min(len / 0.45, 20.0) + 1) ? 100 : 10;

  int e = 0;
  double x = normalize_mantissa(lo, &e);
  // normalize_mantissa can return 10, which would otherwise choose 5 below instead of 1 in the
  // next decade.
  if (x == 10) {
    ++e;
    x = 1;
  }
  // Rounds the bottom down to 1, 2, 4 or 5 times a power of ten: 37 gives 20.
  const double tm = x >= 5 ? 5 : x >= 4 ? 4 : x >= 2 ? 2 : 1;
  const double firstTick = tm * pow10i(e);

  double A = firstTick;
  int i = 0;
  while (A < hi) {
    A *= M;
    ++i;
  }
  int j = 0;
  const double root = std::sqrt(M);
  for (double y = firstTick; y < hi; y *= root) ++j;

  scale_.logMultiplier = M;
  scale_.logFineTicks = j < 6 ? 1 : 0;

  const int lim = i == 1 ? 2 : 5;
  double C = A;
  // Lowers the top from A to the first tenth of A above hi. With a first tick of 20, hi = 700 and
  // M = 10, A is 2000; 200, 400 and 600 are too low, so the top becomes 800.
  for (int k = 9; k > lim; --k) {
    if (A - k * A / 10 > hi) {
      C = A - k * A / 10;
      break;
    }
  }
  SetLogLabelFormat(A, firstTick, e);
  if (extend) {
    hi = C;
    lo = firstTick;
  }
  first = firstTick;
  return firstTick;
}

void NumericAxisScaler::SetTickLabelFormat(double a, double b, double step, int n) {
  const double s = 1 / settings_.UnitsDivisor();
  double f = std::max(std::fabs(a), std::fabs(b)) * s;
  double g = 1;
  int h = n;
  const int fixed = settings_.FixedDecimals();
  // Very large or very small labels are reduced to a mantissa, and g ends up other than 1, which
  // makes label_code choose the exponent form. Fixed decimals put this off from 1e10 to 1e15.
  if (f > 10 && (f > 1e15 || (f > 1e10 && fixed < 0))) {
    while (f > 10) {
      f /= 10;
      g *= 10;
    }
    h = 0;
  } else if (f > 0 && (f < 1e-6 || (0 < step && step < 1e-7))) {
    while (f < 1) {
      f *= 10;
      g /= 10;
    }
    h = 0;
  }

  LabelDigits digits;
  count_digits(std::fabs(std::trunc(s * a / g)), digits);
  count_digits(std::fabs(std::trunc(s * b / g)), digits);
  step_decimals(s * step, h, g, digits);
  const int w = fixed >= 0 ? fixed : digits.decimals;
  scale_.labelFormat = label_code(digits.integerDigits, w, g);
  digits.decimals = w;

  // The finer format allows for a tenth of the step; the digits found so far are kept and can only
  // grow.
  step_decimals(s * step / 10, h, g, digits);
  if (s > 100 || s < 1e-5 || std::fabs(a) > 100000 || std::fabs(b) > 100000) {
    scale_.fineFormat = -1002;
  } else {
    scale_.fineFormat = label_code(digits.integerDigits, digits.decimals, g);
  }

  // Needs the labelFormat set above. The longer text gives the width, with a decimal point counted
  // as half a character: "12.5" counts 3.5.
  const vstring ta = format_tick_label(a / g, settings_, scale_);
  const vstring tb = format_tick_label(b / g, settings_, scale_);
  const std::string& longer = ta.str().size() >= tb.str().size() ? ta.str() : tb.str();
  double width = static_cast<double>(longer.size());
  if (longer.find('.') != std::string::npos) width -= 0.5;
  if (a / g > 0 && scale_.firstTick < 0) width += 1;
  scale_.labelWidth = width;
}

void NumericAxisScaler::SetLogLabelFormat(double a, double b, int e) {
  if (a < 1e7 && b > 1e-7) {
    SetTickLabelFormat(a, b, e > 0 ? 0 : b, e);
    return;
  }
  // The fewest mantissa decimals, at most 4, that reproduce the value: 2.5e8 needs 1. The addend
  // makes up for rounding in the repeated divisions.
  auto significant = [](double v) {
    int ex = 0;
    const double x = normalize_mantissa(v, &ex) + 1e-7;
    for (int i = 0; i <= 3; ++i) {
      if (std::floor(x * pow10i(i)) * pow10i(4 - i) == std::floor(x * 1e4)) return i;
    }
    return 4;
  };
  SetTickLabelFormat(1e10, 1e10, pow10i(9 - std::max(significant(a), significant(b))), e);
}

vstring format_tick_label(double value, const NumericAxisSettings& settings, const NumericAxisScale& scale) {
  const double d = settings.UnitsDivisor();
  double x = value / d;
  // A tick that misses zero by a rounding error is shown as zero.
  if (std::fabs(x) < scale.step * 5e-6 / d) x = 0;
  const int flags = ((settings.attr & NumericAxisSettings::kNoThousands) ? 0 : 0x8000) |
                    ((settings.attr & NumericAxisSettings::kCommaDecimal) ? 32 : 0);
  vstring text;
  if (scale.labelFormat > 0 && scale.labelFormat < 1) {
    // Exponent form: the code carries the decimals of the mantissa.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", static_cast<int>(std::lround(scale.labelFormat * 100)), x);
    text = buf;
    if (flags & 32) {
      for (char& c : text.str()) c = c == '.' ? ',' : c;
    }
  } else {
    text.format(x, scale.labelFormat, flags);
  }
  text.trim();
  std::string& t = text.str();
  // With automatic decimals a tick at zero reads "0" whatever the decimals of the others.
  if (x == 0 && settings.FixedDecimals() < 0) t = "0";
  // "0.5" becomes ".5" and "-0.5" becomes "-.5", but only when the first tick and the top are both
  // below 0.99 in size.
  if (!(settings.attr & NumericAxisSettings::kLeadingZero) && std::fabs(scale.firstTick / d) < 0.99 &&
      std::fabs(scale.axisMax / d) < 0.99 && t.find('E') == std::string::npos) {
    const char mark = (flags & 32) ? ',' : '.';
    if (t.size() > 2 && t[0] == '0' && t[1] == mark && std::isdigit(static_cast<unsigned char>(t[2]))) {
      t.erase(0, 1);
    } else if (t.size() > 3 && t[0] == '-' && t[1] == '0' && t[2] == mark &&
               std::isdigit(static_cast<unsigned char>(t[3]))) {
      t.erase(1, 1);
    }
  }
  if (settings.prefix) t.insert(t.begin(), settings.prefix);
  if (settings.suffix) t.push_back(settings.suffix);
  return text;
}

std::vector<double> tick_values(const NumericAxisScale& scale, int limit) {
  std::vector<double> ticks;
  if (!(scale.step > 0)) return ticks;
  const double top = scale.axisMax + scale.step * 5e-6;
  if (scale.logMultiplier == 0) {
    for (int i = 0; static_cast<int>(ticks.size()) < limit; ++i) {
      // Multiplied out from the first tick each time, so rounding errors do not add up along the
      // axis.
      const double v = scale.firstTick + i * scale.step;
      if (v > top) break;
      ticks.push_back(std::fabs(v) < scale.step * 1e-9 ? 0.0 : v);
    }
    return ticks;
  }
  const double M = scale.logMultiplier;
  double step = scale.step;
  double v = scale.step;
  const double end = scale.axisMax * (1 + 5e-6);
  if (!scale.logFineTicks) {
    while (v <= end && static_cast<int>(ticks.size()) < limit) {
      ticks.push_back(v);
      step *= M;
      v = step;
    }
    return ticks;
  }
  int additions = 0;
  while (v <= end && static_cast<int>(ticks.size()) < limit) {
    ticks.push_back(v);
    v += step;
    // Nine additions reach ten times the start of the decade: from 1 the ticks run 2, 3 and so on
    // to 10, and with M = 10 they go on in steps of 10.
    if (++additions == 9) {
      additions = 0;
      step *= M;
    }
  }
  return ticks;
}

std::pair<std::string, std::string> end_tick_labels(const NumericAxisSettings& settings,
                                                    const NumericAxisScale& scale) {
  const std::vector<double> ticks = tick_values(scale);
  if (ticks.empty()) return {};
  std::pair<std::string, std::string> ends{format_tick_label(ticks.front(), settings, scale).str(),
                                           format_tick_label(ticks.back(), settings, scale).str()};
  // The pair goes by position on the axis, not by size.
  if (settings.attr & NumericAxisSettings::kInverted) std::swap(ends.first, ends.second);
  return ends;
}

// Adds whole steps to the scale that has fewer, in turn above and below, until the counts agree.
// Beside a scale of five steps, 0 to 3 in steps of 1 needs two more: the first makes the top 4,
// and the second also goes to the top because the bottom is at zero, giving 0 to 5.
void align_dual_scales(NumericAxisScale& a, NumericAxisScale& b) {
  if (!(a.step > 0) || !(b.step > 0)) return;
  // The factor keeps a count just under a whole number from being cut to the one below.
  auto steps = [](const NumericAxisScale& s) { return (s.axisMax - s.firstTick) * 1.00005 / s.step; };
  const double na = steps(a), nb = steps(b);
  if (std::trunc(na) == std::trunc(nb)) return;
  NumericAxisScale& fewer = na < nb ? a : b;
  const int add = static_cast<int>(std::trunc(std::fabs(na - nb)));
  double bottom = fewer.firstTick, top = fewer.axisMax;
  const double step = fewer.step, eps = step * 0.001;
  bool toTop = true;
  for (int i = 0; i < add; ++i) {
    if (toTop) {
      // The top already at zero: the step goes to the bottom, the alternation stays.
      if (top > eps - step && top <= eps) {
        bottom -= step;
        continue;
      }
      top += step;
    } else {
      // The bottom already at zero: the step goes to the top, the alternation stays.
      if (bottom >= -eps && bottom < step - eps) {
        top += step;
        continue;
      }
      bottom -= step;
    }
    toTop = !toTop;
  }
  fewer.firstTick = fewer.axisMin = bottom;
  fewer.axisMax = top;
}
