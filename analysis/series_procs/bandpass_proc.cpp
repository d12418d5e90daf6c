/*
 * Runs the band-pass filter as a command on a series and returns its graph. bandpass_view drives
 * the steps: a BandPassRun takes defaults from the page, then the options, then is validated, in
 * that order because options only overwrite defaults and validation derives the band kind from
 * both. The current sample is then copied out, filtered and written back into page-length series.
 * Nothing is stored until the filter and the graphs have succeeded. Failures are reported through
 * the error state, with false or a null pointer as the return value.
 */
#include "analysis/series_procs/bandpass_proc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "analysis/series_procs/procedure_outputs.h"
#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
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

// The default band is 1.5 to 8 years with a lag of 3 years: 4 periods per year give 6, 32 and 12.
// With one period per year or fewer the initial values 2, 8 and 3 stay.
void BandPassRun::SetDefaults(workfile& page) {
  const int p = freq_periods_per_year(page.FrequencyCode());
  if (p > 1) {
    defaultLow = 1.5 * p;
    defaultHigh = 8.0 * p;
    defaultLag = 3 * p;
  }
  int n = 0;
  if (const sample* smpl = page.CurrentSample())
    for (int t = 0; t < page.ObsCount(); ++t) n += smpl->IsIncluded(t) ? 1 : 0;
  // The lag is capped at a third of the included observations, so 20 quarterly observations give
  // min(12, 6) = 6. Below 3 observations it becomes 0, which Validate refuses for the fixed-length
  // filters.
  defaultLag = std::min(defaultLag, n / 3);
  // The defaults are also kept apart from the spec so that CommandText can tell which settings
  // were changed.
  spec.lowPeriod = defaultLow;
  spec.highPeriod = defaultHigh;
  spec.lag = defaultLag;
  cycleName = page.LookupName(vstring("BPFILTER")).str();
}

// Only settings whose option is present are touched. The first word of the text names the cycle
// and further words are ignored. A refused value stops the reading, leaving the options before it
// already applied.
bool BandPassRun::ReadOptions(workfile& page, const CommandOptions& options, const std::string& text) {
  std::istringstream in(text);
  std::string first;
  if (in >> first) cycleName = upper_ascii(first);
  // A value the option does not take is refused as the word written.
  auto refuse = [](const char* key, const std::string& value) {
    SetErrorText(kErrUnknownOption, vstring(std::string(key) + "=" + value), vstring("BANDPASS"));
    return false;
  };
  auto value_of = [&](const char* key) { return upper_ascii(options.Value(key)); };
  double x = 0;
  if (options.Has("type")) {
    const std::string value = value_of("type");
    if (value == "BK" || value == "BAXTERKING") spec.type = 0;
    else if (value == "CFFIX" || value == "FIXSYM" || value == "FIX") spec.type = 1;
    else if (value == "CFASYM" || value == "ASYM" || value == "NONSYM") spec.type = 2;
    else if (value == "CFSYM" || value == "SYM") spec.type = 3;
    else return refuse("type", options.Value("type"));
  }
  if (options.Has("detrend")) {
    // The position in this string is the detrend code of the spec, so the order matters: T is
    // found at 2, the linear trend. Longer words are refused.
    static const std::string codes = "NCTD";
    const std::string value = value_of("detrend");
    const size_t at = value.size() == 1 ? codes.find(value[0]) : std::string::npos;
    if (at == std::string::npos) return refuse("detrend", options.Value("detrend"));
    spec.detrend = static_cast<int>(at);
  }
  if (options.Has("low")) {
    if (!option_number(value_of("low"), x)) return refuse("low", options.Value("low"));
    spec.lowPeriod = x;
  }
  if (options.Has("high")) {
    if (!option_number(value_of("high"), x)) return refuse("high", options.Value("high"));
    spec.highPeriod = x;
  }
  if (options.Has("lag")) {
    if (!option_number(value_of("lag"), x)) return refuse("lag", options.Value("lag"));
    // The cast drops any fraction: 7.9 becomes a lag of 7.
    spec.lag = static_cast<int>(x);
  }
  // The later test wins when several are given: i1 overrides i0, and iorder overrides both.
  if (options.Has("i0")) spec.integrated = false;
  if (options.Has("i1")) spec.integrated = true;
  if (options.Has("iorder")) {
    if (!option_number(value_of("iorder"), x) || (x != 0 && x != 1)) return refuse("iorder", options.Value("iorder"));
    spec.integrated = x == 1;
  }
  if (options.Has("ma")) {
    const std::string value = value_of("ma");
    nobject* obj = page.FindObject(vstring(value), 0, false);
    const Matrix* v = obj && (obj->TypeCode() == kObjVector || obj->TypeCode() == kObjRowVector)
                          ? dynamic_cast<const Matrix*>(obj)
                          : nullptr;
    if (!v || v->Rows() * v->Cols() < 1) {
      SetErrorText(kErrNotFound, vstring(value), vstring());
      return false;
    }
    // Clearing drops the default theta_0 of 1, so the vector must supply theta_0 itself. Three
    // elements give an MA order of 2.
    spec.theta.clear();
    for (int c = 0; c < v->Cols(); ++c)
      for (int r = 0; r < v->Rows(); ++r) spec.theta.push_back(v->At(r, c));
  }
  if (options.Has("noncyc")) noncycName = value_of("noncyc");
  if (options.Has("w")) weightsName = value_of("w");
  if (options.Has("nogain")) response = false;
  return true;
}

