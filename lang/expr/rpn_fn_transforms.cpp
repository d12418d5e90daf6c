// Whole-series transformations over a sample: standardising, demeaning (overall and within
// groups), linear detrending and its coefficients, bridging gaps, fractional differencing and
// sums to date within periods. On panel pages the trend work runs cross-section by cross-section.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/date_pair.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "platform/tabrixcommon/na.h"

namespace {

using F = SeriesFunctionFamilies;
using series_fn::ArgumentAt;
using series_fn::Unquote;

constexpr int32_t kPeriodToDate = 25580, kYtd = 25581, kStdize = 25582, kStdizeP = 25583, kDemean = 25585,
                  kDemeanBy = 25586, kDetrend = 25587, kTrendCoef = 25588, kIntercept = 25589, kBridge = 25590;

// On a page with at most one cross-section these two give a single number. CheckTransform then
// creates no result series, and ComputeTransform recognises the case by its null result.
bool ValueResult(const ExprPage& page, int32_t op) {
  return (op == kTrendCoef || op == kIntercept) && page.CrossSections() <= 1;
}

// A run of the observation index: [begin, end) with the observation number that trend time
// counts from.
struct Slice {
  size_t begin;
  size_t end;
  int origin;
};

// One forward pass cuts the index, which works because rows of a section are adjacent and sections
// ascend. Each section gets a slice even when none of its rows are in the index; that slice is
// empty.
std::vector<Slice> CrossSectionSlices(const ExprPage& page, const std::vector<int>& index) {
  std::vector<Slice> slices;
  if (page.CrossSections() <= 1) {
    slices.push_back({0, index.size(), index.empty() ? 0 : index.front()});
    return slices;
  }
  size_t i = 0;
  for (int section = 0; section < page.CrossSections(); ++section) {
    const size_t begin = i;
    while (i < index.size() && page.SectionOf(index[i]) == section) ++i;
    // Subtracting the position makes trend time equal the position within the section, even if the
    // sample starts later. If row 12 is at position 2, the origin is 10 and row 12 has time 2.
    // Without several sections, time starts at the first indexed row instead.
    const int origin = begin < i ? index[begin] - page.PositionInSection(index[begin]) : 0;
    slices.push_back({begin, i, origin});
  }
  return slices;
}

struct Line {
  double slope = dNA;
  double intercept = dNA;
};

// Least squares of the values on time, from running sums that skip missing values. Values 1, 3, 5
// at times 0, 1, 2 give sy 9, st 3, stt 5 and syt 13, so the denominator is 2, the slope (13 - 9)
// / 2 = 2 and the intercept 3 - 2 = 1.
Line FitTrend(const std::vector<int>& index, const Slice& s, const std::vector<double>& work) {
  double sy = 0, st = 0, stt = 0, syt = 0;
  double m = 0;
  for (size_t i = s.begin; i < s.end; ++i) {
    const int row = index[i];
    const double y = work[static_cast<size_t>(row)];
    if (IsNA(y)) continue;
    const double t = row - s.origin;
    sy += y;
    st += t;
    stt += t * t;
    syt += y * t;
    m += 1;
  }
  Line line;
  // One point fixes no line, so slope and intercept both stay NA; callers test the slope to detect
  // this.
  if (m < 2) return line;
  const double denominator = stt - st * st / m;
  if (denominator == 0) return line;
  line.slope = (syt - sy * st / m) / denominator;
  line.intercept = sy / m - line.slope * st / m;
  return line;
}

// Missing values count neither in the sum nor in the divisor; with no values at all the mean is
// NA.
double MeanOf(const std::vector<int>& rows, const std::vector<double>& work) {
  double sum = 0;
  double n = 0;
  for (int t : rows) {
    const double v = work[static_cast<size_t>(t)];
    if (IsNA(v)) continue;
    sum += v;
    n += 1;
  }
  return n > 0 ? sum / n : dNA;
}

// The index cut into groups of equal key values; the rows whose key is missing form the last.
std::vector<std::vector<int>> TieGroups(const ExprPage& page, const std::vector<int>& index, const SeriesArgument& key) {
  // Rows without a usable key are set aside so that the ordering below compares real keys only.
  std::vector<int> usable;
  std::vector<int> rest;
  for (int t : index) {
    const bool ok = key.Exists(page, t) && (key.alpha || !IsNA(key.At(page, t)));
    (ok ? usable : rest).push_back(t);
  }
  auto less = [&](int a, int b) {
    if (key.alpha) return series_fn::CompareText(key.TextAt(page, a), key.TextAt(page, b)) < 0;
    return key.At(page, a) < key.At(page, b);
  };
  // The stable sort keeps rows of equal keys in index order. Keys 2, 1, NA, 2 at rows 0 to 3 give
  // the groups {1}, {0, 3} and {2}.
  std::stable_sort(usable.begin(), usable.end(), less);
  std::vector<std::vector<int>> groups;
  for (size_t i = 0; i < usable.size(); ++i) {
    // After sorting, a neighbour that is strictly less marks a new key. Using the same comparison
    // as the sort keeps the two notions of equality consistent, notably for texts.
    if (i == 0 || less(usable[i - 1], usable[i])) groups.emplace_back();
    groups.back().push_back(usable[i]);
  }
  if (!rest.empty()) groups.push_back(rest);
  return groups;
}

}  // namespace

