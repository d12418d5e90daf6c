/*
 * Runs a Hodrick-Prescott filter on one series. Options and output names are parsed into an
 * HPFilterSpec, the current sample is reduced to one unbroken stretch, and its values go through
 * hp_filter. The trend and cycle are written into fresh page-long series, drawn together with the
 * source, and stored under the chosen names. Both names are checked before the filter runs and the
 * graph is built before anything is stored, so a failure in those steps leaves the page unchanged.
 * The equivalent command is written last, from the iteration count the filter kept.
 */
#include "analysis/series_procs/hp_filter_proc.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "analysis/series_procs/hp_filter.h"
#include "analysis/series_procs/procedure_outputs.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "estimation/equation/equation.h"
#include "output/graph/core/graph.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

// One more than the three values hp_filter itself accepts.
constexpr int kMinObservations = 4;

// The whole text as a number, or NA.
double number_of(const std::string& text) {
  double v = 0;
  return option_number(text, v) ? v : dNA;
}

}  // namespace

HPFilterSpec::HPFilterSpec() : lambda(dNA) {}

// Lambda is read from the positional number, then lambda=, then power=, and a later source
// replaces an earlier one together with its flags, so lambdaDirect and lambdaByPower are not both
// set. On monthly data a number 100 with power=2 runs with 1600 * (12/4)^2 = 14400. On a refusal
// the fields read so far stay filled, so the caller has to drop the spec.
bool HPFilterSpec::ParseOptions(const CommandOptions& options, const std::string& text, int periodsPerYear) {
  // A value that is no number (an M below 1) is refused as the word written.
  auto refuse = [](const char* key, const std::string& value) {
    SetErrorText(kErrUnknownOption, vstring(std::string(key) + "=" + value), vstring("HPF"));
    return false;
  };
  const std::string number = options.Positional("number");
  if (!number.empty()) {
    lambda = number_of(number);
    lambdaDirect = true;
    lambdaByPower = false;
  }
  if (options.Has("lambda")) {
    const std::string value = options.Value("lambda");
    if (IsNA(number_of(value))) return refuse("lambda", value);
    lambda = number_of(value);
    lambdaDirect = true;
    lambdaByPower = false;
  }
  if (options.Has("power")) {
    const std::string value = options.Value("power");
    const double p = number_of(value);
    if (IsNA(p)) return refuse("power", value);
    // A power of 0 or less is accepted but changes nothing: lambda keeps its earlier value, or
    // stays NA and so takes the default.
    if (p > 0) {
      lambda = hp_lambda_from_power(p, periodsPerYear);
      lambdaByPower = true;
      lambdaDirect = false;
    }
  }
  if (options.Has("m")) {
    const std::string value = options.Value("m");
    if (!(number_of(value) >= 1)) return refuse("m", value);
    // The cast drops the fraction after the range test, so m=2.9 runs as 2 while m=0.9 has been
    // refused.
    iterations = static_cast<int>(number_of(value));
  }
  if (options.Has("ic")) icStop = true;
  std::istringstream in(text);
  std::vector<std::string> args;
  for (std::string w; in >> w;) args.push_back(w);
  // Only the first word can name the trend; further words before the "@" are skipped. "trend @
  // cycle", "trend@cycle" and "trend @cycle" give the same two names, while "@cycle" alone leaves
  // the trend name as it was.
  for (size_t i = 0; i < args.size(); ++i) {
    // "@" may stand alone or be glued to a name ("trend@cycle").
    const size_t at = args[i].find('@');
    if (at == std::string::npos) {
      if (i == 0) {
        trendName = upper_ascii(args[i]);
        trendNameGiven = true;
      }
      continue;
    }
    const std::string before = args[i].substr(0, at), after = args[i].substr(at + 1);
    if (!before.empty() && i == 0) {
      trendName = upper_ascii(before);
      trendNameGiven = true;
    }
    if (!after.empty()) cycleName = upper_ascii(after);
    else if (i + 1 < args.size()) cycleName = upper_ascii(args[i + 1]);
    break;
  }
  return true;
}

// Without a set value annual data gets 1600 * (1/4)^2 = 100, quarterly 1600 and monthly 14400. A
// lambda of 0 counts as set. The run and CommandText both go through here, so the echo describes
// the lambda that was used.
double HPFilterSpec::EffectiveLambda(int periodsPerYear) const {
  return IsNA(lambda) || lambda < 0 ? hp_lambda_from_power(2, periodsPerYear) : lambda;
}

