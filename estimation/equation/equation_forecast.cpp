/*
 * Computes point forecasts and optional standard errors from an estimated equation and writes them
 * into series on the page. Equation::Forecast drives the work: it parses the command, resolves the
 * sample to row numbers, has either ListForecast or ExpressionForecast fill a ForecastValues, and
 * then stores the series and builds the evaluation table or graph. A plain list runs through the
 * local Forecaster, while expressions, and lists that transform the dependent series, go through
 * ForecastByEquation. Both routes share the perturbation code for variances when forecasts feed
 * later rows. The vectors in ForecastValues are indexed by page row, not by position in the
 * sample. Output series are created or overwritten only once the forecast has succeeded.
 */
#include "estimation/equation/equation_forecast.h"

#include "libs/common/text/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/engine/eq_handler.h"
#include "estimation/engine/pdl_terms.h"
#include "estimation/engine/spec_texts.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_graphs.h"
#include "estimation/engine/nls_estimate.h"
#include "estimation/equation/equation_weights.h"
#include "estimation/equation/expression_forecast.h"
#include "estimation/equation/forecast_evaluation.h"
#include "output/graph/core/graph.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

// One regressor of the forecasting equation: its values and lag, and whether it is the
// dependent variable (whose lags a dynamic forecast takes from the forecast itself).
struct Term {
  // Borrowed from the series, which must stay alive and unchanged while the forecaster runs.
  const double* values = nullptr;
  int length = 0;
  // Added to the row number, so -1 reads the previous row.
  int lag = 0;
  bool dependent = false;
};

// Evaluates the linear equation as the sum of coefs[j] times term j at row t plus its lag. Terms
// must stand in the order of the coefficients, and there must be a coefficient for each term.
class Forecaster {
public:
  Forecaster(std::vector<Term> terms, const double* actual, int length, std::vector<int> index, bool dynamic)
      : terms_(std::move(terms)), actual_(actual), length_(length), index_(std::move(index)), dynamic_(dynamic) {}

  // Looks only at the terms and not at the dynamic setting, so a caller needs both to know whether
  // forecasts feed later rows.
  bool HasDynamics() const {
    for (const Term& t : terms_)
      if (t.dependent && t.lag < 0) return true;
    return false;
  }

  // The forecast over the page (actual values outside the sample) with shocks (page long,
  // null: none) added to the equation's error. Leading rows without a value (lags before the
  // data) are left out: a dynamic forecast starts from the actual values there.
  std::vector<double> Run(const std::vector<double>& coefs, const std::vector<double>* shocks = nullptr) const {
    // Starting from the actual values lets lags that reach before the sample read real data. Rows
    // in the sample are overwritten as the loop reaches them, so a dynamic forecast needs the
    // index in ascending order.
    std::vector<double> f(actual_, actual_ + length_);
    std::vector<int> leading;
    bool started = false;
    for (int t : index_) {
      double fit = 0;
      for (size_t j = 0; j < terms_.size() && !is_na(fit); ++j) {
        const Term& term = terms_[j];
        // Kept signed so that a lag reaching before the first row comes out negative and fails the
        // range test below.
        const long s = static_cast<long>(t) + term.lag;
        double v = na_value();
        // For t = 5 and lag -1 this is row 4: a dynamic forecast takes f[4], already a forecast if
        // row 4 is in the sample, while a static one takes the actual value.
        if (s >= 0 && s < term.length) v = term.dependent && dynamic_ ? f[static_cast<size_t>(s)] : term.values[s];
        fit = is_na(v) ? na_value() : fit + coefs[j] * v;
      }
      if (!is_na(fit) && shocks) fit += (*shocks)[static_cast<size_t>(t)];
      started = started || !is_na(fit);
      // A leading row without a forecast keeps its actual value in f until the loop ends. With one
      // lag and a sample from row 0, row 0 has no forecast, but row 1 can still start from the
      // actual value of row 0. Once a forecast has started, a missing value is stored and passed
      // on to later dynamic rows.
      if (!started) leading.push_back(t);
      else f[static_cast<size_t>(t)] = fit;
    }
    // Only now are the leading rows marked as missing, since doing it inside the loop would take
    // away the starting values.
    for (int t : leading) f[static_cast<size_t>(t)] = na_value();
    return f;
  }

