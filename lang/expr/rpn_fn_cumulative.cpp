// Cumulative statistics: running statistics from the start of the range (or of the current
// cross-section) to each observation, their backward forms, the alpha forms and the running
// sums of positive, negative or zero changes from a start date.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::equal_ignoring_case;

namespace {

using F = SeriesFunctionFamilies;
using series_fn::ArgumentAt;
using series_fn::Unquote;

// Forward operation codes run from 25540 to 25556, and a backward form lies 17 above its forward
// twin. The order of the codes carries meaning: adding a statistic means changing this bound and
// the shift together.
constexpr int32_t kLastForward = 25556;
constexpr int32_t kBackwardShift = 17;
constexpr int32_t kMean = 25540, kSum = 25541, kProd = 25542, kStdev = 25543, kStdevP = 25544, kStdevS = 25545,
                  kVar = 25546, kVarP = 25547, kVarS = 25548, kMax = 25549, kMin = 25550, kSumSq = 25551,
                  kObs = 25552, kNas = 25553, kMedian = 25554, kQuantile = 25555, kValCount = 25556;

// Maps a backward code to its forward twin so that one switch serves both directions: 25558
// becomes 25541, the sum. Forward codes pass through unchanged.
int32_t ForwardTwin(int32_t op) { return op > kLastForward ? op - kBackwardShift : op; }

// Counts are numeric even for an alpha series, so this decides both the type of the result and
// which statistics texts allow.
bool IsCount(int32_t base) { return base == kObs || base == kNas || base == kValCount; }

// Running order statistics: the lower part of the values in a max-heap, the rest in a min-heap,
// the split kept at the rank that the quantile needs.
class RunningQuantile {
public:
  // The median flag changes only the interpolation, from a weighted mean to the plain midpoint; q
  // must still be given as 0.5.
  explicit RunningQuantile(double q, bool median) : q_(q), median_(median) {}

  // Keeps the rule that no value in lower_ exceeds one in upper_. The sizes may be off afterwards;
  // Value() corrects them through Balance().
  void Add(double v) {
    if (!lower_.empty() && v <= lower_.top()) lower_.push(v);
    else upper_.push(v);
    ++n_;
  }

  // The quantile of the values added so far (rankit definition); NA outside the values.
  double Value() {
    if (n_ == 0) return dNA;
    // The rank h may fall between two values. With n = 4 and q = 0.25, h is 1.5, halfway between
    // the first and second smallest.
    const double h = n_ * q_ + 0.5;
    // Besides giving NA where the rank lies outside the data, this ensures j is at least 1, so
    // lower_.top() exists after balancing. With n = 4 and q = 0.1, h is 0.9 and the result NA.
    if (h < 1 || h > n_) return dNA;
    const long j = static_cast<long>(std::floor(h));
    // Afterwards lower_ holds the j smallest values, its top being the j-th smallest and the top
    // of upper_ the next one.
    Balance(j);
    const double low = lower_.top();
    const double d = h - j;
    if (d == 0 || upper_.empty()) return low;
    const double high = upper_.top();
    if (median_) return (low + high) / 2;
    // Equal neighbours are returned as they are, so that weighting cannot add a rounding error.
    return low == high ? high : d * high + (1 - d) * low;
  }

private:
  // Moving the tops across keeps the two parts ordered. Since q is at most 1, j grows by no more
  // than one per added value, so calling Value() after each Add() usually needs few moves.
  void Balance(long j) {
    while (static_cast<long>(lower_.size()) > j) {
      upper_.push(lower_.top());
      lower_.pop();
    }
    while (static_cast<long>(lower_.size()) < j && !upper_.empty()) {
      lower_.push(upper_.top());
      upper_.pop();
    }
  }

  double q_;
  bool median_;
  long n_ = 0;
  std::priority_queue<double> lower_;
  std::priority_queue<double, std::vector<double>, std::greater<double>> upper_;
};

// Accumulates the moments, extremes and counts for one run. Add() takes non-NA values, while the
// caller raises nas itself. Results start as NA and the counts as 0, which is what an observation
// gets before the first value arrives.
struct RunningState {
  long n = 0;
  long nas = 0;
  double mean = dNA, m2 = 0, sum = dNA, product = dNA, max = dNA, min = dNA, sumSquares = dNA;
  double lastUsed = dNA, lastGiven = 0;
  long valueCount = 0;

  void Reset() { *this = RunningState(); }