// A directly typed lambda equal to the default is left out: on monthly data lambda=14400 echoes no
// option, while power=2 still echoes as a power. The final lower-casing also covers the names and
// the option words.
std::string HPFilterSpec::CommandText(const std::string& seriesName, int periodsPerYear) const {
  std::string text = seriesName + (seriesName.empty() ? "" : ".") + "hpf";
  std::vector<std::string> options;
  const double value = EffectiveLambda(periodsPerYear);
  const double power = hp_power_from_lambda(value, periodsPerYear);
  // Where no power derives lambda (quarterly data) the value itself is written.
  if (lambdaByPower && !IsNA(power))
    options.push_back(std::string("power=") + format_number(power, 0, 0));
  else if ((lambdaDirect || lambdaByPower) && value != hp_lambda_from_power(2, periodsPerYear))
    options.push_back(std::string("lambda=") + format_number(value, 0, 0));
  if (icStop) options.push_back("IC");
  if (iterations > 1) options.push_back("M=" + std::to_string(iterations));
  if (!options.empty()) {
    text += "(";
    for (size_t i = 0; i < options.size(); ++i) text += (i ? "," : "") + options[i];
    text += ")";
  }
  if (trendNameGiven) text += " " + trendName;
  if (!cycleName.empty()) text += " @ " + cycleName;
  return lower_ascii(text);
}

object* hpf_proc(series& s, const CommandOptions& options, const vstring& text, vstring* commandOut) {
  workfile* page = procedure_page(s, kErrPanelView, vstring());
  if (!page) return nullptr;
  const int f = freq_periods_per_year(page->FrequencyCode());
  HPFilterSpec spec;
  // Set before parsing, which overwrites it only when the text names a trend, so a trend is stored
  // even when no name was typed.
  spec.trendName = page->LookupName(vstring("HPTREND")).str();
  if (!spec.ParseOptions(options, text.isNull() ? std::string() : text.str(), f))
    return nullptr;
  const double lambda = spec.EffectiveLambda(f);

  // Missing values do not cut the span here, only excluded observations do; the loop that fills y
  // looks for them afterwards.
  const ObsSpan span = series_obs_span(s, *page->CurrentSample(), false);
  if (span.Count() < kMinObservations) {
    SetError(span.cut ? kErrNeedsContinuous : kErrTooFewObservations);
    return nullptr;
  }
  vstring trendName(spec.trendName), cycleName(spec.cycleName);
  if (!check_output_name(*page, trendName, kOutputTypeSeries, &s) ||
      !check_output_name(*page, cycleName, kOutputTypeSeries, &s))
    return nullptr;

  std::vector<double> y;
  bool missing = false;
  for (int t = span.first; t <= span.last; ++t) {
    y.push_back(s.Value(t));
    missing = missing || IsNA(y.back());
  }
  HpFilterResult result;
  if (missing) {
    // A missing value inside the stretch leaves nothing to filter.
    result.trend.assign(y.size(), dNA);
    result.cycle.assign(y.size(), dNA);
    result.iterations = spec.iterations;
  } else if (!hp_filter(y, lambda, spec.iterations, spec.icStop, result)) {
    return nullptr;
  }
  // With icStop fewer applications may be kept than were asked for, so the title and the echoed M
  // need the kept count.
  spec.iterations = result.iterations;

  auto trend = std::make_unique<series>(*page);
  auto cycle = std::make_unique<series>(*page);
  // Observations outside the span stay NA, both in the graph and in a newly added series.
  trend->Fill(dNA);
  cycle->Fill(dNA);
  for (int t = span.first; t <= span.last; ++t) {
    trend->SetValue(t, result.trend[t - span.first]);
    cycle->SetValue(t, result.cycle[t - span.first]);
  }
  const int n = page->ObsCount();
  // The columns cover the whole page because procedure_line_graph indexes them by page
  // observation. They are copied now, since storing can empty the trend and cycle pointers.
  std::vector<std::vector<double>> columns(3, std::vector<double>(n));
  for (int t = 0; t < n; ++t) {
    columns[0][t] = s.Value(t);
    columns[1][t] = trend->Value(t);
    columns[2][t] = cycle->Value(t);
  }
  std::string title = "Hodrick-Prescott Filter (lambda=" + std::string(format_number(lambda, 0, 0)) + ")";
  // The first application is the plain filter, so 3 iterations read "Boosted 2 times".
  if (spec.iterations > 1) title += "\n Boosted " + std::to_string(spec.iterations - 1) + " times";
  std::unique_ptr<Graph> graph =
      procedure_line_graph(*page, columns, {s.GetName().str(), "Trend", "Cycle"}, title, 2);
  if (!graph) return nullptr;

  const vstring echo(spec.CommandText(s.GetName().str(), f));
  if (!save_output_series(*page, trendName, trend, echo) || !save_output_series(*page, cycleName, cycle, echo))
    return nullptr;
  if (commandOut) *commandOut = echo;
  return graph.release();
}
