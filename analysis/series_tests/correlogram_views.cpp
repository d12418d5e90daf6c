/*
 * Serves the correlogram views of a series, of a group's first member and of an equation's plain
 * or squared residuals through one object view hook. run_correlogram_view picks the branch by
 * object type and view code, the branch gathers one value per page observation, and
 * make_correlogram_table does the statistics and the layout. Series and group views read their lag
 * count from a header byte and write the new settings back; the equation views store nothing.
 * register_correlogram_views has to run before the dispatch can reach the hook.
 */
#include "analysis/series_tests/correlogram_views.h"

#include <cstdlib>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_view_hooks.h"
#include "core/objects/type_words.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/residual_table.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

constexpr int kSeriesCorrelogramView = 4;
constexpr int kGroupCorrelogramView = 5;
// Groups and equations share the code 5, so a code has a meaning only together with the object
// type.
constexpr int kEquationResidCorrelogramView = 5;
constexpr int kEquationSquaredResidCorrelogramView = 23;
// Header bytes of the series: the lag count (0 the default) and 7 times the difference order
// plus a residue that another view keeps.
constexpr int kLagsByte = 1;
constexpr int kModeByte = 2;
constexpr int kMaxStoredLags = 255;

// A whole number, or false.
bool whole_number(const std::string& text, long& value) {
  // value can be overwritten even when the answer is false: "12a" leaves 12 in it. Callers
  // therefore parse into a local variable or reset it.
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// A name with an integer lag: "Y(-1)" gives Y and -1, "Y" gives Y and 0.
void name_and_lag(const std::string& label, std::string& name, long& lag) {
  name = upper_ascii(label);
  lag = 0;
  const size_t open = name.find('(');
  if (open == std::string::npos || name.back() != ')') return;
  long k = 0;
  // For "Y(-1)" the bracket is at 1 and the two characters from 2 on are "-1". "D(Y)" has no
  // number in its brackets, so it keeps its full name and lag 0.
  if (!whole_number(name.substr(open + 1, name.size() - open - 2), k)) return;
  lag = k;
  name.resize(open);
}

// The correlogram of the first member of level (a series or a group), or of that member
// differenced as the options say; the settings are kept in holder's header bytes.
object* member_correlogram(nobject& holder, series_list& level, const CommandOptions& options) {
  int lags = holder.GetFlagByte(kLagsByte), differences = 0;
  // The stored lag count is the fallback for a command without one, whereas the difference order
  // starts from 0 on each run.
  correlogram_options(options, lags, differences);
  const int mode = holder.GetFlagByte(kModeByte);
  // Stored before the page and the list are checked, so the settings stay even when no table comes
  // out. With 10 in the mode byte and d=2 the new value is 10 % 7 + 14 = 17.
  holder.SetFlagByte(kLagsByte, static_cast<uint8_t>(lags));
  holder.SetFlagByte(kModeByte, static_cast<uint8_t>(mode % 7 + 7 * differences));
  workfile* page = level.Page();
  if (!page || !page->CurrentSample() || level.Count() < 1) return nullptr;
  series_list differenced(page);
  if (differences > 0) {
    // Gives "D(X)" or "D(X,2)", parsed into a separate list so that level keeps its members.
    const std::string text =
        "D(" + level.ItemName(0).str() + (differences > 1 ? "," + std::to_string(differences) : "") + ")";
    if (!differenced.Parse(vstring(text), ListParseOptions{}) || differenced.Count() < 1) return nullptr;
  }
  const series_list& list = differences > 0 ? differenced : level;
  if (!list.CheckNumeric(true, false)) return nullptr;
  std::vector<double> values(static_cast<size_t>(page->ObsCount()));
  for (int t = 0; t < page->ObsCount(); ++t) values[t] = list.ValueAt(0, t);
  return make_correlogram_table(list.ItemName(0).str(), values, *page->CurrentSample(), lags,
                                CorrelogramAdjustments{})
      .release();
}

object* equation_correlogram(Equation& eq, const CommandOptions& options, bool squared) {
  if (!eq.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  long lags = 0;
  // Zero asks for the default count, so a missing, unreadable or negative number ends up there.
  if (!whole_number(options.Positional("lags"), lags) || lags < 0) lags = 0;
  ResidualData data;
  if (!eq.FittedValues(data)) return nullptr;
  workfile* page = eq.Page();
  if (!page) return nullptr;
  std::vector<double> values(static_cast<size_t>(page->ObsCount()), dNA);
  // Each residual goes to its own page row; rows that data does not name stay NA and drop out of
  // the table.
  for (size_t i = 0; i < data.observations.size(); ++i) {
    const double e = data.actual[i] - data.fitted[i];
    values[static_cast<size_t>(data.observations[i])] = IsNA(e) ? dNA : squared ? e * e : e;
  }
  // The equation's own sample text decides here, not the page's current sample as in
  // member_correlogram.
  sample base(page, vstring(eq.SampleText()));
  if (ErrorCode()) return nullptr;
  return make_correlogram_table(squared ? "Residuals Squared" : "Residuals", values, base, static_cast<int>(lags),
                                equation_correlogram_adjustments(eq, squared))
      .release();
}

// Has to accept the same pairs of type and code as run_correlogram_view, which tests them again.
const OptionTable* correlogram_view_options(const nobject& obj, int code) {
  const int type = obj.TypeCode();
  if ((type == kObjSeries && code == kSeriesCorrelogramView) || (type == kObjGroup && code == kGroupCorrelogramView))
    return &kCorrelogramOptions;
  if (type == kObjEquation && (code == kEquationResidCorrelogramView || code == kEquationSquaredResidCorrelogramView))
    return &kEquationCorrelogramOptions;
  return nullptr;
}

// handled is set only once the object has the expected class, and an alpha series is passed over.
// A null result after that means the view was taken but made no table.
object* run_correlogram_view(nobject& obj, int& code, const CommandOptions& options, const vstring&, bool* handled) {
  const int type = obj.TypeCode();
  if (type == kObjSeries && code == kSeriesCorrelogramView) {
    auto* s = dynamic_cast<series*>(&obj);
    if (!s || s->IsAlpha()) return nullptr;
    *handled = true;
    // A list of one lets a series share member_correlogram with groups; the settings still go to
    // the series itself.
    series_list level(s->Page());
    level.Add(s, 0, s->GetName(), true, -1, false);
    return member_correlogram(*s, level, options);
  }
  if (type == kObjGroup && code == kGroupCorrelogramView) {
    auto* list = dynamic_cast<series_list*>(&obj);
    if (!list) return nullptr;
    *handled = true;
    return member_correlogram(*list, *list, options);
  }
  if (type == kObjEquation &&
      (code == kEquationResidCorrelogramView || code == kEquationSquaredResidCorrelogramView)) {
    auto* eq = dynamic_cast<Equation*>(&obj);
    if (!eq) return nullptr;
    *handled = true;
    return equation_correlogram(*eq, options, code == kEquationSquaredResidCorrelogramView);
  }
  return nullptr;
}

}  // namespace

void correlogram_options(const CommandOptions& options, int& lags, int& differences) {
  differences = 0;
  long d = 0;
  if (whole_number(options.Value("d"), d) && d >= 0 && d <= 2) differences = static_cast<int>(d);
  long n = 0;
  // A count of 300 is stored as 255, and 0 is accepted, which brings back the default. A negative
  // or unreadable count leaves lags as it was.
  if (whole_number(options.Positional("lags"), n) && n >= 0) lags = static_cast<int>(std::min<long>(n, kMaxStoredLags));
}

CorrelogramAdjustments equation_correlogram_adjustments(const Equation& eq, bool squared) {
  CorrelogramAdjustments a;
  const bool leastSquares = upper_ascii(eq.Method()) == "LS";
  if (squared || IsExpressionSpec(eq.Spec())) {
    a.probabilitiesValid = leastSquares;
    return a;
  }
  std::string dependent;
  long dependentLag = 0;
  name_and_lag(eq.Dependent(), dependent, dependentLag);
  int laggedDependent = 0, others = 0;
  for (const std::string& label : eq.Results().labels) {
    std::string name;
    long lag = 0;
    name_and_lag(label, name, lag);
    if (name == "C") continue;
    // With Y as the dependent variable, Y(-1) counts as lagged, while a lead such as Y(1) goes to
    // the others.
    if (name == dependent && lag < dependentLag)
      ++laggedDependent;
    else
      ++others;
  }
  a.dynamicRegressors = laggedDependent;
  // Y on C and Y(-1) reports one dynamic regressor and stays valid under least squares; adding X
  // makes others 1 and clears the flag.
  a.probabilitiesValid = leastSquares && !(laggedDependent > 0 && others > 0);
  return a;
}

void register_correlogram_views() {
  // The static is initialised on the first call alone, so later calls do not add the hook again.
  static const bool registered =
      (register_object_view_hook(ObjectViewHook{nullptr, correlogram_view_options, run_correlogram_view}), true);
  (void)registered;
}