  void Add(double x, double counted) {
    ++n;
    // The first value replaces the NA starting values with neutral ones. This has to come before
    // the updates below, which would otherwise work on NA.
    if (n == 1) {
      sum = 0;
      product = 1;
      sumSquares = 0;
      mean = 0;
      m2 = 0;
      max = -std::numeric_limits<double>::max();
      min = std::numeric_limits<double>::max();
      lastUsed = x;
      lastGiven = 0;
    }
    sum += x;
    product *= x;
    if (x > max) max = x;
    if (x < min) min = x;
    sumSquares += x * x;
    // The update of m2 needs the mean before and after x, so the old one is saved first. For 2
    // then 4, the mean goes from 2 to 3 and m2 grows by (4 - 3) * (4 - 2) = 2, without a second
    // pass over the data.
    const double old = mean;
    mean = mean + (x - mean) / static_cast<double>(n);
    m2 += (x - mean) * (x - old);
    if (!IsNA(counted) && x == counted) ++valueCount;
  }

  // The variance-type result with divisor n - d, through the guard that keeps exact zeros
  // while every value so far is the same.
  bool Spread(double x, int d, bool root, double& out) {
    // Too few values for the divisor: nothing is given, and the caller leaves the observation at
    // NA. With d = 1 this covers the first value of a run.
    if (n <= d) return false;
    if (lastGiven == 0 && x == lastUsed) {
      out = 0;
      return true;
    }
    const double v = m2 / static_cast<double>(n - d);
    out = root ? std::sqrt(v) : v;
    // Remembered for the next call: once a nonzero spread has been given, the shortcut above no
    // longer applies until Reset().
    lastGiven = out;
    lastUsed = x;
    return true;
  }
};

// Walks the rows from first to last, or back again, and writes the running result at each sampled
// observation. Rows that are skipped keep the NA that ComputeCumulative filled in.
void ComputeMoments(RPNSeriesFunction& r, const SeriesArgument& x, const std::vector<uint8_t>& mask, int first,
                    int last, bool forward, int32_t base, std::vector<double>& out) {
  const ExprPage& page = F::Page(r);
  const double counted = F::ExtraValue(r);
  RunningState s;
  const int step = forward ? 1 : -1;
  for (int t = forward ? first : last; forward ? t <= last : t >= first; t += step) {
    // Without a neighbour on the side the walk comes from, a new cross-section begins and the
    // statistics restart. This is tested before the sample mask, so the restart happens even where
    // the boundary row is outside the sample.
    if (!page.HasObs(t, -step)) s.Reset();
    if (!mask[static_cast<size_t>(t)] || !x.Exists(page, t)) continue;
    const double v = x.At(page, t);
    // An NA adds only to the NA count, yet its row still receives the result so far: a running sum
    // over 1, NA, 2 reads 1, 1, 3.
    if (IsNA(v)) ++s.nas;
    else s.Add(v, counted);
    double result = dNA;
    bool write = true;
    switch (base) {
      case kMean: result = s.n > 0 ? s.mean : dNA; break;
      case kSum: result = s.sum; break;
      case kProd: result = s.product; break;
      case kMax: result = s.max; break;
      case kMin: result = s.min; break;
      case kSumSq: result = s.sumSquares; break;
      case kObs: result = static_cast<double>(s.n); break;
      case kNas: result = static_cast<double>(s.nas); break;
      case kValCount: result = static_cast<double>(s.valueCount); break;
      // The second argument of Spread is what is taken off n in the divisor. Plain standard
      // deviations use n - 1 and plain variances n, so the two plain forms differ in more than the
      // root.
      case kStdev:
      case kStdevS: write = s.Spread(v, 1, true, result); break;
      case kStdevP: write = s.Spread(v, 0, true, result); break;
      case kVar:
      case kVarP: write = s.Spread(v, 0, false, result); break;
      case kVarS: write = s.Spread(v, 1, false, result); break;
      default: write = false; break;
    }
    if (write) out[static_cast<size_t>(t)] = result;
  }
}

// Medians and quantiles cannot be updated from moments, so the sampled rows are listed in walking
// order and fed to a RunningQuantile.
void ComputeOrderStatistic(RPNSeriesFunction& r, const SeriesArgument& x, const std::vector<uint8_t>& mask,
                           bool forward, int32_t base, std::vector<double>& out) {
  const ExprPage& page = F::Page(r);
  std::vector<int> rows;
  for (int t = 0; t < static_cast<int>(mask.size()); ++t) {
    if (mask[static_cast<size_t>(t)] && x.Exists(page, t)) rows.push_back(t);
  }
  if (!forward) std::reverse(rows.begin(), rows.end());
  const double q = base == kMedian ? 0.5 : F::ExtraValue(r);
  // A probability outside 0 to 1 leaves the whole result at NA.
  if (IsNA(q) || q < 0 || q > 1) return;
  RunningQuantile running(q, base == kMedian);
  double last = dNA;
  for (int t : rows) {
    const double v = x.At(page, t);
    if (!IsNA(v)) {
      running.Add(v);
      last = running.Value();
    }
    // An NA repeats the last statistic: the running median of 1, NA, 3 reads 1, 1, 2.
    out[static_cast<size_t>(t)] = last;
  }
}

void ComputeAlpha(RPNSeriesFunction& r, const SeriesArgument& x, const std::vector<uint8_t>& mask, int first,
                  int last, bool forward, int32_t base) {
  SeriesFunctionResult* result = F::Result(r);
  const bool textResult = base == kMax || base == kMin;
  // Texts have an order and can be counted but not added up, so any other statistic is refused
  // here, when the function is computed.
  if (!(textResult || IsCount(base))) {
    F::FunctionError(r, kErrNumericOnString);
    return;
  }
  if (!result || result->alpha != textResult) return;
  const ExprPage& page = F::Page(r);
  const std::string& counted = F::ExtraText(r);
  std::string max, min;
  long present = 0, empty = 0, valueCount = 0;
  const int step = forward ? 1 : -1;
  for (int t = forward ? first : last; forward ? t <= last : t >= first; t += step) {
    // As in ComputeMoments, the restart comes before the mask test so that a boundary row outside
    // the sample still ends the run.
    if (!page.HasObs(t, -step)) {
      max.clear();
      min.clear();
      present = empty = valueCount = 0;
    }
    if (!mask[static_cast<size_t>(t)] || !x.Exists(page, t)) continue;
    const std::string s = x.TextAt(page, t);
    if (s.empty()) {
      ++empty;
    } else {
      // The first text seeds both extremes. Comparing with the initial empty strings instead would
      // let an empty text stand as the minimum.
      if (present == 0) {
        max = min = s;
      } else {
        if (series_fn::CompareText(s, max) > 0) max = s;
        if (series_fn::CompareText(s, min) < 0) min = s;
      }
      ++present;
      if (!counted.empty() && equal_ignoring_case(s, counted)) ++valueCount;
    }
    const size_t i = static_cast<size_t>(t);
    switch (base) {
      case kMax: result->texts[i] = max; break;
      case kMin: result->texts[i] = min; break;
      case kObs: result->values[i] = static_cast<double>(present); break;
      case kNas: result->values[i] = static_cast<double>(empty); break;
      // Just the value count can arrive here, because the test at the top admits no other
      // statistic.
      default: result->values[i] = static_cast<double>(valueCount); break;
    }
  }
}

}  // namespace

