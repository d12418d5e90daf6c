// Ranks and percentiles of a series over a sample, and the identification of observations
// whose combination of values across several series repeats.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

using F = SeriesFunctionFamilies;
using series_fn::ArgumentAt;
using series_fn::Unquote;

// The routines below treat the opcode left over as their last form: anything but kRanks gives
// percentiles, and a duplicates opcode that is neither of the first two gives the position within
// the group.
constexpr int32_t kDupsId = 25592, kDupsObs = 25593, kRanks = 25598;

std::string UpperUnquoted(const std::string& text) {
  return upper_ascii(Unquote(text));
}

// Tie letters and the ranks they give: consecutive, lowest, highest, average, random.
enum class Ties { kConsecutive, kFirst, kLast, kAverage, kRandom };

Ties TiesOf(const std::string& stored) {
  // The check stores the letter between quotes, so it sits at index 1; a shorter text falls back
  // to averaging.
  const char c = stored.size() > 1 ? stored[1] : 'A';
  switch (c) {
    case 'I': return Ties::kConsecutive;
    case 'F': return Ties::kFirst;
    case 'L': return Ties::kLast;
    case 'R': return Ties::kRandom;
    default: return Ties::kAverage;
  }
}

// Whether the value combinations at rows a and b compare: -1, 0, 1.
int CompareRows(const ExprPage& page, const std::vector<SeriesArgument>& list, int a, int b) {
  // The first series that differs decides, and later ones only break ties.
  for (const SeriesArgument& s : list) {
    if (s.alpha) {
      const int c = s.TextAt(page, a).compare(s.TextAt(page, b));
      if (c != 0) return c < 0 ? -1 : 1;
      continue;
    }
    const double x = s.At(page, a);
    const double y = s.At(page, b);
    // NA sorts after every number and two NAs are equal. This keeps the order consistent, as the
    // sort requires, and lets rows that are missing the same values form one group.
    if (IsNA(x) || IsNA(y)) {
      if (IsNA(x) != IsNA(y)) return IsNA(x) ? 1 : -1;
      continue;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

// Rewrites the option arguments to a fixed quoted form that ComputeRanks can compare literally; an
// unknown letter becomes "A" instead of an error.
void SeriesFunctionFamilies::CheckRanks(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  const bool ranks = Opcode(r) == kRanks;
  if (series_fn::Trim(args[0]).empty()) {
    NameError(r, kErrArgumentCount);
    return;
  }
  SeriesArgument x;
  if (!NumericArgument(r, 0, x, kErrNumericOnString)) return;
  if (ranks) args[1] = UpperUnquoted(args[1]) == "D" ? "\"D\"" : "\"A\"";
  // Ranks carry a sort direction at index 1 and the tie letter at 2, percentiles have the tie
  // letter at 1. The sample follows directly, at index 3 or 2.
  const size_t tie = ranks ? 2 : 1;
  const std::string letter = UpperUnquoted(args[tie]);
  args[tie] = (letter == "I" || letter == "F" || letter == "L" || letter == "R") ? "\"" + letter + "\"" : "\"A\"";
  ArgCount(r) = static_cast<int>(tie) + 1;
  SampleText(r) = Unquote(ArgumentAt(args, tie + 1));
  FreezeSample(r);
  // A sample that cannot be frozen is seen only through the error state, so this test must come
  // before the result is created.
  if (ErrorCode() != 0) return;
  NewResult(r, false);
}

void SeriesFunctionFamilies::ComputeRanks(RPNSeriesFunction& r) {
  ExprPage& page = Page(r);
  const bool ranks = Opcode(r) == kRanks;
  SeriesArgument x;
  if (!NumericSeriesArgument(r, 0, x, kErrNumericOnString)) return;
  SeriesFunctionResult* result = Result(r);
  if (!result) return;
  const Ties ties = TiesOf(Args(r)[ranks ? 2 : 1]);
  const bool descending = ranks && Args(r)[1] == "\"D\"";
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask)) return;
  std::vector<std::pair<double, int>> ranked;
  for (int t : series_fn::Rows(mask)) {
    const double v = x.At(page, t);
    // Missing values get no rank and do not count in n, so percentiles refer to the values
    // present.
    if (!IsNA(v)) ranked.emplace_back(v, t);
  }
  // Stability keeps tied values in row order, which is what makes consecutive ranks repeatable.
  std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
    return descending ? a.first > b.first : a.first < b.first;
  });
  std::vector<int> rows(ranked.size());
  for (size_t i = 0; i < ranked.size(); ++i) rows[i] = ranked[i].second;
  const double n = static_cast<double>(rows.size());
  // Percentiles are ranks times 100 / n: of four distinct values the lowest gets 25 and the
  // highest 100. With no values the scale goes unused, since the loop does not run.
  const double scale = ranks ? 1.0 : 100.0 / n;
  for (size_t i = 0; i < rows.size();) {
    // The ties are the positions from i up to but excluding j. For 10 20 20 30 the pair has i = 1
    // and j = 3: lowest rank 2, highest 3, average 2.5, consecutive 2 and 3.
    size_t j = i;
    while (j < rows.size() && ranked[j].first == ranked[i].first) ++j;
    std::vector<double> given(j - i);
    for (size_t k = i; k < j; ++k) {
      const double consecutive = static_cast<double>(k + 1);
      switch (ties) {
        case Ties::kFirst: given[k - i] = static_cast<double>(i + 1); break;
        case Ties::kLast: given[k - i] = static_cast<double>(j); break;
        case Ties::kAverage: given[k - i] = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2; break;
        default: given[k - i] = consecutive; break;
      }
    }
    if (ties == Ties::kRandom) {
      RndGen& generator = rndgen_current();
      // Shuffles the consecutive ranks among the tied rows, each still used once. A run of m ties
      // draws m - 1 numbers from the current generator. The min keeps the index in range should
      // the product reach k.
      for (size_t k = given.size(); k > 1; --k) {
        const size_t pick = static_cast<size_t>(generator.Uniform() * static_cast<double>(k));
        std::swap(given[k - 1], given[std::min(pick, k - 1)]);
      }
    }
    for (size_t k = i; k < j; ++k) result->values[static_cast<size_t>(rows[k])] = given[k - i] * scale;
    i = j;
  }
}