// Validates the call and prepares the result before any computing. The order matters: arguments
// are resolved first, then the sample is fixed, and the result series is created last, so a failed
// call creates none.
void SeriesFunctionFamilies::CheckTransform(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  std::vector<std::string>& args = Args(r);
  const int count = op == kDemeanBy ? 2 : 1;
  if (series_fn::Trim(args[0]).empty() || (count == 2 && series_fn::Trim(args[1]).empty())) {
    NameError(r, kErrArgumentCount);
    return;
  }
  SeriesArgument x;
  if (!NumericSeriesArgument(r, 0, x, kErrNumericOnString)) return;
  if (op == kDemeanBy) {
    SeriesArgument key;
    if (!Argument(r, 1, key)) return;
    UseElementName(r, 1, key);
  }
  UseElementName(r, 0, x);
  ArgCount(r) = count;
  if (op != kBridge) {
    // The sample text follows the required arguments, so it is args[2] for the grouped form and
    // args[1] for the others.
    SampleText(r) = Unquote(ArgumentAt(args, static_cast<size_t>(count)));
    FreezeSample(r);
    if (ErrorCode() != 0) return;
  }
  if (!ValueResult(Page(r), op)) NewResult(r, false);
}

// Loads the sampled values into a work vector and transforms them there. Where there is a result
// series, work refers to its values, so the edits below are the output; otherwise a temporary
// serves and only a number is stored.
void SeriesFunctionFamilies::ComputeTransform(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  ExprPage& page = Page(r);
  SeriesArgument x;
  if (!NumericSeriesArgument(r, 0, x, kErrNumericOnString)) return;
  SeriesArgument key;
  if (op == kDemeanBy && !Argument(r, 1, key)) return;
  // Rows outside the sample are not loaded below and stay NA from this fill.
  FillResultNA(r);
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  std::vector<int> index;
  for (int t = 0; t < static_cast<int>(mask.size()); ++t) {
    if (mask[static_cast<size_t>(t)] && x.Exists(page, t)) index.push_back(t);
  }
  SeriesFunctionResult* result = Result(r);
  std::vector<double> temporary;
  if (!result) temporary.assign(mask.size(), dNA);
  std::vector<double>& work = result ? result->values : temporary;
  for (int t : index) work[static_cast<size_t>(t)] = x.At(page, t);

  switch (op) {
    case kStdize:
    case kStdizeP: {
      const double m = MeanOf(index, work);
      double s = 0;
      double n = 0;
      for (int t : index) {
        const double v = work[static_cast<size_t>(t)];
        if (IsNA(v)) continue;
        s += (v - m) * (v - m);
        n += 1;
      }
      // The two forms differ only in the divisor. For 1, 2, 3 the squared deviations sum to 2:
      // dividing by n - 1 gives a standard deviation of 1 and the values -1, 0, 1, while dividing
      // by n gives about -1.22, 0, 1.22.
      const double divisor = op == kStdize ? n - 1 : n;
      const double variance = divisor > 0 ? s / divisor : dNA;
      // A constant series or a single value has no spread to divide by, so all its rows become NA.
      const bool usable = !IsNA(variance) && variance > 0;
      const double sd = usable ? std::sqrt(variance) : dNA;
      for (int t : index) {
        double& v = work[static_cast<size_t>(t)];
        v = usable && !IsNA(v) ? (v - m) / sd : dNA;
      }
      break;
    }
    case kDemean: {
      const double m = MeanOf(index, work);
      for (int t : index) work[static_cast<size_t>(t)] -= m;
      break;
    }
    case kDemeanBy:
      // Rows with a missing key form a group of their own and are demeaned together.
      for (const std::vector<int>& group : TieGroups(page, index, key)) {
        const double m = MeanOf(group, work);
        for (int t : group) work[static_cast<size_t>(t)] -= m;
      }
      break;
    case kDetrend:
      for (const Slice& s : CrossSectionSlices(page, index)) {
        const Line line = FitTrend(index, s, work);
        // A section with fewer than two values has no line and keeps its values as loaded.
        if (IsNA(line.slope)) continue;
        for (size_t i = s.begin; i < s.end; ++i) {
          double& v = work[static_cast<size_t>(index[i])];
          if (!IsNA(v)) v -= line.intercept + line.slope * (index[i] - s.origin);
        }
      }
      break;
    case kTrendCoef:
    case kIntercept: {
      if (!result) {
        // Time is the plain row number here, with origin 0. The choice does not affect the slope,
        // but the intercept is the line's value at row 0.
        const Line line = FitTrend(index, {0, index.size(), 0}, work);
        ResultValue(r) = op == kTrendCoef ? line.slope : line.intercept;
        break;
      }
      // Each sampled row of a section receives its coefficient, including rows whose own value is
      // missing. The separate vector starts as NA, and assigning it to work replaces the result's
      // values.
      std::vector<double> fitted(work.size(), dNA);
      for (const Slice& s : CrossSectionSlices(page, index)) {
        const Line line = FitTrend(index, s, work);
        for (size_t i = s.begin; i < s.end; ++i) {
          fitted[static_cast<size_t>(index[i])] = op == kTrendCoef ? line.slope : line.intercept;
        }
      }
      work = std::move(fitted);
      break;
    }
    case kBridge: {
      const std::vector<int> rows = series_fn::Rows(mask);
      if (rows.empty()) break;
      // Going forward lets a filled value fill the next gap, so 5, NA, NA, 8 becomes 5, 5, 5, 8. A
      // gap with no value before it stays, and the HasObs test also guards the read at t - 1.
      for (int t = rows.front(); t <= rows.back(); ++t) {
        if (IsNA(work[static_cast<size_t>(t)]) && page.HasObs(t, -1)) work[static_cast<size_t>(t)] = work[static_cast<size_t>(t - 1)];
      }
      break;
    }
    default:
      break;
  }
}

