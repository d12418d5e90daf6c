// By-group statistics: the statistic of a series within the groups that the distinct value
// combinations of one or more key series form over a sample, given to each observation of the
// group; group numbers; positions of a group's extreme, first or last value.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "lang/expr/rpn_statistics.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::equal_ignoring_case;

namespace {

using F = SeriesFunctionFamilies;
using series_fn::Unquote;

// Limit on the series a call may name, the value series and its keys together. The quantile or
// counted value at the end is not included. ComputeByGroup tests it, so a call with too many keys
// passes the check and fails when it is computed.
constexpr size_t kMaxElements = 19;

constexpr int32_t kObsBy = 25515, kSumsBy = 25516, kMeansBy = 25517, kMinsBy = 25518, kMaxsBy = 25519,
                  kMediansBy = 25520, kVarsBy = 25521, kVarpsBy = 25522, kVarssBy = 25523, kStdevsBy = 25524,
                  kStdevpsBy = 25525, kStdevssBy = 25526, kSumsqsBy = 25527, kQuantilesBy = 25528,
                  kSkewsBy = 25529, kKurtsBy = 25530, kNasBy = 25531, kFirstsBy = 25532, kLastsBy = 25533,
                  kGroupId = 25534, kValCountBy = 25535, kIminsBy = 25536, kImaxsBy = 25537, kIfirstsBy = 25538,
                  kIlastsBy = 25539;

// A key series' values by page row, read once so that sorting compares plain values.
struct KeyValues {
  // Tells which of the two vectors below holds the values; the other one stays empty.
  bool alpha = false;
  // Indexed by page row and sized for the whole page, but filled just for the sample's rows. Other
  // entries keep their default and must not be compared.
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

// Key order: numbers ascending with NA last; texts by the text order.
int CompareKey(const KeyValues& key, int a, int b) {
  // The index is a page row, so both a and b have to come from the row list the cache was filled
  // for.
  if (key.alpha) return series_fn::CompareText(key.texts[static_cast<size_t>(a)], key.texts[static_cast<size_t>(b)]);
  const double x = key.numbers[static_cast<size_t>(a)];
  const double y = key.numbers[static_cast<size_t>(b)];
  // Two NAs compare equal, so observations with a missing key form one group of their own instead
  // of being dropped. Keys 3, NA, 1, NA sort as 1, 3, NA, NA and give three groups.
  if (IsNA(x) || IsNA(y)) return IsNA(x) == IsNA(y) ? 0 : (IsNA(x) ? 1 : -1);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The sample's rows sorted by their keys (page order within a group), and the start of each
// group in that order.
void FormGroups(const ExprPage& page, const std::vector<SeriesArgument>& keys, std::vector<int>& rows,
                std::vector<size_t>& starts) {
  // The sort compares rows many times, so the key values are fetched from the page beforehand, one
  // cache entry per key in the order of the arguments.
  std::vector<KeyValues> cached(keys.size());
  const int n = page.ObsCount();
  for (size_t k = 0; k < keys.size(); ++k) {
    cached[k].alpha = keys[k].alpha;
    if (keys[k].alpha) cached[k].texts.resize(static_cast<size_t>(n));
    else cached[k].numbers.resize(static_cast<size_t>(n));
    for (int t : rows) {
      if (keys[k].alpha) cached[k].texts[static_cast<size_t>(t)] = keys[k].TextAt(page, t);
      else cached[k].numbers[static_cast<size_t>(t)] = keys[k].At(page, t);
    }
  }
  // The first key that differs decides, so later keys order rows only within equal values of the
  // earlier ones. Zero means that the rows agree in all keys and belong to the same group.
  auto compare = [&](int a, int b) {
    for (const KeyValues& k : cached) {
      const int c = CompareKey(k, a, b);
      if (c != 0) return c;
    }
    return 0;
  };
  // Stability keeps rows with equal keys in the order in which they came in.
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return compare(a, b) < 0; });
  starts.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    // After sorting, equal keys are neighbours, so a group begins wherever a row differs from the
    // one before. For one key with values 2, 1, 2, 1 in rows 0 to 3, the sorted rows are 1, 3, 0,
    // 2 and the starts 0, 2.
    if (i == 0 || compare(rows[i - 1], rows[i]) != 0) starts.push_back(i);
  }
  // The closing entry lets group g be read as the range from starts[g] up to starts[g + 1]. An
  // empty sample leaves just this entry, which means no groups.
  starts.push_back(rows.size());
}