  // x_t of the forecasting equation at t (actual values), NA when a value is missing.
  bool Row(int t, std::vector<double>& x) const {
    x.resize(terms_.size());
    for (size_t j = 0; j < terms_.size(); ++j) {
      const long s = static_cast<long>(t) + terms_[j].lag;
      x[j] = s >= 0 && s < terms_[j].length ? terms_[j].values[s] : na_value();
      // Stops at the first missing value, which leaves later elements of x without their values
      // for this row. On false x must not be used.
      if (is_na(x[j])) return false;
    }
    return true;
  }

  const std::vector<int>& Index() const { return index_; }

private:
  std::vector<Term> terms_;
  // Not owned: it must point to at least length_ values that outlive the forecaster.
  const double* actual_;
  int length_;
  std::vector<int> index_;
  bool dynamic_;
};

// Computes d'Vd with V the coefficient covariance. For d = (1, 2) and V with variances 4 and 3 and
// covariance 1 this is 4 + 2 + 2 + 12 = 20.
double quad_form(const EqEstimates& r, const std::vector<double>& d) {
  double q = 0;
  const size_t k = d.size();
  for (size_t i = 0; i < k; ++i)
    for (size_t j = 0; j < k; ++j) q += d[i] * r.Cov(static_cast<int>(i), static_cast<int>(j)) * d[j];
  return q;
}

double step_of(double value) {
  const double s = value * 1e-6;
  return std::fabs(s) < 1e-6 ? 1e-6 : s;
}

// Finds the series to write or makes a new one. An existing object that is not a series, or whose
// values can't be modified, is refused with an error rather than replaced. The page owns the
// result, so callers must not free it.
series* output_series(workfile& page, const std::string& name) {
  nobject* existing = page.FindObject(vstring(name), 0, false);
  if (existing) {
    auto* s = dynamic_cast<series*>(existing);
    if (!s || !s->MutableValues()) {
      SetErrorText(kErrMayNotModify, vstring(name), vstring());
      return nullptr;
    }
    return s;
  }
  auto fresh = std::make_unique<series>(page);
  if (!fresh->SetName(vstring(name), true)) return nullptr;
  series* raw = fresh.get();
  if (!page.AddObject(std::move(fresh))) return nullptr;
  return raw;
}

// A forecast run again with other coefficients and with shocks on the equation's error.
using ForecastRun = std::function<std::vector<double>(const std::vector<double>& coefs, const std::vector<double>* shocks)>;

// Forecast variances by perturbation: the squared response to a shock on each row's error times
// that row's innovation variance (one row at a time where forecasts feed later rows, all rows
// in one run otherwise), plus d'Vd with d the response to a step in each coefficient.
std::vector<double> perturbation_variance(const ForecastRun& run, const std::vector<double>& base,
                                          const std::vector<int>& index, const std::vector<double>& innovation,
                                          const EqEstimates& r, bool coefUncertainty, bool propagates) {
  const size_t length = base.size();
  std::vector<double> variance(length, 0.0);
  // The shock is scaled to the standard error of the regression. Its size cancels when the
  // response is divided by it, up to rounding and any curvature of the equation.
  const double g = step_of(r.summary.Get(kStatSERegression));
  std::vector<double> shocks(length, 0.0);
  auto add_response = [&](const std::vector<double>& response, int shockObs) {
    for (int t : index) {
      const size_t row = static_cast<size_t>(t);
      const double d = (response[row] - base[row]) / g;
      // A negative shockObs means that all rows were shocked together, and each row then takes its
      // own innovation variance.
      const double s2 = innovation[static_cast<size_t>(shockObs < 0 ? t : shockObs)];
      // Rows the shock did not reach are skipped, so a missing innovation variance in one row
      // can't spoil rows that do not depend on it.
      if (!is_na(d) && d != 0) variance[row] += d * d * s2;
    }
  };
  // One full run for each sample row, because a shock carries on into later rows. With a
  // coefficient of 0.5 on the first lag, a shock at one row moves the next by half as much, so
  // that next row's variance is s^2 + 0.25 s^2 = 1.25 s^2. The cost grows with the square of the
  // sample length.
  if (propagates) {
    for (int i : index) {
      if (is_na(base[static_cast<size_t>(i)])) continue;
      shocks[static_cast<size_t>(i)] = g;
      add_response(run(r.coefs, &shocks), i);
      // Cleared before the next row so that each run measures one shock alone.
      shocks[static_cast<size_t>(i)] = 0;
      if (ErrorCode() != 0) return variance;
    }
  } else {
    // No row feeds another here, so one run with each sample row shocked gives the same responses
    // as separate runs.
    for (int t : index) shocks[static_cast<size_t>(t)] = g;
    add_response(run(r.coefs, &shocks), -1);
  }
  if (!coefUncertainty) return variance;
  const size_t k = r.coefs.size();
  std::vector<std::vector<double>> deriv(length, std::vector<double>(k, 0.0));
  for (size_t j = 0; j < k; ++j) {
    // A fresh copy each time, so that only coefficient j differs from the estimates.
    std::vector<double> b = r.coefs;
    const double h = step_of(b[j]);
    b[j] += h;
    const std::vector<double> moved = run(b, nullptr);
    // The rerun follows the same path as the base forecast, so in a dynamic forecast the
    // derivative includes the effect passed on through the lags.
    for (int t : index) deriv[static_cast<size_t>(t)][j] = (moved[static_cast<size_t>(t)] - base[static_cast<size_t>(t)]) / h;
  }
  for (int t : index) variance[static_cast<size_t>(t)] += quad_form(r, deriv[static_cast<size_t>(t)]);
  return variance;
}