void SeriesFunctionFamilies::CheckCumulative(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  const int32_t base = ForwardTwin(Opcode(r));
  if (series_fn::Trim(args[0]).empty()) {
    NameError(r, kErrArgumentCount);
    return;
  }
  SeriesArgument x;
  if (!Argument(r, 0, x)) return;
  UseElementName(r, 0, x);
  int count = 1;
  // These two take a second argument, the probability or the counted value. It is stored with the
  // function as text or number according to the series, and the computing functions read it from
  // there.
  if (base == kQuantile || base == kValCount) {
    if (series_fn::Trim(args[1]).empty()) {
      FunctionError(r, kErrArgumentCount);
      return;
    }
    if (x.alpha) ExtraText(r) = Unquote(args[1]);
    else ExtraValue(r) = NumberOf(r, args[1]);
    count = 2;
  }
  ArgCount(r) = count;
  // The sample is the argument right after those used: the second for most statistics, the third
  // for quantiles and value counts. Left out, it means the whole range, not the sample in force.
  SampleText(r) = Unquote(ArgumentAt(args, static_cast<size_t>(count)));
  if (SampleText(r).empty()) SampleText(r) = "@ALL";
  FreezeSample(r);
  if (ErrorCode() != 0) return;
  NewResult(r, x.alpha && !IsCount(base));
}

