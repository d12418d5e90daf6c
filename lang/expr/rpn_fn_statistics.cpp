// Whole-sample statistics: one number from one or two series over a sample (@OBS ... @HMEAN,
// the covariance family, forecast accuracy, @QUANTILE, @ELEM and @TRMEAN).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "lang/expr/rpn_statistics.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

using F = SeriesFunctionFamilies;
using series_fn::ArgumentAt;
using series_fn::Unquote;

constexpr int32_t kQuantile = 25512;
constexpr int32_t kElem = 25513;
constexpr int32_t kHMean = 25514;
// The check and the computation take every opcode up to this one as having a single series, so the
// numbering matters when opcodes are added.
constexpr int32_t kGMean = 25501;
constexpr int32_t kTrMean = 25591;

// A text that is a number as a whole; false otherwise.
bool WholeNumber(const std::string& text, double& out) {
  // strtod would stop at once on an empty text, at its terminator, and it would pass as the number
  // 0.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// The row that @ELEM's observation argument names, or -1.
int ElementRow(const ExprPage& page, const std::string& argument) {
  return page.ObsOfText(upper_ascii(Unquote(argument)));
}

void RaiseOutOfRange(const std::string& argument) {
  SetErrorText(kErrNamedMessage, vstring(Unquote(argument)), vstring("is out of range in @ELEM"));
}

// The values of x at the sample's rows (NA where the lagged row does not exist).
std::vector<double> SampleValues(const ExprPage& page, const SeriesArgument& x, const std::vector<uint8_t>& mask) {
  std::vector<double> v;
  for (size_t t = 0; t < mask.size(); ++t) {
    // Missing values are kept, so two series read with the same mask stay aligned index by index.
    if (mask[t]) v.push_back(x.At(page, static_cast<int>(t)));
  }
  return v;
}

double SingleStatistic(int32_t op, const std::vector<double>& all) {
  std::vector<double> x;
  x.reserve(all.size());
  for (double v : all) {
    if (!IsNA(v)) x.push_back(v);
  }
  // Counts only the values present; the missing ones are the difference from the full size.
  const double n = static_cast<double>(x.size());
  switch (op) {
    // Both counts come before the empty test, so a sample without values gives 0 and not NA.
    case 25481: return n;
    case 25499: return static_cast<double>(all.size() - x.size());
    case 25487:
    case 25488:
      if (x.empty()) return dNA;
      return op == 25487 ? x.front() : x.back();
    default:
      break;
  }
  if (x.empty()) return dNA;
  // The moments m2 to m4 are used as sums of powers of the deviations, which is why each use
  // divides by n or n - 1. For 1 2 3 4, m2 is 5: the variance is 1.25 with n and about 1.67 with n
  // - 1.
  const SampleMoments m = sample_moments(x.data(), x.size());
  switch (op) {
    case 25482: return m.sum;
    case 25483: return m.mean;
    case 25484: return m.sum / n;
    case 25485: return m.min;
    case 25486: return m.max;
    case 25489: return vector_median(x);
    case 25490:
    case 25491: return m.m2 / n;
    case 25492: return x.size() > 1 ? m.m2 / (n - 1) : dNA;
    case 25493:
    case 25495: return x.size() > 1 ? std::sqrt(m.m2 / (n - 1)) : dNA;
    case 25494: return std::sqrt(m.m2 / n);
    case 25496: return m.sumSquares;
    // A constant series has no spread to divide by and gives NA, here and in the next case.
    case 25497: return m.m2 > 0 ? (m.m3 / n) / std::pow(m.m2 / n, 1.5) : dNA;
    // The fourth moment ratio is returned as it is, with no 3 subtracted, so a normal distribution
    // is near 3.
    case 25498: return m.m2 > 0 ? (m.m4 / n) / ((m.m2 / n) * (m.m2 / n)) : dNA;
    case 25500: {
      double p = 1.0;
      for (double v : x) p *= v;
      return p;
    }
    case kGMean: {
      // Summing logarithms keeps a long product from overflowing: 1 4 16 gives exp(4.159 / 3), or
      // 4. A zero has no logarithm and is remembered instead. The loop still goes on, because a
      // negative value anywhere makes the result NA.
      double logs = 0.0;
      bool zero = false;
      for (double v : x) {
        if (v < 0) return dNA;
        if (v == 0) zero = true;
        else logs += std::log(v);
      }
      return zero ? 0.0 : std::exp(logs / n);
    }
    case kHMean: {
      double inverse = 0.0;
      for (double v : x) {
        // One zero makes the whole result NA, as its reciprocal does not exist. Otherwise 2 and 6
        // give 2 / (1/2 + 1/6) = 3.
        if (v == 0) return dNA;
        inverse += 1.0 / v;
      }
      return n / inverse;
    }
    default:
      return dNA;
  }
}

// The quantile definition that @QUANTILE's stored third argument selects; -1 with the error set.
int QuantileDefinition(const std::string& stored) {
  const std::string t = Unquote(stored);
  double n = 0;
  if (WholeNumber(t, n)) {
    // The number is 1-based and the definition 0-based, so "4" gives 3, the same as the letter B.
    // Zero or less, fractions and numbers above 6 each set their own error.
    const double d = n - 1;
    if (d < 0) {
      SetError(kErrNonNegative);
      return -1;
    }
    if (d != std::floor(d)) {
      SetError(kErrIntegerExpected);
      return -1;
    }
    if (d > 5) {
      SetErrorText(kErrInvalidArgument, vstring(""), vstring("value for quantile type"));
      return -1;
    }
    return static_cast<int>(d);
  }
  if (t == "NA") return 0;
  // Only the first letter counts, in either case; an empty text or an unknown letter selects
  // definition 0.
  const char c = t.empty() ? 'r' : static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
  switch (c) {
    case 'b': return 3;
    case 'o': return 1;
    case 't': return 4;
    case 'v': return 2;
    case 'g': return 5;
    default: return 0;
  }
}

double TwoSeriesStatistic(int32_t op, const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> x;
  std::vector<double> y;
  for (size_t i = 0; i < a.size(); ++i) {
    // A pair is dropped when either side is missing, so both sides always describe the same rows.
    // The vectors must have equal length, as b is indexed by a's size.
    if (IsNA(a[i]) || IsNA(b[i])) continue;
    x.push_back(a[i]);
    y.push_back(b[i]);
  }
  const double n = static_cast<double>(x.size());
  // The sum of products is answered before the empty test and is therefore 0 when no pair is
  // complete.
  if (op == 25506) {
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i) s += x[i] * y[i];
    return s;
  }
  if (x.empty()) return dNA;
  if (op >= 25508 && op <= 25511) {
    double squares = 0.0, absolute = 0.0, percentage = 0.0, xx = 0.0, yy = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
      const double e = x[i] - y[i];
      squares += e * e;
      absolute += std::fabs(e);
      if (op == 25510) {
        // The percentage is relative to the second series, so a single zero there makes the result
        // NA. The other three accuracy measures accept zeros.
        if (y[i] == 0) return dNA;
        percentage += std::fabs(e / y[i]);
      }
      xx += x[i] * x[i];
      yy += y[i] * y[i];
    }
    switch (op) {
      case 25508: return std::sqrt(squares / n);
      case 25509: return absolute / n;
      case 25510: return 100.0 * percentage / n;
      default: {
        // Scaling by both root mean squares keeps the result between 0 and 1. For x = 1 3 and y =
        // 3 1 it is 2 / (2.236 + 2.236), about 0.447.
        const double denominator = std::sqrt(xx / n) + std::sqrt(yy / n);
        return denominator > 0 ? std::sqrt(squares / n) / denominator : dNA;
      }
    }
  }
  const SampleMoments mx = sample_moments(x.data(), x.size());
  const SampleMoments my = sample_moments(y.data(), y.size());
  double sxy = 0.0;
  for (size_t i = 0; i < x.size(); ++i) sxy += (x[i] - mx.mean) * (y[i] - my.mean);
  switch (op) {
    case 25502:
    case 25503: return sxy / n;
    case 25504: return x.size() > 1 ? sxy / (n - 1) : dNA;
    // The divisor n would cancel between the covariance and the two deviations, so the raw sums
    // are used. A constant series gives NA.
    case 25505: return mx.m2 > 0 && my.m2 > 0 ? sxy / std::sqrt(mx.m2 * my.m2) : dNA;
    default: return dNA;
  }
}

}  // namespace