// The innovation variance of each row: s^2, over the weight where the estimation was weighted;
// NA where that weight is missing or not positive.
bool innovation_variances(workfile& page, const Equation& eq, std::vector<double>& out) {
  const double se = eq.Results().summary.Get(kStatSERegression);
  out.assign(static_cast<size_t>(page.ObsCount()), se * se);
  CommandOptions options;
  if (!eq.EstimationOptions(options)) return false;
  WeightChoice weights;
  weights.Read(options);
  // Frequency weights alone do not change the variance: only a regression weight series does.
  if (weights.series.empty()) return true;
  std::unique_ptr<series> w = MakeWeightSeries(page, weights);
  if (!w) return false;
  for (int t = 0; t < page.ObsCount(); ++t) {
    const double wt = w->Value(t);
    // With a standard error of 2, a row of weight 4 has an innovation variance of 4 / 4 = 1.
    out[static_cast<size_t>(t)] = is_na(wt) || wt <= 0 ? na_value() : se * se / wt;
  }
  return true;
}

// Whether a list specification is forecast through its equation text: when the dependent
// variable is an expression of its series (what is forecast is that series), or a regressor is an
// expression of the dependent series (a dynamic forecast must feed it its own values). The list's
// members are the values of those expressions, which know nothing of the forecast path.
bool list_needs_equation(workfile& page, const series_list& list, bool& needs) {
  needs = false;
  // A member text that does not compile as an expression reads no series.
  auto read_by = [&page](const std::string& text) {
    std::vector<std::string> names = series_read_by(page, text);
    // Such an error is cleared so that it can't fail the forecast. A user break is kept and makes
    // the function return false.
    if (ErrorCode() != 0 && ErrorCode() != kErrUserBreak) ClearError();
    return names;
  };
  const std::string item = upper_ascii(trim_white_space(list.ItemName(0).str()));
  const std::vector<std::string> read = read_by(item);
  if (read.empty()) return ErrorCode() == 0;
  // The first series read by the dependent member is taken as the one to forecast. LOG(Y) reads Y
  // and differs from it, so the equation is needed. A plain Y matches, and the regressors are
  // examined next.
  const std::string& name = read.front();
  needs = item != name;
  for (int j = 1; j < list.Count() && !needs; ++j) {
    const std::string text = list.ItemName(j).str();
    // Lags of the dependent series share its object and are handled by Forecaster, and a name
    // without a parenthesis can't be an expression worth compiling. What remains is text such as
    // LOG(Y(-1)), which reads Y and so needs the equation.
    if (list.GetMember(j) == list.GetMember(0) || text.find('(') == std::string::npos) continue;
    const std::vector<std::string> names = read_by(text);
    needs = std::find(names.begin(), names.end(), name) != names.end();
  }
  return ErrorCode() == 0;
}

}  // namespace