void SeriesFunctionFamilies::ComputeCumulative(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  const int32_t base = ForwardTwin(op);
  const bool forward = op <= kLastForward;
  SeriesArgument x;
  if (!Argument(r, 0, x)) return;
  // Blanked before the sample is evaluated, so that a failure or an empty sample leaves NAs rather
  // than earlier results.
  FillResultNA(r);
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  const std::vector<int> rows = series_fn::Rows(mask);
  // Also protects front() and back() below, which need at least one row.
  if (rows.empty()) return;
  if (x.alpha) {
    ComputeAlpha(r, x, mask, rows.front(), rows.back(), forward, base);
    return;
  }
  SeriesFunctionResult* result = Result(r);
  if (!result || result->alpha) return;
  if (base == kMedian || base == kQuantile) ComputeOrderStatistic(r, x, mask, forward, base, result->values);
  else ComputeMoments(r, x, mask, rows.front(), rows.back(), forward, base, result->values);
}

void SeriesFunctionFamilies::CheckCumulativeChange(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  const int given = series_fn::LeadingArguments(args);
  // The arguments are the series, the start date, an optional threshold and an optional sample.
  if (given < 2 || given > 4) {
    NameError(r, kErrArgumentCount);
    return;
  }
  SeriesArgument x;
  if (!NumericArgument(r, 0, x, kErrStringArgToNumeric)) return;
  int count = given;
  std::string sampleText = "@ALL";
  if (given == 4) {
    sampleText = Unquote(args[3]);
    count = 3;
  } else if (given == 3 && IsNA(NumberOf(r, args[2]))) {
    sampleText = Unquote(args[2]);
    count = 2;
  }
  ArgCount(r) = count;
  SampleText(r) = sampleText;
  FreezeSample(r);
  if (ErrorCode() != 0) return;
  NewResult(r, false);
}

void SeriesFunctionFamilies::ComputeCumulativeChange(RPNSeriesFunction& r) {
  SeriesArgument x;
  if (!Argument(r, 0, x)) return;
  FillResultNA(r);
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  const std::vector<int> rows = series_fn::Rows(mask);
  SeriesFunctionResult* result = Result(r);
  if (rows.empty() || !result) return;
  const ExprPage& page = Page(r);
  const double threshold = ArgCount(r) >= 3 ? NumberOf(r, Args(r)[2]) : 0.0;
  // The sign a change must have after the threshold is taken off: positive for 25574, negative for
  // 25575 and zero otherwise.
  const int wanted = Opcode(r) == 25574 ? 1 : Opcode(r) == 25575 ? -1 : 0;
  // The start as a row of the page: the changes from there on count.
  const std::string startText = Unquote(Args(r)[1]);
  // An empty start text means the first observation of the sample.
  int startRow = rows.front();
  if (!startText.empty()) {
    startRow = page.ObsOfText(startText);
    if (startRow < 0) {
      SetErrorText(kErrIllegalDate, vstring(startText), vstring(""));
      return;
    }
  }
  const DatePair startDate = page.ObsDate(startRow, false);
  // Compares dates rather than rows, the milliseconds deciding within a day. Where the page gives
  // no date for the start row, row order is used instead.
  auto notBeforeStart = [&](int t) {
    if (startDate.day < 0) return t >= startRow;
    const DatePair d = page.ObsDate(t, false);
    return d.day > startDate.day || (d.day == startDate.day && d.ms >= startDate.ms);
  };
  double sum = dNA;
  double carried = dNA;
  // Begins at the first row of the page, not of the sample, since changes between the start date
  // and the sample's first observation count as well. From the sample's first row on, a change
  // must be in the sample to count.
  for (int t = 0; t <= rows.back(); ++t) {
    // A change needs both the observation and its predecessor, after the lag of the argument is
    // applied.
    const bool exists = page.HasObs(t, x.lag - 1) && page.HasObs(t, x.lag);
    if (exists) {
      if (notBeforeStart(t) && (t < rows.front() || mask[static_cast<size_t>(t)])) {
        const double c = x.At(page, t) - x.At(page, t - 1);
        if (!IsNA(c)) {
          // The first valid change turns the sum from NA to 0 even if its sign is not the wanted
          // one, so "no matching change yet" reads 0.
          if (IsNA(sum)) sum = 0;
          // The threshold only classifies; the full change is added. With a threshold of 0.5 and
          // positive changes wanted, changes of 0.2 and 0.7 give 0 and then 0.7.
          const double e = c - threshold;
          const int sign = e > 0 ? 1 : (e < 0 ? -1 : 0);
          if (sign == wanted) sum += c;
        }
      }
      carried = sum;
    } else {
      // A gap or a new cross-section ends the running sum, which starts again from NA.
      sum = dNA;
    }
    // With a positive lag, rows where the shifted observations do not exist show the last sum
    // reached instead of NA.
    if (mask[static_cast<size_t>(t)]) result->values[static_cast<size_t>(t)] = (!exists && x.lag > 0) ? carried : sum;
  }
}
