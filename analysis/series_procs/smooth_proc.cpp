/*
 * Runs exponential smoothing on one series and returns a table of the parameters, the fit and the
 * end-of-period values. SmoothOptions::Parse keeps the options as text; smooth_procedure then
 * turns them into numbers, with -1 for a parameter that is not fixed. The span comes from the smpl
 * option or else the current sample, while the output covers the whole page. The output name is
 * checked before the run and the target is written only after it succeeds.
 */
#include "analysis/series_procs/smooth_proc.h"

#include <cmath>
#include <memory>
#include <sstream>

#include "analysis/series_procs/procedure_outputs.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/type_words.h"
#include "data/workfile/sample/calendar_base.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "estimation/equation/equation.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

constexpr int kMinObservations = 4;

// Removes one pair of quotes; spaces inside them stay, and a lone quote is kept.
std::string trimmed_unquoted(std::string text) {
  text = trim_spaces_and_tabs(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

bool uses_beta(SmoothMethod m) { return m != SmoothMethod::kSingle && m != SmoothMethod::kDouble; }
bool uses_gamma(SmoothMethod m) { return m == SmoothMethod::kHwAdditive || m == SmoothMethod::kHwMultiplicative; }

// smooth_procedure refuses a cycle below 2, so a frequency that has no such cycle gets 5.
int default_cycle(const workfile& page) {
  const int c = freq_cycle_length(page.FrequencyCode());
  return c < 2 ? 5 : c;
}

const char* type_word(SmoothMethod m) {
  switch (m) {
    case SmoothMethod::kSingle: return "single";
    case SmoothMethod::kHwMultiplicative: return "hwmult";
    case SmoothMethod::kHwAdditive: return "hwadd";
    case SmoothMethod::kDouble: return "double";
    default: return "hw";
  }
}

// A fixed parameter above 0 as its number (cut to 8 characters), anything else "e".
std::string parameter_text(double value) {
  if (!(value > 0)) return "e";
  return std::string(format_number(value, 0, 0)).substr(0, 8);
}

// Takes the parameters as requested, not the values the run found, so one left open stays open
// when the command is repeated. The type is omitted for kHoltWinters and the cycle when it equals
// the page default: with a default of 12, a cycle of 4 is appended as " 4" but 12 is not. The
// sample is written each time, which frees the command from the current sample at the moment it is
// repeated.
std::string command_text(const series& s, const SmoothOptions& o, const double params[3], int cycle,
                         int defaultCycleValue) {
  std::vector<std::string> options;
  if (o.method != SmoothMethod::kHoltWinters) options.push_back(std::string("type=") + type_word(o.method));
  const int count = smooth_parameter_count(o.method);
  static const char* const kKeys[] = {"alpha=", "beta=", "gamma="};
  for (int p = 0; p < count; ++p) {
    const std::string t = parameter_text(params[p]);
    if (t != "e") options.push_back(kKeys[p] + t);
  }
  options.push_back("smpl=\"" + o.sampleText + "\"");
  std::string text = s.GetName().str() + ".smooth(";
  for (size_t i = 0; i < options.size(); ++i) text += (i ? "," : "") + options[i];
  text += ") " + lower_ascii(o.smoothedName);
  if (uses_gamma(o.method) && cycle != defaultCycleValue) text += " " + std::to_string(cycle);
  return text;
}

std::unique_ptr<DenseTable> result_table(workfile& page, const series& s, const std::string& outputName,
                                         const SmoothRun& run, const ObsSpan& span) {
  const int cycle = run.Cycle();
  // The size allows one row per season besides the fixed lines; HideRowsFrom cuts off what is left
  // over.
  auto table = std::make_unique<DenseTable>(5, cycle + 20, 100);
  const int widths[] = {120, 90, 100, 80};
  for (int c = 0; c < 4; ++c) table->SetColWidth(c, widths[c]);
  int row = 0;
  table->PutSampleHeader(page.ObsText(span.first).str() + " " + page.ObsText(span.last).str(), span.Count(), row,
                         false);
  table->PutString(0, row++, std::string("Method: ") + smooth_method_name(run.Method()), 0);
  table->PutString(0, row++, "Original Series: " + s.GetName().str(), 0);
  table->PutString(0, row++, "Forecast Series: " + outputName, 0);
  table->SetRowLineFlag(row++, 1);
  table->PutString(0, row, "Parameters:", 0);
  static const char* const kNames[] = {"Alpha", "Beta", "Gamma"};
  const double best[] = {run.Alpha(), run.Beta(), run.Gamma()};
  for (int p = 0; p < smooth_parameter_count(run.Method()); ++p, ++row) {
    table->PutString(1, row, kNames[p], 0);
    table->PutNumber(4, row, best[p], 7.4f, cellflag::kJustRight);
  }
  table->PutString(0, row, "Sum of Squared Residuals", 0);
  // The run reports a mean, so the sum is rebuilt from the span: 50 observations with a mean
  // squared error of 0.04 give a sum of 2 and a root of 0.2.
  table->PutNumber(4, row++, span.Count() * run.BestMse(), -9, cellflag::kJustRight);
  table->PutString(0, row, "Root Mean Squared Error", 0);
  table->PutNumber(4, row++, std::sqrt(run.BestMse()), -9, cellflag::kJustRight);
  table->SetRowLineFlag(row++, 1);
  table->PutString(0, row, "End of Period Levels:", 0);
  table->PutString(2, row, "Mean", 0);
  table->PutNumber(4, row++, run.FinalLevel(), -9, cellflag::kJustRight);
  if (run.Method() != SmoothMethod::kSingle) {
    table->PutString(2, row, "Trend", 0);
    table->PutNumber(4, row++, run.FinalTrend(), -9, cellflag::kJustRight);
  }
  if (cycle > 0) {
    table->PutString(2, row, "Seasonals:", 0);
    // The last cycle observations of the span cover each season once: with a cycle of 4 and a last
    // observation 19 these are 16 to 19.
    for (int t = span.last - cycle + 1; t <= span.last; ++t, ++row) {
      table->PutString(3, row, page.ObsText(t).str(), cellflag::kJustRight);
      table->PutNumber(4, row, run.SeasonalAt(t), -9, cellflag::kJustRight);
    }
  }
  table->SetRowLineFlag(row++, 1);
  table->HideRowsFrom(row);
  return table;
}

}  // namespace

// One of type, alpha, beta or gamma is enough to select the keyed form, and the positional
// arguments are then ignored. The method has to be settled before beta, gamma and the cycle are
// taken, because each is dropped for a method that does not use it. An unknown type word or letter
// leaves the method unchanged, and an empty parameter text keeps the value already there.
void SmoothOptions::Parse(const CommandOptions& options, const std::string& text, const std::string& seriesName) {
  if (options.Has("smpl")) sampleText = trimmed_unquoted(options.Value("smpl"));
  if (options.Has("prompt")) prompt = true;
  const bool keyed = options.Has("type") || options.Has("alpha") || options.Has("beta") || options.Has("gamma");
  std::string alphaText, betaText, gammaText;
  if (keyed) {
    const std::string v = lower_ascii(trimmed_unquoted(options.Value("type")));
    if (v == "single") method = SmoothMethod::kSingle;
    else if (v == "hw") method = SmoothMethod::kHoltWinters;
    else if (v == "hwadd") method = SmoothMethod::kHwAdditive;
    else if (v == "hwmult") method = SmoothMethod::kHwMultiplicative;
    else if (v == "double") method = SmoothMethod::kDouble;
    alphaText = trimmed_unquoted(options.Value("alpha"));
    betaText = trimmed_unquoted(options.Value("beta"));
    gammaText = trimmed_unquoted(options.Value("gamma"));
  } else {
    // The older positional form: method letter, then alpha, beta, gamma.
    static const std::string letters = "SNMAD";
    const std::string letter = upper_ascii(trimmed_unquoted(options.Positional("method")));
    // The position in the letter string is cast straight to SmoothMethod, so the letters have to
    // keep the order of the enumerators.
    const size_t at = letter.size() == 1 ? letters.find(letter[0]) : std::string::npos;
    if (at != std::string::npos) method = static_cast<SmoothMethod>(at);
    alphaText = trimmed_unquoted(options.Positional("alpha"));
    betaText = trimmed_unquoted(options.Positional("beta"));
    gammaText = trimmed_unquoted(options.Positional("gamma"));
  }
  if (!alphaText.empty()) alpha = alphaText;
  if (!betaText.empty() && uses_beta(method)) beta = betaText;
  if (!gammaText.empty() && uses_gamma(method)) gamma = gammaText;
  std::istringstream in(text);
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  // The source name is cut to 297 characters so that the default name with "_sm" is at most 300
  // long.
  smoothedName = args.empty() ? seriesName.substr(0, 297) + "_sm" : args[0];
  if (args.size() > 1 && uses_gamma(method)) cycle = args[1];
}

// The text is evaluated as an expression, not just read as a number. One that fails or gives NA
// counts as E and its error is cleared; a user break stays pending, and smooth_procedure stops on
// it.
double smooth_parameter_value(const std::string& text) {
  const std::string t = trimmed_unquoted(text);
  if (upper_ascii(t) == "E" || t.empty()) return -1;
  const double v = vstring(upper_ascii(t)).evaluate();
  if (ErrorCode() && ErrorCode() != kErrUserBreak) ClearError();
  return IsNA(v) ? -1 : v;
}

object* smooth_procedure(series& s, const CommandOptions& options, const vstring& text, vstring* commandOut) {
  workfile* page = procedure_page(s, kErrPanelStructure, vstring("Exponential smoothing is not available in a "));
  if (!page) return nullptr;
  SmoothOptions o;
  // Filled before parsing, so a smpl option replaces it and otherwise the page's current sample
  // applies.
  o.sampleText = page->CurrentSample()->GetSpec(true).str();
  o.Parse(options, text.isNull() ? std::string() : text.str(), s.GetName().str());
  if (trimmed_unquoted(o.sampleText).empty()) {
    SetError(kErrIllegalSample);
    return nullptr;
  }
  const int defaultCycleValue = default_cycle(*page);
  // Stays 0 for the methods without seasonals, while the seasonal ones accept 2 to 999.
  int cycle = 0;
  if (uses_gamma(o.method)) {
    cycle = o.cycle.empty() ? defaultCycleValue : vstring(o.cycle).evaluateToInt();
    if (ErrorCode()) return nullptr;
    if (cycle < 2 || cycle > 999) {
      SetErrorText(kErrCycleRange, vstring(), vstring("number of cycles: argument must be between 1 and 1000"));
      return nullptr;
    }
  }
  const double params[3] = {smooth_parameter_value(o.alpha), uses_beta(o.method) ? smooth_parameter_value(o.beta) : -1,
                            uses_gamma(o.method) ? smooth_parameter_value(o.gamma) : -1};
  if (ErrorCode()) return nullptr;

  // The output: a numeric series of that name that may be replaced, or a new one.
  const std::string outputName = upper_ascii(o.smoothedName);
  // An existing object is looked up before the run so that a wrong type or the source itself is
  // refused early. The legality of the name is tested only for a new object.
  nobject* existing = page->FindReplaceable(vstring(outputName), 0, false);
  if (ErrorCode()) return nullptr;
  series* target = dynamic_cast<series*>(existing);
  if (existing && existing == &s) {
    SetError(kErrSameDestination);
    return nullptr;
  }
  if (existing && (!target || target->IsAlpha())) {
    SetErrorText(kErrOtherType, vstring(outputName), vstring());
    return nullptr;
  }
  if (!existing && check_object_name(outputName.c_str(), true) != 0) return nullptr;

  sample estimation(page, vstring(o.sampleText));
  if (ErrorCode()) return nullptr;
  // Missing values count as gaps here, so the stretch that is smoothed holds none; an early
  // missing value shortens it instead of stopping the procedure.
  const ObsSpan span = series_obs_span(s, estimation, true);
  if (span.Count() < kMinObservations) {
    SetErrorText(kErrTooFewObservations, vstring(),
                 vstring(span.cut ? " - Procedure requires continuous sample" : ""));
    return nullptr;
  }
  // Page-long, so that span.first and span.last index it directly.
  std::vector<double> values(static_cast<size_t>(page->ObsCount()));
  for (int t = 0; t < page->ObsCount(); ++t) values[t] = s.Value(t);
  SmoothRun run(o.method, values, span.first, span.last, cycle, params[0], params[1], params[2]);
  // Nothing is written unless the run succeeds, so a failed run leaves no new series and an
  // existing one untouched.
  if (!run.Run()) return nullptr;

  std::unique_ptr<series> fresh;
  if (!target) {
    fresh = std::make_unique<series>(*page);
    target = fresh.get();
  }
  // The whole page is written, also for an existing series, unlike save_output_series, which
  // touches only the current sample.
  for (int t = 0; t < page->ObsCount(); ++t) target->SetValue(t, run.Output()[t]);
  const vstring echo(command_text(s, o, params, cycle, defaultCycleValue));
  if (fresh) {
    if (!fresh->SetName(vstring(outputName), true)) return nullptr;
    // Ownership moves to the page here; target still points to the same series and is used below
    // for the log and the notification.
    if (!page->AddObject(std::unique_ptr<nobject>(fresh.release()))) return nullptr;
  } else {
    target->MarkModified();
  }
  // The log gets the command in lower case, while commandOut receives it with the case of the
  // series name and sample text kept.
  target->LogCommand(vstring(lower_ascii(echo.str())), vstring(o.sampleText));
  notify_dependents(*target);
  if (ErrorCode()) return nullptr;
  std::unique_ptr<DenseTable> table = result_table(*page, s, outputName, run, span);
  if (commandOut) *commandOut = echo;
  return table.release();
}