// Reads the forecast name, an optional standard-error name and the options into out, which is
// first reset to its defaults. Names are put in upper case, which the later comparisons with the
// dependent variable rely on.
bool ParseForecastRequest(bool dynamic, const CommandOptions& options, const std::string& args, ForecastRequest& out) {
  out = ForecastRequest();
  out.dynamic = dynamic;
  const std::vector<std::string> words = tabrix::common::split_words(args);
  int position = 1;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string w = upper_ascii(words[i]);
    if (i == 0) {
      out.forecastName = w;
      continue;
    }
    // Position counts the words, starting from 1 for the forecast name. In "yf ys v" the second
    // word names the standard errors, the third is accepted but not used, and a fourth is an
    // error. The keyword form takes two positions, so after "yf @se ys" a further plain word is
    // already the fourth.
    ++position;
    if ((w == "@SE" || w == "@GARCH") && i + 1 < words.size()) {
      if (w == "@SE") out.seName = upper_ascii(words[++i]);
      else ++i;  // a least-squares equation has no conditional variance to forecast
      ++position;
      continue;
    }
    if (position == 2) out.seName = w;
    else if (position != 3) {
      SetErrorText(kErrInvalidSpecification, "", vstring("- too many arguments for the forecast"));
      return false;
    }
  }
  if (out.forecastName.empty()) {
    SetError(kErrNoForecastName);
    return false;
  }
  out.evaluate = options.Has("e");
  out.graphActuals = options.Has("ga");
  out.graph = out.graphActuals || options.Has("g");
  out.forecastExpression = options.Has("d");
  if (options.Has("n")) out.coefUncertainty = false;
  const std::string fill = upper_ascii(options.Value("f"));
  // Only the first letter of the value counts: N fills rows outside the sample with NA, A with
  // actual values, and anything else leaves the default.
  if (!fill.empty() && fill[0] == 'N') out.insertActuals = false;
  if (!fill.empty() && fill[0] == 'A') out.insertActuals = true;
  out.sampleText = options.Value("forcsmpl");
  return true;
}

// Writes the request back as a command using the option words that ParseForecastRequest reads. For
// example, a dynamic forecast without actuals and with a graph gives eq1.forecast(f=na, g) yf.
std::string ForecastCommandText(const std::string& equationName, const ForecastRequest& req,
                                const std::string& sampleText, bool withSample) {
  auto lower = [](std::string text) {
    // The cast is needed because tolower is undefined for negative character values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::vector<std::string> words;
  if (req.forecastExpression) words.push_back("d");
  if (!req.insertActuals) words.push_back("f=na");
  if (!req.coefUncertainty) words.push_back("n");
  if (req.evaluate) words.push_back("e");
  if (req.graphActuals) words.push_back("ga");
  else if (req.graph) words.push_back("g");
  if (withSample) words.push_back("forcsmpl=\"" + lower(trim_white_space(sampleText)) + "\"");
  std::string text = equationName + (req.dynamic ? ".forecast" : ".fit");
  // The first word opens the parenthesis and the others follow a comma, so without option words no
  // parenthesis is written at all.
  for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "(") + words[i];
  if (!words.empty()) text += ")";
  text += " " + lower(req.forecastName);
  if (!req.seName.empty() && req.seName != "SE") text += " @se " + lower(req.seName);
  return text;
}