// Computes one group's statistic from values and the page rows they came from, which run in
// parallel. The number argument is the probability for quantiles and the value to look for in
// value counts; the other statistics ignore it.
double NumericGroupStatistic(int32_t op, const std::vector<double>& values, const std::vector<int>& rows,
                             double number) {
  std::vector<double> x;
  std::vector<int> at;
  // Drops NAs but keeps the row of each remaining value in at, so that an index found in x can be
  // turned back into a page position.
  for (size_t i = 0; i < values.size(); ++i) {
    if (IsNA(values[i])) continue;
    x.push_back(values[i]);
    at.push_back(rows[i]);
  }
  const double n = static_cast<double>(x.size());
  // The counts are answered before the test for an empty group, because a group with nothing but
  // NAs has 0 observations, not an NA count.
  switch (op) {
    case kObsBy: return n;
    case kNasBy: return static_cast<double>(values.size() - x.size());
    case kValCountBy:
      return IsNA(number) ? 0.0 : static_cast<double>(std::count(x.begin(), x.end(), number));
    default:
      break;
  }
  // Needed before the next switch: front(), back() and the dereferenced positions require at least
  // one value.
  if (x.empty()) return dNA;
  switch (op) {
    case kFirstsBy: return x.front();
    case kLastsBy: return x.back();
    // Positions are observation numbers on the page counted from 1, not positions within the
    // group. Row 4 is reported as 5.
    case kIfirstsBy: return at.front() + 1.0;
    case kIlastsBy: return at.back() + 1.0;
    // min_element and max_element return the first of equal extremes, so ties give the earliest
    // position in the order of the rows passed in.
    case kIminsBy: return at[static_cast<size_t>(std::min_element(x.begin(), x.end()) - x.begin())] + 1.0;
    case kImaxsBy: return at[static_cast<size_t>(std::max_element(x.begin(), x.end()) - x.begin())] + 1.0;
    case kMediansBy: return vector_median(x);
    case kQuantilesBy: return IsNA(number) || number < 0 || number > 1 ? dNA : sample_quantile(x, number, 0);
    default:
      break;
  }
  const SampleMoments m = sample_moments(x.data(), x.size());
  switch (op) {
    case kSumsBy: return m.sum;
    case kMeansBy: return m.mean;
    case kMinsBy: return m.min;
    case kMaxsBy: return m.max;
    // The plain variance divides by n, like the p form, while the plain standard deviation below
    // divides by n - 1, like the s form. One is therefore not the square of the other: for 1, 2, 3
    // with m2 = 2, the variance is 2/3 and the deviation 1.
    case kVarsBy:
    case kVarpsBy: return m.m2 / n;
    case kVarssBy: return x.size() > 1 ? m.m2 / (n - 1) : dNA;
    case kStdevsBy:
    case kStdevssBy: return x.size() > 1 ? std::sqrt(m.m2 / (n - 1)) : dNA;
    case kStdevpsBy: return std::sqrt(m.m2 / n);
    case kSumsqsBy: return m.sumSquares;
    // A group without variation has m2 = 0, and both shape statistics would divide by zero, so
    // they give NA.
    case kSkewsBy: return m.m2 > 0 ? (m.m3 / n) / std::pow(m.m2 / n, 1.5) : dNA;
    case kKurtsBy: return m.m2 > 0 ? (m.m4 / n) / ((m.m2 / n) * (m.m2 / n)) : dNA;
    default: return dNA;
  }
}