// Must run before the filter, since it sets spec.kind from the periods.
bool BandPassRun::Validate(workfile& page, const series& source) {
  if (spec.type == 1 && spec.lag < spec.Order()) {
    SetErrorText(kErrNamedMessage, vstring(), vstring("MA order cannot exceed fixed lag length."));
    return false;
  }
  // A negative period marks an open end, which only type 0 accepts: 6 and -1 give a low-pass
  // filter, -1 and 8 a high-pass one. Two closed periods need 2 <= low < high, so 8 and 8 are
  // refused.
  const double pl = spec.lowPeriod, pu = spec.highPeriod;
  const bool band = pl >= 2 && pl < pu;
  if (band) spec.kind = BandPassKind::kBand;
  else if (spec.type == 0 && pl >= 2 && pu < 0) spec.kind = BandPassKind::kLowPass;
  else if (spec.type == 0 && pl < 0 && pu >= 2) spec.kind = BandPassKind::kHighPass;
  else {
    SetError(kErrBadPeriods);
    return false;
  }
  if (spec.type <= 1 && spec.lag <= 0) {
    SetError(kErrNeedsLag);
    return false;
  }
  // The full-sample filters have no fixed weights from which a response could be computed.
  if (spec.type >= 2) response = false;
  vstring cycle(cycleName), noncyc(noncycName), weights(weightsName);
  if (!check_output_name(page, cycle, kOutputTypeSeries, &source) ||
      !check_output_name(page, noncyc, kOutputTypeSeries, &source) ||
      !check_output_name(page, weights, kOutputTypeMatrix, &source))
    return false;
  // The names are read back after the checks, so the stored objects and the echoed command use the
  // same form.
  cycleName = cycle.str();
  noncycName = noncyc.str();
  weightsName = weights.str();
  return true;
}

const char* BandPassRun::FilterName() const {
  switch (spec.type) {
    case 0: return "Fixed Length Symmetric (Baxter-King) Filter";
    case 1: return "Fixed Length Symmetric (Christiano-Fitzgerald) Filter";
    case 2: return "Asymmetric (time-varying) Filter";
    case 3: return "Symmetric (time-varying) Filter";
    default:
      SetError(kErrInternal);
      return "";
  }
}

// Writes only what differs from the defaults, in lower case: type 2 with lag 8 on gdp gives
// "gdp.bpf(type=cfasym,lag=8) cyc" for a cycle named CYC.
std::string BandPassRun::CommandText(const std::string& seriesName) const {
  std::vector<std::string> options;
  static const char* const kTypes[] = {"", "TYPE=CFFIX", "TYPE=CFASYM", "TYPE=CFSYM"};
  if (spec.type > 0 && spec.type < 4) options.push_back(kTypes[spec.type]);
  // Exact comparison of doubles works here because SetDefaults copied the same values into the
  // spec.
  if (spec.lowPeriod != defaultLow) options.push_back(std::string("LOW=") + format_number(spec.lowPeriod, 0, 0));
  if (spec.highPeriod != defaultHigh) options.push_back(std::string("HIGH=") + format_number(spec.highPeriod, 0, 0));
  if (spec.lag != defaultLag) options.push_back("LAG=" + std::to_string(spec.lag));
  static const char* const kDetrend[] = {"", "DETREND=C", "DETREND=T", "DETREND=D"};
  if (spec.detrend > 0 && spec.detrend < 4) options.push_back(kDetrend[spec.detrend]);
  if (spec.integrated) options.push_back("IORDER=1");
  if (spec.Order() > 0) options.push_back("Q=" + std::to_string(spec.Order()));
  if (!response && spec.type <= 1) options.push_back("NOGAIN");
  if (!noncycName.empty()) options.push_back("NONCYC=" + noncycName);
  if (!weightsName.empty()) options.push_back("W=" + weightsName);
  std::string text = seriesName + ".bpf";
  if (!options.empty()) {
    text += "(";
    for (size_t i = 0; i < options.size(); ++i) text += (i ? "," : "") + options[i];
    text += ")";
  }
  return lower_ascii(text + " " + cycleName);
}