// Chooses among three ways: the equation text when the dependent series is transformed,
// perturbation for a dynamic forecast with lags, and the closed form otherwise.
bool Equation::ListForecast(workfile& page, const ForecastRequest& req, const std::vector<int>& index,
                            ForecastValues& out) const {
  // The forecasting equation: the estimated list again, member 0 the dependent variable.
  EqEstimates scratch;
  // The handler needs somewhere to send estimates. A scratch object keeps the equation's own
  // results out of its reach.
  const std::unique_ptr<EqHandler> handler = MakeHandler(page, scratch);
  if (!handler) return false;
  const series_list& list = *handler->RegressorList();
  // Forecaster pairs coefficients with terms by position, so the counts must agree before the two
  // are combined.
  if (list.Count() - 1 != results_.CoefCount()) {
    SetError(kErrInternal);
    return false;
  }
  if (list.Lag(0) != 0) {
    SetError(kErrDependentLag);
    return false;
  }
  series* dependent = list.GetMember(0);
  if (!dependent || !dependent->Values()) {
    SetErrorText(kErrNotDefined, vstring(Dependent()), vstring());
    return false;
  }
  bool byEquation = false;
  if (!list_needs_equation(page, list, byEquation)) return false;
  if (byEquation) {
    ExpressionForecastSpec spec;
    if (!MakeListForecastSpec(page, *handler, spec)) return false;
    // The coefficients of PDL lags are functions of the estimated ones, which the forecasting
    // equation does not show; their uncertainty is left out.
    ForecastRequest request = req;
    if (!handler->PdlTerms().empty() && request.coefUncertainty && !request.seName.empty()) {
      request.coefUncertainty = false;
      show_status_message(vstring("Standard Errors do not correct for coefficient uncertainty"));
    }
    return ForecastByEquation(page, request, index, spec, out);
  }
  out.actualName = upper_ascii(dependent->GetName().str());
  // Writing into the dependent series would destroy the data the equation is forecast from, so
  // neither output may carry its name.
  if (req.forecastName == out.actualName || req.seName == out.actualName) {
    SetError(kErrSameAsDependent);
    return false;
  }
  std::vector<Term> terms;
  for (int j = 1; j < list.Count(); ++j) {
    series* s = list.GetMember(j);
    if (!s || !s->Values()) {
      SetError(kErrInternal);
      return false;
    }
    terms.push_back(Term{s->Values(), s->Length(), list.Lag(j), s == dependent});
  }
  const int length = page.ObsCount();
  out.actual.assign(dependent->Values(), dependent->Values() + dependent->Length());
  // Rows the series does not cover become NA. The size must be settled here, because the
  // forecaster keeps a pointer into this vector and a later resize could leave it dangling.
  out.actual.resize(static_cast<size_t>(length), na_value());
  Forecaster fc(terms, out.actual.data(), length, index, req.dynamic);
  out.base = fc.Run(results_.coefs);
  // Without a standard-error series the variance vector stays empty, and Forecast does not read it
  // in that case.
  if (req.seName.empty()) return true;

  std::vector<double> innovation;
  if (!innovation_variances(page, *this, innovation)) return false;
  if (req.dynamic && fc.HasDynamics()) {
    const ForecastRun run = [&fc](const std::vector<double>& b, const std::vector<double>* shocks) {
      return fc.Run(b, shocks);
    };
    out.variance = perturbation_variance(run, out.base, index, innovation, results_, req.coefUncertainty, true);
    return ErrorCode() == 0;
  }
  // Without dynamics the closed form: s^2 + x'Vx.
  out.variance.assign(static_cast<size_t>(length), 0.0);
  std::vector<double> x;
  for (int t : index) {
    out.variance[static_cast<size_t>(t)] = innovation[static_cast<size_t>(t)];
    // With s^2 = 4 and x'Vx = 0.5 the variance is 4.5. A row with a missing regressor adds NA
    // instead.
    if (req.coefUncertainty) out.variance[static_cast<size_t>(t)] += fc.Row(t, x) ? quad_form(results_, x) : na_value();
  }
  return true;
}

bool Equation::ExpressionForecast(workfile& page, const ForecastRequest& req, const std::vector<int>& index,
                                  ForecastValues& out) const {
  ExpressionForecastSpec spec;
  return MakeExpressionForecastSpec(spec) && ForecastByEquation(page, req, index, spec, out);
}

// Takes the specification by value because it sets the forecast options on its own copy. Serves
// expression equations and the lists sent here by ListForecast.
bool Equation::ForecastByEquation(workfile& page, const ForecastRequest& req, const std::vector<int>& index,
                                  ExpressionForecastSpec spec, ForecastValues& out) const {
  spec.dynamic = req.dynamic;
  spec.forecastExpression = req.forecastExpression;
  ExpressionForecaster fc(page);
  // Has to come before the calls below, which ask the forecaster about the compiled equation.
  if (!fc.Compile(spec)) return false;
  // This name is the label for the actual values, which may be the whole left-hand expression. The
  // clash check below uses the series name, since that is what an output could overwrite.
  out.actualName = fc.ForecastsExpression() ? upper_ascii(trim_white_space(spec.left)) : fc.DependentName();
  if (req.forecastName == fc.DependentName() || req.seName == fc.DependentName()) {
    SetError(kErrSameAsDependent);
    return false;
  }
  out.actual = fc.Actual();
  out.base = fc.Run(results_.coefs, index, nullptr);
  if (ErrorCode() != 0 || req.seName.empty()) return ErrorCode() == 0;
  std::vector<double> innovation;
  if (!innovation_variances(page, *this, innovation)) return false;
  // Captures by reference, so it is valid only while this call runs, which is as long as
  // perturbation_variance needs it.
  const ForecastRun run = [&fc, &index](const std::vector<double>& b, const std::vector<double>* shocks) {
    return fc.Run(b, index, shocks);
  };
  out.variance = perturbation_variance(run, out.base, index, innovation, results_, req.coefUncertainty, fc.HasDynamics());
  return ErrorCode() == 0;
}