void SeriesFunctionFamilies::CheckWholeSample(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  std::vector<std::string>& args = Args(r);
  // The number of arguments ahead of the sample, which is also the index at which the sample text
  // is found.
  int count = (op <= kGMean || op == kHMean) ? 1 : 2;
  if (op == kQuantile) {
    std::string t = upper_ascii(Unquote(args[2]));
    if (!(t == "B" || t == "R" || t == "O" || t == "T" || t == "V" || t == "G")) {
      const double n = t.empty() ? dNA : NumberOf(r, t);
      // An unusable quantile type is replaced by "R" rather than reported, and the argument is
      // stored quoted for QuantileDefinition to read.
      if (IsNA(n) || n - 1 < 0 || n - 1 > 6) t = "R";
    }
    args[2] = "\"" + t + "\"";
    count = 3;
  }
  // For kElem the second argument names an observation, and no sample is taken.
  if (op != kElem) SampleText(r) = Unquote(ArgumentAt(args, static_cast<size_t>(count)));
  if (series_fn::Trim(args[0]).empty() || (count > 1 && series_fn::Trim(args[1]).empty())) {
    SetError(kErrSyntax);
    return;
  }
  SeriesArgument x;
  if (!Argument(r, 0, x)) return;
  if (op == kElem) {
    const int row = ElementRow(Page(r), args[1]);
    // The row itself may exist while its lagged row does not, so the test includes the lag of the
    // series.
    if (row < 0 || !Page(r).HasObs(row, x.lag)) {
      RaiseOutOfRange(args[1]);
      return;
    }
    UseElementName(r, 0, x);
    ArgCount(r) = 2;
    return;
  }
  SeriesArgument y;
  // The second argument of a quantile is a number and must not be resolved as a series.
  const bool twoSeries = count > 1 && op != kQuantile;
  if (twoSeries && !Argument(r, 1, y)) return;
  if (x.alpha || (twoSeries && y.alpha)) {
    SetErrorText(kErrStringArgToNumeric, vstring(""), vstring("function"));
    return;
  }
  UseElementName(r, 0, x);
  if (twoSeries) UseElementName(r, 1, y);
  ArgCount(r) = count;
  FreezeSample(r);
}