void SeriesFunctionFamilies::CheckDuplicates(RPNSeriesFunction& r) {
  std::vector<std::string>& args = Args(r);
  if (series_fn::Trim(args[0]).empty()) {
    NameError(r, kErrArgumentCount);
    return;
  }
  size_t count = 0;
  while (count < args.size()) {
    const std::string name = UpperUnquoted(args[count]);
    // A quoted argument is not looked up and so ends the series list, which lets a quoted sample
    // follow the series.
    const ExprObjectRef object = name.empty() || args[count].front() == '"' ? ExprObjectRef() : Page(r).Find(name);
    if (object.kind != ExprObjectKind::kSeries && object.kind != ExprObjectKind::kAlpha) break;
    SeriesArgument e;
    if (!Argument(r, count, e)) return;
    UseElementName(r, count, e);
    ++count;
  }
  if (count == 0) {
    // Resolving the argument is done for the error it may raise; the general count error is set
    // only when it raised none.
    SeriesArgument e;
    Argument(r, 0, e);
    if (ErrorCode() == 0) NameError(r, kErrArgumentCount);
    return;
  }
  ArgCount(r) = static_cast<int>(count);
  SampleText(r) = Unquote(ArgumentAt(args, count));
  if (!series_fn::Trim(ArgumentAt(args, count + 1)).empty()) {
    SetError(kErrTooManyArguments);
    return;
  }
  FreezeSample(r);
  if (ErrorCode() != 0) return;
  NewResult(r, false);
}

void SeriesFunctionFamilies::ComputeDuplicates(RPNSeriesFunction& r) {
  ExprPage& page = Page(r);
  const int count = ArgCount(r);
  std::vector<SeriesArgument> list(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    if (!Argument(r, static_cast<size_t>(k), list[static_cast<size_t>(k)])) return;
  }
  // Filling comes before the sample is read, so rows outside the sample, and all rows when the
  // sample fails, hold NA.
  FillResultNA(r);
  SeriesFunctionResult* result = Result(r);
  std::vector<uint8_t> mask;
  if (!SampleMask(r, mask) || !result) return;
  std::vector<int> rows = series_fn::Rows(mask);
  // Brings equal combinations together so that one pass finds the groups; stability keeps row
  // order inside each group.
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return CompareRows(page, list, a, b) < 0; });
  const int32_t op = Opcode(r);
  double group = 0;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j < rows.size() && CompareRows(page, list, rows[i], rows[j]) == 0) ++j;
    // Groups are numbered from 1 in sorted order of their values, not in order of appearance.
    group += 1;
    for (size_t k = i; k < j; ++k) {
      // For the values 7 3 7 the group numbers are 2 1 2, the group sizes 2 1 2 and the positions
      // within the group 1 1 2.
      const double v = op == kDupsId ? group : (op == kDupsObs ? static_cast<double>(j - i) : static_cast<double>(k - i + 1));
      result->values[static_cast<size_t>(rows[k])] = v;
    }
    i = j;
  }
}