bool Equation::MakeExpressionForecastSpec(ExpressionForecastSpec& out) const {
  out = ExpressionForecastSpec();
  // Instruments are cut off for two-stage least squares before splitting, as they are no part of
  // the equation to be solved.
  if (!SplitSpecification(WithoutInstruments(ExpressionText(), method_ == "TSLS"), out.left, out.right)) {
    SetErrorText(kErrInvalidSpecification, "", vstring(ExpressionText()));
    return false;
  }
  out.labels = results_.labels;
  out.coefs = results_.coefs;
  return true;
}

bool Equation::MakeListForecastSpec(workfile& page, const EqHandler& handler, ExpressionForecastSpec& out) const {
  out = ExpressionForecastSpec();
  EqSpecTexts texts = ListSpecTexts(spec_, *handler.RegressorList(), handler.PdlTerms(), "C");
  ExpandRepresentation(page, texts);
  if (ErrorCode() != 0) return false;
  if (!SplitSpecification(texts.representation, out.left, out.right)) {
    SetErrorText(kErrInvalidSpecification, "", vstring(texts.representation));
    return false;
  }
  // The representation numbers the estimated coefficients first, then the lags of PDL terms, as
  // the coefficient vector holds them.
  out.coefs = results_.coefs;
  // With three estimated coefficients and a PDL term over lags 0 to 2, the lag coefficients become
  // C(4) to C(6). Rows with a negative lag number are passed over and take no number.
  for (const PdlLagTable& term : results_.pdl)
    for (const PdlLagCoef& lag : term.rows)
      if (lag.lag >= 0) out.coefs.push_back(lag.coef);
  for (size_t j = 0; j < out.coefs.size(); ++j) out.labels.push_back("C(" + std::to_string(j + 1) + ")");
  return true;
}

namespace {

// The "Forecast Evaluation" table over the requested sample; null when no observation has both
// an actual and a forecast value.
std::unique_ptr<nobject> EvaluationTable(workfile& page, const ForecastRequest& req, sample& requested,
                                         const std::vector<int>& index, const ForecastValues& values) {
  // Both vectors keep one entry for each requested row, missing ones included, so that they stay
  // paired. First and last mark the page rows of the outermost complete pairs.
  std::vector<double> a, f;
  int first = -1, last = -1;
  for (int t : index) {
    a.push_back(values.actual[static_cast<size_t>(t)]);
    f.push_back(values.base[static_cast<size_t>(t)]);
    if (!is_na(a.back()) && !is_na(f.back())) {
      if (first < 0) first = t;
      last = t;
    }
  }
  ForecastAccuracy accuracy;
  if (!ComputeForecastAccuracy(a, f, accuracy)) return nullptr;
  ForecastEvaluationLabels labels;
  labels.forecast = req.forecastName;
  labels.actual = values.actualName;
  labels.sample = requested.GetSpec(true).str();
  // The adjusted range is shown only if some requested rows dropped out. With ten rows and no
  // forecast for the first, nine pairs remain and the range runs from the second row to the tenth.
  if (accuracy.count != static_cast<int>(index.size()))
    labels.adjustedSample = page.ObsText(first).str() + " " + page.ObsText(last).str();
  return MakeForecastEvaluationTable(labels, accuracy);
}

}  // namespace