// Alpha values: the texts of min, max, first and last; counts and positions as numbers.
bool AlphaGroupStatistic(int32_t op, const std::vector<std::string>& texts, const std::vector<int>& rows,
                         const std::string& counted, std::string& text, double& number) {
  // The return value tells the caller which output to use: true for text, false for number. Both
  // start out as missing, which is also what a group of empty texts yields for extremes and
  // positions.
  number = dNA;
  text.clear();
  long present = 0;
  long matches = 0;
  long best = -1;
  long first = -1;
  long last = -1;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& s = texts[i];
    // An empty text is the missing value of an alpha series. It takes part in no statistic except
    // the NA count, which is derived as the group size minus the texts present.
    if (s.empty()) continue;
    ++present;
    if (!counted.empty() && equal_ignoring_case(s, counted)) ++matches;
    if (first < 0) first = static_cast<long>(i);
    last = static_cast<long>(i);
    const bool wantMax = op == kMaxsBy || op == kImaxsBy;
    // Strict comparisons keep the earlier text on ties. The value held in best is an index into
    // texts and rows, with -1 for none yet; it tracks the minimum unless a maximum is asked for.
    if (best < 0) best = static_cast<long>(i);
    else if (wantMax ? series_fn::CompareText(s, texts[static_cast<size_t>(best)]) > 0
                     : series_fn::CompareText(s, texts[static_cast<size_t>(best)]) < 0)
      best = static_cast<long>(i);
  }
  switch (op) {
    case kObsBy: number = static_cast<double>(present); return false;
    case kNasBy: number = static_cast<double>(static_cast<long>(texts.size()) - present); return false;
    case kValCountBy: number = static_cast<double>(matches); return false;
    case kMinsBy:
    case kMaxsBy:
      if (best >= 0) text = texts[static_cast<size_t>(best)];
      return true;
    case kFirstsBy:
      if (first >= 0) text = texts[static_cast<size_t>(first)];
      return true;
    case kLastsBy:
      if (last >= 0) text = texts[static_cast<size_t>(last)];
      return true;
    case kIminsBy:
    case kImaxsBy:
      if (best >= 0) number = rows[static_cast<size_t>(best)] + 1.0;
      return false;
    case kIfirstsBy:
      if (first >= 0) number = rows[static_cast<size_t>(first)] + 1.0;
      return false;
    case kIlastsBy:
      if (last >= 0) number = rows[static_cast<size_t>(last)] + 1.0;
      return false;
    default:
      // Statistics without a meaning for texts, such as sums and means, end here with number still
      // NA.
      return false;
  }
}

}  // namespace

void SeriesFunctionFamilies::CheckByGroup(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  std::vector<std::string>& args = Args(r);
  // Quantiles need a value series, a key and the probability; group numbers need just one key; the
  // rest need a value series and a key.
  const int minimum = op == kQuantilesBy ? 3 : (op == kGroupId ? 1 : 2);
  int given = series_fn::LeadingArguments(args);
  if (given < minimum) {
    NameError(r, kErrArgumentCount);
    return;
  }
  std::string spec;
  // The last argument may be a sample. It is taken off the count, which then has to meet the
  // minimum again: a value, a key and a sample leave 2, enough for means but not for quantiles.
  if (IsSampleArgument(r, args[static_cast<size_t>(given - 1)], spec)) {
    SampleText(r) = spec;
    --given;
    if (given < minimum) {
      NameError(r, kErrArgumentCount);
      return;
    }
  }
  // The probability that ends a quantile call is not a series and must not be resolved as one.
  const int series = op == kQuantilesBy ? given - 1 : given;
  for (int k = 0; k < series; ++k) {
    SeriesArgument e;
    if (!Argument(r, static_cast<size_t>(k), e)) return;
    UseElementName(r, static_cast<size_t>(k), e);
  }
  // Stored without the sample, since ComputeByGroup finds the probability at the last counted
  // position.
  ArgCount(r) = given;
  FreezeSample(r);
  if (ErrorCode() != 0) return;
  // Numeric for now; ComputeByGroup replaces it with a text result when the value series and the
  // statistic call for one.
  NewResult(r, false);
}

void SeriesFunctionFamilies::CheckValueCountBy(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  if (series_fn::LeadingArguments(args) < 3) {
    NameError(r, kErrArgumentCount);
    return;
  }
  // The first two arguments are the value series and the key. The third is the value to count,
  // which is read at computation because its type depends on the series.
  for (size_t k = 0; k < 2; ++k) {
    SeriesArgument e;
    if (!Argument(r, k, e)) return;
    UseElementName(r, k, e);
  }
  ArgCount(r) = 3;
  FreezeSample(r);
  if (ErrorCode() != 0) return;
  // The function always works on the sample in force when it is computed.
  SampleText(r).clear();
  NewResult(r, false);
}