object* bandpass_view(series& s, const CommandOptions& options, const vstring& text, vstring* commandOut) {
  workfile* page = procedure_page(s, kErrPanelView, vstring());
  if (!page) return nullptr;
  BandPassRun run;
  run.SetDefaults(*page);
  if (!run.ReadOptions(*page, options, text.isNull() ? std::string() : text.str()) ||
      !run.Validate(*page, s))
    return nullptr;

  const ObsSpan span = series_obs_span(s, *page->CurrentSample(), true);
  if (span.cut) {
    SetError(kErrNeedsContinuous);
    return nullptr;
  }
  const int n = span.Count();
  // A lag below n / 2 guarantees that the window of 2 * lag + 1 values fits: with n = 20 the
  // largest lag is 9, a window of 19.
  if (n <= 3 || n < 2 * run.spec.Order() + 1 || (run.spec.type <= 1 && run.spec.lag >= n / 2)) {
    SetError(kErrTooFewObservations);
    return nullptr;
  }
  std::vector<double> x;
  for (int t = span.first; t <= span.last; ++t) x.push_back(s.Value(t));
  BandPassResult result;
  if (!bandpass_filter(run.spec, x, !run.weightsName.empty(), result)) return nullptr;

  auto cycle = std::make_unique<series>(*page);
  auto noncyc = std::make_unique<series>(*page);
  // Observations outside the span are never assigned below, so they keep this NA.
  cycle->Fill(dNA);
  noncyc->Fill(dNA);
  for (int t = span.first; t <= span.last; ++t) {
    const double c = result.cycle[t - span.first];
    cycle->SetValue(t, c);
    // The observed value is used, not a detrended one, so the two parts add up to the series
    // wherever the cycle exists.
    noncyc->SetValue(t, IsNA(c) ? dNA : s.Value(t) - c);
  }
  std::unique_ptr<Matrix> weights;
  if (!run.weightsName.empty()) {
    if (run.spec.type <= 1) {
      const int k = static_cast<int>(result.fixedWeights.size());
      weights = std::make_unique<Matrix>(1, k);
      for (int j = 0; j < k; ++j) weights->At(j, 0) = result.fixedWeights[j];
    } else {
      weights = std::make_unique<Matrix>(n, n);
      // The row offset is computed in size_t, because r * n could overflow an int for a long
      // sample.
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) weights->At(r, c) = result.weightRows[static_cast<size_t>(r) * n + c];
    }
  }
  const int obs = page->ObsCount();
  std::vector<std::vector<double>> columns(3, std::vector<double>(obs));
  for (int t = 0; t < obs; ++t) {
    columns[0][t] = s.Value(t);
    columns[1][t] = noncyc->Value(t);
    columns[2][t] = cycle->Value(t);
  }
  std::unique_ptr<Graph> graph =
      procedure_line_graph(*page, columns, {s.GetName().str(), "Non-cyclical", "Cycle"}, run.FilterName(), 2);
  if (!graph) return nullptr;
  if (run.response) {
    std::vector<double> response;
    if (!bandpass_frequency_response(run.spec, result, false, response)) return nullptr;
    // Columns: abscissa and response of the weights, then the ideal filter's corners.
    std::vector<std::vector<double>> pairs(4);
    // Each row of 4 holds response before abscissa, while the graph takes the abscissa first, so
    // both pairs are swapped: row 2 is read as elements 9, 8, 11, 10.
    for (int j = 0; j < static_cast<int>(response.size()) / 4; ++j) {
      pairs[0].push_back(response[j * 4 + 1]);
      pairs[1].push_back(response[j * 4 + 0]);
      pairs[2].push_back(response[j * 4 + 3]);
      pairs[3].push_back(response[j * 4 + 2]);
    }
    std::unique_ptr<Graph> gain = procedure_pairs_graph(pairs, {"", "Actual", "", "Ideal"}, "Frequency Response Function");
    if (!gain) return nullptr;
    // The pointers passed do not transfer ownership. The assignment destroys the old line graph
    // and gain dies at the end of the block, so the combined graph must not depend on either.
    graph = procedure_graphs_side_by_side({graph.get(), gain.get()});
    if (!graph) return nullptr;
  }
  const vstring echo(run.CommandText(s.GetName().str()));
  // The saves stop at the first failure, and outputs saved before it stay on the page.
  if (!save_output_series(*page, vstring(run.cycleName), cycle, echo) ||
      !save_output_series(*page, vstring(run.noncycName), noncyc, echo) ||
      !save_output_matrix(*page, vstring(run.weightsName), weights, echo))
    return nullptr;
  if (commandOut) *commandOut = echo;
  // Ownership of the graph passes to the caller.
  return graph.release();
}