// Returns the table or graph to show, owned by the caller. Null is also the normal result when
// neither was asked for, so failure has to be told from the error state.
object* Equation::Forecast(bool dynamic, const CommandOptions& options, const vstring& argText) {
  if (ErrorCode() != 0) return nullptr;
  if (!valid_) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  workfile* pagePtr = Page();
  if (!pagePtr) {
    SetError(kErrNoWorkfile);
    return nullptr;
  }
  workfile& page = *pagePtr;
  ForecastRequest req;
  if (!ParseForecastRequest(dynamic, options, argText.str(), req)) return nullptr;
  // The text is resolved once and used again for the command log, so that the log names the sample
  // actually used.
  const std::string sampleText = req.sampleText.empty() ? page.CurrentSampleText().str() : req.sampleText;
  sample requested(&page, vstring(sampleText));
  if (ErrorCode() != 0) return nullptr;
  const std::vector<int>* indexPtr = requested.GetIndex();
  if (!indexPtr) {
    SetError(kErrInternal);
    return nullptr;
  }
  const std::vector<int> index = *indexPtr;
  if (!req.seName.empty() && !req.coefUncertainty)
    show_status_message(vstring("Standard Errors do not correct for coefficient uncertainty"));
  ForecastValues values;
  const bool done = IsExpressionSpec(spec_) ? ExpressionForecast(page, req, index, values)
                                            : ListForecast(page, req, index, values);
  if (!done) return nullptr;
  const std::vector<double>& base = values.base;
  const std::vector<double>& actual = values.actual;
  bool any = false;
  // One forecast value is enough to go on. If none exists the command stops here, before any
  // output series is touched.
  for (int t : index) any = any || !is_na(base[static_cast<size_t>(t)]);
  if (!any) {
    SetError(kErrMissingData);
    return nullptr;
  }

  // Output series: the forecast over the sample, actual values (or NA) elsewhere.
  const int length = page.ObsCount();
  // Naming an existing series overwrites it. That can't disturb the forecast, because the base,
  // actual and variance values are already held in separate vectors.
  series* target = output_series(page, req.forecastName);
  if (!target) return nullptr;
  series* seTarget = req.seName.empty() ? nullptr : output_series(page, req.seName);
  if (!req.seName.empty() && !seTarget) return nullptr;
  std::vector<uint8_t> inSample(static_cast<size_t>(length), 0);
  for (int t : index) inSample[static_cast<size_t>(t)] = 1;
  for (int t = 0; t < length; ++t) {
    const bool in = inSample[static_cast<size_t>(t)] != 0;
    target->SetValue(t, in ? base[static_cast<size_t>(t)] : req.insertActuals ? actual[static_cast<size_t>(t)] : na_value());
    if (seTarget) {
      // The variance is read only where a forecast exists, so a row without one has no standard
      // error either.
      const double v = in && !is_na(base[static_cast<size_t>(t)]) ? values.variance[static_cast<size_t>(t)] : na_value();
      // A negative variance, which rounding can produce, becomes NA instead of going into the
      // square root.
      seTarget->SetValue(t, is_na(v) || v < 0 ? na_value() : std::sqrt(v));
    }
  }
  // The forecast series remembers the command that made it.
  if (object_environment().HistoryEnabled()) target->ClearHistory();
  // The sample is written into the command even when it came from the page, so that the logged
  // text does not depend on the page's current sample.
  target->LogCommand(vstring(ForecastCommandText(GetName().str(), req, sampleText, true)), vstring(sampleText));
  target->MarkModified();
  if (seTarget) seTarget->MarkModified();
  if (!req.evaluate && !req.graph) return nullptr;
  std::unique_ptr<nobject> evaluation;
  if (req.evaluate) evaluation = EvaluationTable(page, req, requested, index, values);
  if (ErrorCode() != 0) return nullptr;
  // If a graph was asked for too, the evaluation is not returned as a table but becomes text on
  // the graph.
  if (!req.graph) return evaluation.release();
  ForecastGraphRequest graph;
  graph.forecastName = req.forecastName;
  graph.rows = index;
  graph.actuals = req.graphActuals;
  // Bands need the variances, which exist only when a standard-error series was named.
  graph.bands = !req.seName.empty();
  // Without pairs of actual and forecast values the graph goes without its evaluation text.
  if (evaluation) graph.evaluationText = ForecastEvaluationText(*evaluation);
  return MakeEquationForecastGraph(page, values, graph).release();
}