void SeriesFunctionFamilies::ComputeByGroup(RPNSeriesFunction& r) {
  const int32_t op = Opcode(r);
  const std::vector<std::string>& args = Args(r);
  const int count = ArgCount(r);
  ExprPage& page = Page(r);
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  // The trailing probability or counted value is not a series, so it is left out of the elements.
  const int elements = op == kQuantilesBy || op == kValCountBy ? count - 1 : count;
  if (elements < (op == kGroupId ? 1 : 2)) {
    NameError(r, kErrArgumentCount);
    return;
  }
  if (static_cast<size_t>(elements) > kMaxElements) {
    SetErrorText(kErrTooManyCategories, vstring(""), vstring("in " + Name(r)));
    return;
  }
  std::vector<SeriesArgument> list(static_cast<size_t>(elements));
  for (int k = 0; k < elements; ++k) {
    if (!Argument(r, static_cast<size_t>(k), list[static_cast<size_t>(k)])) return;
  }
  const bool groupId = op == kGroupId;
  // Points into list, which must therefore keep its size from here on. Group numbers have no value
  // series, so all their elements are keys.
  const SeriesArgument* value = groupId ? nullptr : &list[0];
  const std::vector<SeriesArgument> keys(list.begin() + (groupId ? 0 : 1), list.end());
  double number = 0.0;
  std::string text;
  if (op == kQuantilesBy) number = NumberOf(r, args[static_cast<size_t>(count - 1)]);
  // The counted value is read as text or number to match the series it is compared with.
  if (op == kValCountBy) {
    if (value->alpha) text = Unquote(args[2]);
    else number = NumberOf(r, args[2]);
  }
  std::vector<int> rows = series_fn::Rows(mask);
  std::vector<size_t> starts;
  FormGroups(page, keys, rows, starts);

  const bool alphaResult = value && value->alpha &&
                           (op == kMinsBy || op == kMaxsBy || op == kFirstsBy || op == kLastsBy);
  SeriesFunctionResult* result = Result(r);
  // A result of the right type is reused, but blanked first so that rows now outside the sample do
  // not keep values from an earlier computation.
  if (!result || result->alpha != alphaResult) {
    NewResult(r, alphaResult);
    result = Result(r);
  } else {
    FillResultNA(r);
  }
  for (size_t g = 0; g + 1 < starts.size(); ++g) {
    const std::vector<int> members(rows.begin() + static_cast<long>(starts[g]), rows.begin() + static_cast<long>(starts[g + 1]));
    std::vector<int> ordered = members;
    // First, last and tied extremes depend on page order, so the rows are put in ascending order
    // before their values are read.
    std::sort(ordered.begin(), ordered.end());
    if (groupId) {
      // Groups are numbered from 1 in key order, not in order of appearance: keys 20, 10, 20 give
      // 2, 1, 2.
      for (int t : members) result->values[static_cast<size_t>(t)] = static_cast<double>(g + 1);
      continue;
    }
    if (value->alpha) {
      std::vector<std::string> texts;
      for (int t : ordered) texts.push_back(value->TextAt(page, t));
      std::string s;
      double v = dNA;
      // The returned flag has to agree with alphaResult, because it selects the vector written
      // below. Both name the same four statistics: min, max, first and last.
      const bool isText = AlphaGroupStatistic(op, texts, ordered, text, s, v);
      for (int t : members) {
        if (isText) result->texts[static_cast<size_t>(t)] = s;
        else result->values[static_cast<size_t>(t)] = v;
      }
      continue;
    }
    std::vector<double> values;
    for (int t : ordered) values.push_back(value->At(page, t));
    const double v = NumericGroupStatistic(op, values, ordered, number);
    // Members whose own value is NA receive the group's statistic too.
    for (int t : members) result->values[static_cast<size_t>(t)] = v;
  }
}