void SeriesFunctionFamilies::ComputeWholeSample(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  double& result = ResultValue(r);
  // Set first so that each early return below, with or without an error, leaves NA as the result.
  result = dNA;
  ExprPage& page = Page(r);
  SeriesArgument x;
  if (!Argument(r, 0, x)) return;
  if (op == kElem) {
    // The observation was checked when compiling; a page that shrank since reads nothing.
    const int row = ElementRow(page, Args(r)[1]);
    if (row >= 0) result = x.At(page, row);
    return;
  }
  if (x.alpha) {
    SetErrorText(kErrStringArgToNumeric, vstring(""), vstring("function"));
    return;
  }
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  const std::vector<double> a = SampleValues(page, x, mask);
  if (op == kQuantile) {
    // The probability is evaluated at each computation; its range is not tested by
    // CheckWholeSample.
    const double q = NumberOf(r, Args(r)[1]);
    const int definition = QuantileDefinition(Args(r)[2]);
    if (definition < 0) return;
    // An NA probability gives NA quietly, while one outside 0 to 1 raises an error.
    if (IsNA(q)) return;
    if (q < 0 || q > 1) {
      SetError(kErrProbability);
      return;
    }
    std::vector<double> present;
    for (double v : a) {
      if (!IsNA(v)) present.push_back(v);
    }
    result = sample_quantile(present, q, definition);
    return;
  }
  if (op <= kGMean || op == kHMean) {
    result = SingleStatistic(op, a);
    return;
  }
  SeriesArgument y;
  if (!Argument(r, 1, y)) return;
  if (y.alpha) {
    SetErrorText(kErrStringArgToNumeric, vstring(""), vstring("function"));
    return;
  }
  // Reuses the mask of the first series, which gives both vectors the same length and the same
  // rows.
  result = TwoSeriesStatistic(op, a, SampleValues(page, y, mask));
}

void SeriesFunctionFamilies::CheckOrder(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  if (series_fn::Trim(args[0]).empty() || series_fn::Trim(args[1]).empty()) {
    NameError(r, kErrArgumentCount);
    return;
  }
  SeriesArgument x;
  if (!NumericArgument(r, 0, x, kErrNumericOnString)) return;
  const double order = NumberOf(r, args[1]);
  // Keeps the evaluated number with the function; ComputeTrimmedMean reads it from there instead
  // of the argument text.
  ExtraValue(r) = order;
  ArgCount(r) = 2;
  if (Opcode(r) == kTrMean) {
    // Both bounds are excluded: 0 would trim nothing and 50 from each end would leave nothing.
    if (IsNA(order) || !(order > 0 && order < 50)) {
      SetError(kErrTrimPercent);
      return;
    }
    SampleText(r) = Unquote(args[2]);
    FreezeSample(r);
    return;
  }
  // For the other opcodes the number is an order that may be 0, and they produce a series instead
  // of a single value.
  if (IsNA(order) || order < 0) {
    SetError(kErrDifference);
    return;
  }
  NewResult(r, false);
  FreezeSample(r);
}

void SeriesFunctionFamilies::ComputeTrimmedMean(RPNSeriesFunction& r) {
  double& result = ResultValue(r);
  result = dNA;
  SeriesArgument x;
  if (!NumericSeriesArgument(r, 0, x, kErrNumericOnString)) return;
  const double p = ExtraValue(r);
  if (IsNA(p) || !(p > 0 && p < 50)) {
    SetError(kErrTrimPercent);
    return;
  }
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  // Missing values go before trimming, so the percentage applies to the values present and not to
  // the size of the sample.
  std::vector<double> values;
  for (double v : SampleValues(Page(r), x, mask)) {
    if (!IsNA(v)) values.push_back(v);
  }
  result = trimmed_mean(values, p);
}