void SeriesFunctionFamilies::ComputeFractionalDifference(RPNSeriesFunction& r) {
  ExprPage& page = Page(r);
  SeriesArgument x;
  if (!NumericSeriesArgument(r, 0, x, kErrNumericOnString)) return;
  FillResultNA(r);
  SeriesFunctionResult* result = Result(r);
  if (!result) return;
  const double d = ExtraValue(r);
  // Always the sample in force when computed.
  std::vector<uint8_t> mask;
  std::string normalised;
  if (!page.SampleRows(page.CurrentSampleSpec(), mask, normalised)) return;
  std::vector<int> index;
  for (int t = 0; t < static_cast<int>(mask.size()); ++t) {
    if (mask[static_cast<size_t>(t)] && x.Exists(page, t)) index.push_back(t);
  }
  // The weights depend only on d and the lag, so they are shared by all sections and extended when
  // a deeper lag is first needed.
  std::vector<double> weights{1.0};
  for (const Slice& s : CrossSectionSlices(page, index)) {
    if (s.begin == s.end) continue;
    const int first = index[s.begin];
    for (size_t i = s.begin; i < s.end; ++i) {
      const int t = index[i];
      // The sum reaches back to the first sampled row of the section, through rows in between that
      // are outside the sample. One missing value therefore makes its own row and all later rows
      // of the section NA.
      const int depth = t - first;
      while (static_cast<int>(weights.size()) <= depth) {
        const double k = static_cast<double>(weights.size());
        // Each weight is the previous one times (k - 1 - d) / k. With d = 1 they are 1, -1, 0, 0
        // and so on, the ordinary first difference; with d = 0.5 they begin 1, -0.5, -0.125.
        weights.push_back(weights.back() * (k - 1 - d) / k);
      }
      double y = 0;
      for (int k = 0; k <= depth && !IsNA(y); ++k) {
        const double v = x.At(page, t - k);
        y = IsNA(v) ? dNA : y + weights[static_cast<size_t>(k)] * v;
      }
      result->values[static_cast<size_t>(t)] = y;
    }
  }
}

void SeriesFunctionFamilies::CheckPeriodToDate(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  if (series_fn::Trim(args[0]).empty()) {
    NameError(r, kErrArgumentCount);
    return;
  }
  SeriesArgument x;
  if (!NumericArgument(r, 0, x, kErrNumericOnString)) return;
  int count = 1;
  if (Opcode(r) == kPeriodToDate) {
    if (series_fn::Trim(args[1]).empty()) {
      NameError(r, kErrArgumentCount);
      return;
    }
    SeriesArgument period;
    if (!Argument(r, 1, period)) return;
    UseElementName(r, 1, period);
    count = 2;
  }
  ArgCount(r) = count;
  SampleText(r) = Unquote(ArgumentAt(args, static_cast<size_t>(count)));
  // The default is written out before the sample is frozen, whereas CheckTransform passes an empty
  // sample text on as it is.
  if (SampleText(r).empty()) SampleText(r) = "@ALL";
  FreezeSample(r);
  if (ErrorCode() != 0) return;
  NewResult(r, false);
}

// Keeps a running sum that restarts where a row and its predecessor are not in the same period.
// Yearly sums of 3, NA, 4 dated 2001, 2001, 2002 are 3, 3, 4: a missing value adds nothing but its
// row still shows the sum.
void SeriesFunctionFamilies::ComputePeriodToDate(RPNSeriesFunction& r) {
  ExprPage& page = Page(r);
  SeriesArgument x;
  if (!NumericSeriesArgument(r, 0, x, kErrNumericOnString)) return;
  SeriesArgument period;
  const bool ytd = Opcode(r) == kYtd;
  if (!ytd && !Argument(r, 1, period)) return;
  FillResultNA(r);
  SeriesFunctionResult* result = Result(r);
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask) || !result) return;
  const std::vector<int> rows = series_fn::Rows(mask);
  if (rows.empty()) return;
  auto year = [&](int t) {
    const DatePair d = page.ObsDate(t, false);
    if (d.day < 0) return dNA;
    int y = 0, m = 0, dd = 0;
    date_ymd(d.day, y, m, dd);
    return static_cast<double>(y);
  };
  // A row with no predecessor, an unknown year or a missing numeric key counts as a new period.
  auto samePeriod = [&](int t) {
    if (!page.HasObs(t, -1)) return false;
    if (ytd) {
      const double a = year(t);
      return !IsNA(a) && a == year(t - 1);
    }
    if (period.alpha) return period.Exists(page, t) && period.Exists(page, t - 1) && period.TextAt(page, t) == period.TextAt(page, t - 1);
    const double a = period.At(page, t);
    return !IsNA(a) && a == period.At(page, t - 1);
  };
  double sum = 0;
  // Rows between sampled ones are visited too, so that a period change outside the sample still
  // resets the sum. Their values are not added, nor are those before the first sampled row.
  for (int t = rows.front(); t <= rows.back() && ErrorCode() == 0; ++t) {
    if (!samePeriod(t)) sum = 0;
    if (mask[static_cast<size_t>(t)] && x.Exists(page, t)) {
      const double v = x.At(page, t);
      if (!IsNA(v)) sum += v;
      result->values[static_cast<size_t>(t)] = sum;
    }
  }
}
