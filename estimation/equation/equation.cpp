/*
 * Estimates an equation by least squares or two-stage least squares, keeps the results and turns
 * them into text, views and values of C. HandleCommand branches on a method code; both estimation
 * commands end in EstimateLinearFamily, which sends a specification with '=' to the nonlinear fit
 * and a list to an EqHandler. Results gather in a separate record, C is updated from it, and only
 * then does the equation take it over, so a failed run leaves the stored estimates alone. The
 * saved method, options, specification and sample text let Reestimate and MakeHandler repeat the
 * setup later.
 */
#include "estimation/equation/equation.h"

#include "estimation/diagnostics/wald_test.h"
#include "libs/common/text/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/matrix/na.h"
#include "core/objects/object_method.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/engine/cov_options.h"
#include "estimation/engine/eq_handler.h"
#include "estimation/engine/nls_estimate.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/coefficient_views.h"
#include "estimation/equation/equation_graphs.h"
#include "estimation/equation/equation_forecast.h"
#include "estimation/equation/equation_output_table.h"
#include "estimation/equation/equation_view_options.h"
#include "estimation/equation/equation_view_panel.h"
#include "estimation/equation/equation_weights.h"
#include "estimation/equation/least_squares_options.h"
#include "estimation/equation/residual_table.h"
#include "output/graph/core/graph.h"

namespace {

using tabrix::common::equal_ignoring_case;
using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

constexpr int kRecordEquation = 183;
// Length given to a newly created C, and the number of zero starting values for a nonlinear fit
// when the page has no C.
constexpr int kDefaultCoefLength = 751;

// Several words may lead to one code: FORCST runs what FORECAST runs, and NLS what LS runs. The
// estimator words that share kEqProcOtherMethod are all refused in HandleCommand.
const KeywordEntry kViewEntries[] = {
    {"LS", 0, kEqProcLS, 0},
    {"TSLS", 0, kEqProcTSLS, 0},
    {"FORECAST", 0, kEqProcForecast, 0},
    {"FORCST", 0, kEqProcForecast, 2},
    {"FIT", 0, kEqProcFit, 0},
    {"OUTPUT", 0, kEqViewResults, 0},
    {"RESULTS", 0, kEqViewResults, 2},
    {"STATS", 0, kEqViewResults, 2},
    {"COEFCOV", 0, kEqViewCovariance, 0},
    {"COVA", 0, kEqViewCovariance, 2},
    {"REPRESENT", 0, kEqViewRepresentations, 0},
    {"INFSTATS", 0, kEqViewInfluence, 0},
    {"INFBETAS", 0, kEqViewInfluenceBetas, 0},
    {"CINTERVAL", 0, kEqViewConfidenceIntervals, 0},
    {"VARINF", 0, kEqViewVarianceInflation, 0},
    {"RESIDS", 0, kEqViewResiduals, 0},
    // The residual correlograms are built by the analysis layer (through the object view hooks).
    {"CORREL", 0, kEqViewResidCorrelogram, 0},
    {"IDENT", 0, kEqViewResidCorrelogram, 2},
    {"CORRELSQ", 0, kEqViewSquaredResidCorrelogram, 0},
    {"WALD", 0, kEqViewWald, 0},
    {"COEFSCALE", 0, kEqViewScaledCoefficients, 0},
    {"CVARDECOMP", 0, kEqViewVarianceDecomposition, 0},
    {"MAKERESIDS", 0, kEqProcMakeResids, 0},
    {"GRADS", 0, kEqViewGradients, 0},
    {"GRAD", 0, kEqViewGradients, 2},
    {"DERIVS", 0, kEqViewDerivatives, 0},
    {"DERIV", 0, kEqViewDerivatives, 2},
    {"MAKEGRADS", 0, kEqProcMakeGradients, 0},
    {"MAKEGRAD", 0, kEqProcMakeGradients, 2},
    {"MAKEDERIVS", 0, kEqProcMakeDerivatives, 0},
    {"MAKEDERIV", 0, kEqProcMakeDerivatives, 2},
    {"DEFAULT", 0, -2, 2},
    // Estimators of other families are not part of this build.
    {"NLS", 0, kEqProcLS, 2},
    {"ARCH", 0, kEqProcOtherMethod, 0},
    {"BINARY", 0, kEqProcOtherMethod, 0},
    {"LOGIT", 0, kEqProcOtherMethod, 0},
    {"PROBIT", 0, kEqProcOtherMethod, 0},
    {"CENSORED", 0, kEqProcOtherMethod, 0},
    {"TOBIT", 0, kEqProcOtherMethod, 0},
    {"COUNT", 0, kEqProcOtherMethod, 0},
    {"ORDERED", 0, kEqProcOtherMethod, 0},
    {"GMM", 0, kEqProcOtherMethod, 0},
    {"GLM", 0, kEqProcOtherMethod, 0},
    {"QREG", 0, kEqProcOtherMethod, 0},
    {"ROBUSTLS", 0, kEqProcOtherMethod, 0},
    {"STEPLS", 0, kEqProcOtherMethod, 0},
    {"BREAKLS", 0, kEqProcOtherMethod, 0},
    {"THRESHOLD", 0, kEqProcOtherMethod, 0},
    {"SWITCHREG", 0, kEqProcOtherMethod, 0},
    {"COINTREG", 0, kEqProcOtherMethod, 0},
    {"ARDL", 0, kEqProcOtherMethod, 0},
    {"MIDAS", 0, kEqProcOtherMethod, 0},
    {"ENET", 0, kEqProcOtherMethod, 0},
    {"HECKIT", 0, kEqProcOtherMethod, 0},
    {"LIML", 0, kEqProcOtherMethod, 0},
    {"FUNCOEF", 0, kEqProcOtherMethod, 0},
    {"DID", 0, kEqProcOtherMethod, 0},
};

// The table of the options of each method the equation runs itself.
struct MethodTable {
  int code;
  const OptionTable* table;
};
// MethodOptions scans these rows by code. A code without a row, such as kEqViewResidCorrelogram,
// takes its options from nobject instead, so a method handled here needs its own row to have its
// own options.
const MethodTable kMethodTables[] = {
    {kEqProcLS, &kLsOptions},
    {kEqProcTSLS, &kTslsOptions},
    {kEqProcForecast, &kForecastOptions},
    {kEqProcFit, &kForecastOptions},
    {kEqViewResults, &kNoOptions},
    {kEqViewCovariance, &kNoOptions},
    {kEqViewRepresentations, &kNoOptions},
    {kEqViewConfidenceIntervals, &kConfidenceIntervalOptions},
    {kEqViewVarianceInflation, &kNoOptions},
    {kEqViewVarianceDecomposition, &kNoOptions},
    {kEqViewScaledCoefficients, &kNoOptions},
    {kEqViewResiduals, &kResidualViewOptions},
    {kEqViewWald, &kWaldOptions},
    {kEqProcMakeResids, &kMakeResidsOptions},
    {kEqViewInfluence, &kInfluenceOptions},
    {kEqViewInfluenceBetas, &kInfluenceOptions},
    {kEqViewGradients, &kDerivativeViewOptions},
    {kEqViewDerivatives, &kDerivativeViewOptions},
    {kEqProcMakeGradients, &kMakeDerivativeOptions},
    {kEqProcMakeDerivatives, &kMakeDerivativeOptions},
    // Estimators of other families are refused as not implemented, whatever their options say.
    {kEqProcOtherMethod, &kMethodNotCarriedOutOptions},
};

const KeywordTable& view_table() {
  static const KeywordTable table{kViewEntries, static_cast<int>(sizeof kViewEntries / sizeof kViewEntries[0])};
  return table;
}

// A two-stage specification "y c x @ z1 z2": the regressors before "@", the instruments after.
void split_instruments(const std::string& spec, bool twoStage, std::string& listPart, std::string& instruments) {
  // Cuts at the first '@'. For plain least squares the specification is handed on whole, so an '@'
  // in it reaches the list parser, and the instruments come back empty.
  const size_t at = twoStage ? spec.find('@') : std::string::npos;
  listPart = at == std::string::npos ? spec : trim_white_space(spec.substr(0, at));
  instruments = at == std::string::npos ? std::string() : trim_white_space(spec.substr(at + 1));
}

std::string number_text(double v) {
  char buf[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 prints as 0.1, not as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

// Splits at commas outside double quotes and drops blank pieces. The quotes stay in the words:
// a,,b="x,y" gives the two words a and b="x,y". After an unclosed quote the rest of the text is
// one word.
std::vector<std::string> split_option_text(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      if (!trim_white_space(word).empty()) words.push_back(trim_white_space(word));
      word.clear();
      continue;
    }
    word += c;
  }
  if (!trim_white_space(word).empty()) words.push_back(trim_white_space(word));
  return words;
}

Equation::Equation() = default;
Equation::~Equation() = default;

int Equation::TypeCode() const { return kObjEquation; }
int Equation::RecordType() const { return kRecordEquation; }

const ClassDescriptor& Equation::ClassInfo() const {
  static const ClassDescriptor info{&view_table(), nullptr, nullptr, 810, "", nullptr, nullptr, 108};
  return info;
}

// The caller owns the copy. Restore does not cover the method detail and the specification texts,
// so they are set separately; a new field of the estimates' state has to be added here too. The
// view layout is not carried over, and the copy makes its own on demand.
nobject* Equation::Copy() {
  auto* copy = new Equation();
  copy->Restore(method_, options_, spec_, sampleText_, valid_, results_);
  copy->SetMethodDetail(methodDetail_);
  copy->SetSpecTexts(specTexts_);
  return copy;
}

// Takes the values as given, without checking that they belong together. methodDetail_ and
// specTexts_ keep their old contents, so a caller that changes the estimates must set those two as
// well, as Copy and EstimateLinearFamily do.
void Equation::Restore(std::string method, std::vector<std::string> options, std::string spec, std::string sample,
                       bool valid, EqEstimates results) {
  method_ = std::move(method);
  options_ = std::move(options);
  spec_ = std::move(spec);
  sampleText_ = std::move(sample);
  valid_ = valid;
  results_ = std::move(results);
}

// The page that holds the equation goes before the current one, so a stored equation works on its
// own page's data. The result can be null when there is no holder and no current workfile; callers
// test for it.
workfile* Equation::Page() const {
  if (auto* page = dynamic_cast<workfile*>(const_cast<Equation*>(this)->GetHolder())) return page;
  return current_workfile();
}

// Gate for work that needs valid estimates of a list specification. A null result comes with an
// error set, either one already pending or the one raised here, so callers can simply return.
workfile* Equation::EstimatedListPage() const {
  if (ErrorCode() != 0) return nullptr;
  if (!valid_) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  if (IsExpressionSpec(spec_)) {
    SetErrorText(kErrNotImplemented, "", vstring("- for an expression specification"));
    return nullptr;
  }
  workfile* page = Page();
  if (!page) SetError(kErrNoWorkfile);
  return page;
}

// "y = c(1) + c(2)*x" gives Y, and "log(y) c x" gives LOG(Y). In a list the name ends at the first
// blank or tab; a single word is taken whole.
std::string Equation::Dependent() const {
  const std::string s = trim_white_space(spec_);
  if (IsExpressionSpec(s)) return upper_ascii(trim_white_space(s.substr(0, s.find('='))));
  const size_t end = s.find_first_of(" \t");
  return upper_ascii(s.substr(0, end));
}

// One '=' anywhere decides between the nonlinear and the list path, and it also decides how the
// texts are built.
bool IsExpressionSpec(const std::string& spec) { return spec.find('=') != std::string::npos; }

// An equation named EQ1 with method LS and options a and b gives "EQ1.ls(a, b) y c x"; an unnamed
// one starts at the method.
std::string Equation::EstimationCommand() const {
  std::string text = GetName().isNull() ? std::string() : GetName().str() + ".";
  for (char c : method_) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!options_.empty()) {
    text += "(";
    for (size_t i = 0; i < options_.size(); ++i) text += (i ? ", " : "") + options_[i];
    text += ")";
  }
  return text + " " + spec_;
}

namespace {

// Coefficients of the constructed PDL regressors: the trailing labels PDL01, PDL02, ...
size_t pdl_regressor_count(const EqEstimates& r) {
  // Labels C, X, PDL01, PDL02 give 2. Without PDL terms the answer is 0, so an ordinary regressor
  // whose name begins with PDL0 is not taken for a constructed one.
  if (r.pdl.empty()) return 0;
  size_t n = 0;
  for (size_t j = r.labels.size(); j-- > 0 && r.labels[j].rfind("PDL0", 0) == 0;) ++n;
  return n;
}

}  // namespace

// A saved representation goes before the specification as typed.
const std::string& Equation::ExpressionText() const {
  return specTexts_.representation.empty() ? spec_ : specTexts_.representation;
}

// Symbolic form of the fitted equation: labels C and X with dependent Y give "Y = C(1) + C(2)*X".
// Saved texts are used when present; otherwise the text comes from the labels.
std::string Equation::EstimationText() const {
  if (IsExpressionSpec(spec_)) return upper_ascii(trim_white_space(ExpressionText()));
  if (!specTexts_.representation.empty()) return specTexts_.representation;
  // Records written without the saved texts: rebuilt from the coefficient labels.
  // PDL terms appear by their lags, with the lag coefficients that follow the estimated ones.
  const size_t shown = results_.labels.size() - pdl_regressor_count(results_);
  std::string text = Dependent() + " =";
  for (size_t j = 0; j < shown; ++j) {
    const std::string coef = "C(" + std::to_string(j + 1) + ")";
    const std::string& label = results_.labels[j];
    text += j ? " + " : " ";
    text += label == "C" ? coef : coef + "*" + label;
  }
  // Numbering goes on after all estimated coefficients, including the PDL regressors left out
  // above. With labels C, X, PDL01, PDL02 the first lag is C(5), which is the element where
  // UpdateCoefVector puts it.
  size_t next = results_.labels.size() + 1;
  for (const PdlLagTable& term : results_.pdl)
    for (const PdlLagCoef& lag : term.rows) {
      // Rows with a negative lag take no number. UpdateCoefVector and SubstitutedText skip them
      // too; changing only one place would make the texts and the contents of C disagree.
      if (lag.lag < 0) continue;
      const std::string name = upper_ascii(term.seriesText) + (lag.lag ? "(-" + std::to_string(lag.lag) + ")" : "");
      // The text still ends in '=' when all regressors are PDL ones, and then the first lag takes
      // no plus sign.
      text += (text.back() == '=' ? " " : " + ") + ("C(" + std::to_string(next++) + ")*" + name);
    }
  return text;
}

// Same equation as EstimationText with numbers in place of the coefficients. An expression is
// scanned character by character; a list is rebuilt from labels and values.
std::string Equation::SubstitutedText() const {
  if (IsExpressionSpec(spec_)) {
    // Each coefficient reference C(i) of the equation text replaced by its estimate.
    std::string text = upper_ascii(trim_white_space(ExpressionText())), out;
    for (size_t i = 0; i < text.size();) {
      // A letter, digit or underscore before the C means it ends a longer name, so ABC(1) is not
      // read as a reference to C(1).
      const bool starts = text[i] == 'C' && i + 1 < text.size() && text[i + 1] == '(' &&
                          (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'));
      const size_t close = starts ? text.find(')', i) : std::string::npos;
      bool replaced = false;
      if (close != std::string::npos) {
        const std::string number = text.substr(i + 2, close - i - 2);
        const std::string name = "C(" + number + ")";
        // Looked up by label and not by position, so a reference finds its value even when the
        // numbers in the equation have gaps, as with C(1) and C(3).
        for (size_t j = 0; j < results_.labels.size(); ++j)
          if (upper_ascii(results_.labels[j]) == name) {
            out += number_text(results_.coefs[j]);
            i = close + 1;
            replaced = true;
            break;
          }
      }
      // Text that matches no label is copied unchanged. Moving on by one character here is also
      // what keeps the loop advancing.
      if (!replaced) out += text[i++];
    }
    return out;
  }
  std::string text = Dependent() + " =";
  const size_t shown = results_.labels.size() - pdl_regressor_count(results_);
  bool first = true;
  // The sign of later terms goes into the operator: -0.3 on X gives " - 0.3*X" and not " +
  // -0.3*X". The first term has no operator before it and keeps its own sign.
  auto put = [&](double b, const std::string& label) {
    const std::string value = number_text(!first && b < 0 ? -b : b);
    text += first ? " " : (b < 0 ? " - " : " + ");
    text += label == "C" ? value : value + "*" + multiplication_operand(label);
    first = false;
  };
  for (size_t j = 0; j < shown; ++j) put(results_.coefs[j], results_.labels[j]);
  // Lag coefficients stand in for the constructed regressors that were left out; lag 0 carries no
  // suffix.
  for (const PdlLagTable& term : results_.pdl)
    for (const PdlLagCoef& lag : term.rows)
      if (lag.lag >= 0) put(lag.coef, upper_ascii(term.seriesText) + (lag.lag ? "(-" + std::to_string(lag.lag) + ")" : ""));
  return text;
}

bool Equation::EstimateLS(workfile& page, const CommandOptions& options, const std::string& specText,
                          const std::string& sampleText) {
  return EstimateLinearFamily(page, "LS", options, specText, sampleText);
}

// Runs the stored method, options and specification on another sample. On success it replaces the
// estimates of this equation and writes C, just like a new estimation.
bool Equation::Reestimate(workfile& page, const std::string& sampleText) {
  CommandOptions options;
  return EstimationOptions(options) && EstimateLinearFamily(page, method_, options, spec_, sampleText);
}

// The saved option words are parsed again with the table of the saved method, so they have to stay
// valid words of that table.
bool Equation::EstimationOptions(CommandOptions& out) const {
  return out.Fill(options_, estimation_options(method_), method_);
}

// Made at the first request and owned by the equation; callers get a reference, not a copy.
EqViewLayout& Equation::ViewLayout() {
  if (!viewLayout_) viewLayout_ = std::make_unique<EqViewLayout>();
  return *viewLayout_;
}

bool Equation::EstimateTSLS(workfile& page, const CommandOptions& options, const std::string& specText,
                            const std::string& sampleText) {
  return EstimateLinearFamily(page, "TSLS", options, specText, sampleText);
}

// Common path of LS and TSLS. Input is checked first, then comes the fit into a separate record,
// the note lines, the update of C, and last the change of the equation itself. False means the
// equation still has its former estimates.
bool Equation::EstimateLinearFamily(workfile& page, const std::string& method, const CommandOptions& options,
                                    const std::string& specText, const std::string& sampleText) {
  if (ErrorCode() != 0) return false;
  const std::string spec = trim_white_space(specText);
  if (spec.empty()) {
    SetErrorText(kErrInvalidSpecification, "", vstring("- the equation has no specification"));
    return false;
  }
  const bool twoStage = method == "TSLS";
  std::string listPart, instruments;
  split_instruments(spec, twoStage, listPart, instruments);
  if (twoStage && instruments.empty()) {
    SetErrorText(kErrInsufficientInstruments, "", vstring("- no instrument list after @"));
    return false;
  }
  // Refused before any fitting, so that the option is not silently ignored.
  if (!twoStage && options.Has("indicator")) {
    SetErrorText(kErrNotImplemented, "", vstring("- indicator saturation"));
    return false;
  }
  WeightChoice weights;
  weights.Read(options);
  // Frequency weights: whole cases, so observation counts become their sum.
  series* freqSeries = nullptr;
  const std::string& freqName = weights.frequencySeries;
  if (!freqName.empty()) {
    // The page keeps ownership of this series, unlike the weight series below, which is made for
    // this fit alone.
    freqSeries = dynamic_cast<series*>(page.FindObject(vstring(freqName), 0, false));
    if (!freqSeries) {
      SetErrorText(kErrNotDefined, vstring(freqName), vstring());
      return false;
    }
    if (IsExpressionSpec(listPart)) {
      SetErrorText(kErrNotImplemented, "", vstring("- frequency weights with an expression specification"));
      return false;
    }
  }
  LsCovSettings cov;
  cov.Read(options);
  // Covariance choices are checked and a user kernel is loaded before the fit, so a bad option
  // costs no computation and leaves RESID and C untouched.
  if (!cov.Check() || !cov.LoadUserKernel(page)) return false;
  // Owned here because the request and the handler get only a raw pointer; it has to live until
  // the fit is done.
  std::unique_ptr<series> weightSeries;
  if (!weights.series.empty() && !(weightSeries = MakeWeightSeries(page, weights))) return false;
  // An empty text means the page's current sample. The resolved text is stored with the estimates,
  // so a later MakeHandler does not depend on what the current sample has become.
  const std::string sample = sampleText.empty() ? page.CurrentSampleText().str() : sampleText;

  // The estimates go to a fresh record; the equation takes them only when everything worked.
  EqEstimates fresh;
  // RESID is written only after a successful fit: keep its values to put back should a later
  // step fail.
  series* resid = page.ResidSeries();
  std::vector<double> residBefore;
  if (resid && resid->Values()) residBefore.assign(resid->Values(), resid->Values() + resid->Length());
  // Copies back only if the length is unchanged; otherwise the saved values would not line up with
  // the series.
  auto restore_resid = [&] {
    if (resid && resid->MutableValues() && residBefore.size() == static_cast<size_t>(resid->Length()))
      std::copy(residBefore.begin(), residBefore.end(), resid->MutableValues());
  };
  std::vector<double> coefVector;  // an expression's whole coefficient vector after the fit
  std::string methodDetail;
  EqSpecTexts texts;
  if (IsExpressionSpec(spec)) {
    // Nonlinear least squares, started from the coefficient vector as it stands.
    NlsRequest request;
    request.specification = vstring(listPart);
    request.instruments = vstring(instruments);
    request.instrumentConstant = !twoStage || !options.Has("nocinst");
    request.sampleText = vstring(sample);
    request.weights = weightSeries.get();
    request.residSeries = resid;
    request.options = options;
    // Starting values come from C, so the same command can start elsewhere after C has changed. If
    // C is missing or of another type, zeros are used; another type is refused later, in
    // UpdateCoefVector.
    if (auto* c = dynamic_cast<coefficient*>(page.FindObject(vstring("C"), 0, false)))
      request.coefValues.assign(c->begin(), c->end());
    else
      request.coefValues.assign(kDefaultCoefLength, 0.0);
    NlsResult result;
    if (!EstimateNLS(page, request, fresh, &result)) {
      restore_resid();
      return false;
    }
    // A filled vector tells UpdateCoefVector to write all of C and not only the estimated
    // coefficients.
    coefVector = result.coefVector;
    methodDetail = result.description;
    // The texts are built from the part before '@'; the specification is then set to the full text
    // so that the instruments are not lost from it.
    texts = ExprSpecTexts(listPart, fresh.labels);
    texts.specification = spec;
  } else {
    const std::unique_ptr<EqHandler> made = MakeListHandler(page, fresh, method, spec, options, sample);
    if (!made) return false;
    EqHandler& handler = *made;
    // The order matters: weights and covariance settings are handed over before the sample is set
    // up, and estimation comes last. The chain stops at the first failure; Estimate reports
    // success as 0.
    if (!handler.SetWeightSeries(weightSeries.get()) || !handler.SetFrequencyWeightSeries(freqSeries) ||
        !handler.SetCovarianceSettings(cov) || !handler.SetupSampleAndWeights(vstring(sample)) ||
        handler.Estimate(nullptr) != 0)
      return false;
    if (freqSeries) {
      // "Included cases" and the total of the weights below the sample line.
      if (fresh.notes.size() >= 2) {
        std::string& cases = fresh.notes[1];
        const std::string from = "Included observations: ";
        // "Included observations: 100" becomes "Included cases: 100". A second line that starts
        // otherwise is left alone.
        if (cases.rfind(from, 0) == 0) cases = "Included cases: " + cases.substr(from.size());
        fresh.notes.insert(fresh.notes.begin() + 2,
                           "Total observations: " + number_to_text(handler.EffectiveObservations(), "g.12").str());
      }
      // Goes after the total inserted above; min keeps the position inside a shorter note list.
      fresh.notes.insert(fresh.notes.begin() + std::min<size_t>(fresh.notes.size(), 3),
                         "Frequency weight series: " + upper_ascii(freqName));
    }
    // Read from the handler's regressor list and PDL terms, so this has to happen before the
    // handler goes out of scope.
    texts = ListSpecTexts(spec, *handler.RegressorList(), handler.PdlTerms(), "C");
    ExpandRepresentation(page, texts);
  }
  if (twoStage) fresh.notes.push_back("Instrument specification: " + upper_ascii(instruments));
  if (weightSeries) {
    // Position 2 puts these lines ahead of the frequency lines added earlier, since this insertion
    // comes later.
    const auto at = fresh.notes.begin() + std::min<size_t>(fresh.notes.size(), 2);
    const std::string type = std::string("Weight type: ") + weights.TypeName() +
                             (weights.scaleToAverage ? " (average scaling)" : " (no scaling)");
    fresh.notes.insert(at, {"Weighting series: " + weights.series, type});
  }
  fresh.estimationTime = static_cast<int64_t>(std::time(nullptr));
  // Done before the equation changes: if C cannot be written, RESID is put back and the former
  // estimates remain.
  if (!UpdateCoefVector(page, fresh, coefVector)) {
    restore_resid();
    return false;
  }
  // Derivative choices mean nothing to a linear list specification.
  std::vector<std::string> kept;
  // Only the name before '=' is compared, and a word without '=' is compared whole. The remaining
  // words become the saved options that Reestimate parses and EstimationCommand prints.
  for (const std::string& o : options.Words())
    if (IsExpressionSpec(spec) || !equal_ignoring_case(trim_white_space(o.substr(0, o.find('='))), "deriv")) kept.push_back(o);
  // Moves the record away, so anything read from fresh has to come earlier. The method detail and
  // texts follow because Restore leaves them as they were.
  Restore(method, kept, spec, sample, true, std::move(fresh));
  methodDetail_ = methodDetail;
  specTexts_ = std::move(texts);
  MarkModified();
  return true;
}

// Only parses the regressors and, for two stages, the instruments. Weights, covariance settings
// and the sample setup are left to the caller, as EstimateLinearFamily shows. Null means a pending
// error or a failed parse.
std::unique_ptr<EqHandler> Equation::MakeListHandler(workfile& page, EqEstimatesSink& sink, const std::string& method,
                                                     const std::string& spec, const CommandOptions& options,
                                                     const std::string& sampleText) {
  if (ErrorCode() != 0) return nullptr;
  const bool twoStage = method == "TSLS";
  std::string listPart, instruments;
  split_instruments(spec, twoStage, listPart, instruments);
  auto handler = std::make_unique<EqHandler>(page, sink, twoStage ? kMethodFamilyTSLS : kMethodFamilyLS);
  if (!handler->ParseListSpec(vstring(listPart), vstring(sampleText)) ||
      (twoStage &&
       !handler->ParseInstrumentSpec(vstring(instruments), !options.Has("nocinst"), vstring(sampleText))))
    return nullptr;
  return handler;
}

// Rebuilds the handler of the stored estimates. Its results go to the caller's sink, so the
// equation's own record is not overwritten. The specification has to be a list, which
// EstimatedListPage makes sure of.
std::unique_ptr<EqHandler> Equation::MakeHandler(workfile& page, EqEstimatesSink& sink) const {
  CommandOptions options;
  if (!EstimationOptions(options)) return nullptr;
  return MakeListHandler(page, sink, method_, spec_, options, sampleText_);
}

// Writes the estimates to the page's C, creating or lengthening it when needed. A nonempty whole
// replaces the estimated coefficients as the source and sets the count k; elements outside those
// written keep their values.
bool Equation::UpdateCoefVector(workfile& page, const EqEstimates& results, const std::vector<double>& whole) {
  const int k = whole.empty() ? results.CoefCount() : static_cast<int>(whole.size());
  nobject* existing = page.FindObject(vstring("C"), 0, false);
  coefficient* c = dynamic_cast<coefficient*>(existing);
  // An object of another type under the name C is refused, not replaced.
  if (existing && !c) {
    SetErrorText(kErrMayNotModify, vstring("C is not a coefficient vector and"), vstring());
    return false;
  }
  if (!c) {
    auto fresh = std::make_unique<coefficient>(std::max(k, kDefaultCoefLength));
    fresh->SetName("C", false);
    // The plain pointer is taken first because the next step moves ownership to the page, while
    // the values are still to be filled in.
    c = fresh.get();
    if (!page.AddObject(std::move(fresh))) return false;
  } else if (c->Length() < k && !c->Resize(1, k, 0.0, true)) {
    return false;
  }
  for (int j = 0; j < k; ++j) (*c)[j] = whole.empty() ? results.coefs[static_cast<size_t>(j)] : whole[static_cast<size_t>(j)];
  // The lag coefficients of PDL terms follow the estimated ones.
  int at = k;
  for (const PdlLagTable& term : results.pdl)
    for (const PdlLagCoef& lag : term.rows) {
      // Skipped without using up an element, which keeps the positions equal to the numbers in
      // EstimationText.
      if (lag.lag < 0) continue;
      // Grows one element at a time. With k = 4 the first lag goes to index 4, that is C(5), and
      // needs a length of 5.
      if (c->Length() <= at && !c->Resize(1, at + 1, 0.0, true)) return false;
      (*c)[at++] = lag.coef;
    }
  c->MarkModified();
  return ErrorCode() == 0;
}

// The first row with the code wins; unlisted codes go to the base class.
const OptionTable& Equation::MethodOptions(int code) const {
  for (const MethodTable& m : kMethodTables)
    if (m.code == code) return *m.table;
  return nobject::MethodOptions(code);
}

// LS and TSLS are not views even though HandleCommand returns an output table for them: they
// replace the estimates.
bool Equation::IsViewMethod(int code) const {
  return code != kEqProcLS && code != kEqProcTSLS && nobject::IsViewMethod(code);
}

// The caller owns the returned object. Null does not by itself mean failure, since procedures such
// as making residual series return nothing on success; the error state tells the two apart.
object* Equation::HandleCommand(int& code, const CommandOptions& options, const vstring& text) {
  if (ErrorCode() != 0) return nullptr;
  switch (code) {
    case kEqProcLS:
    case kEqProcTSLS: {
      workfile* page = Page();
      if (!page) {
        SetError(kErrNoWorkfile);
        return nullptr;
      }
      const bool estimated = code == kEqProcLS ? EstimateLS(*page, options, text.str(), std::string())
                                               : EstimateTSLS(*page, options, text.str(), std::string());
      if (!estimated) return nullptr;
      return MakeOutputTable().release();
    }
    case kEqProcOtherMethod:
      SetError(kErrNotImplemented);
      return nullptr;
    case kEqProcForecast:
    case kEqProcFit:
      return Forecast(code == kEqProcForecast, options, text);
    case kEqViewResults:
    case kEqViewCovariance:
    case kEqViewRepresentations:
      return MakeView(code, 0, nullptr);
    case kEqViewConfidenceIntervals: {
      std::vector<double> levels;
      const std::string given = trim_white_space(text.str());
      if (!ParseConfidenceLevels(given.empty() ? ".90 .95 .99" : given, levels)) return nullptr;
      return MakeConfidenceIntervalTable(*this, levels).release();
    }
    case kEqViewVarianceInflation: {
      // Zero-based position of the intercept, or -1 when no label is C, in which case there are no
      // centered factors.
      int intercept = -1;
      for (size_t j = 0; j < results_.labels.size(); ++j)
        if (results_.labels[j] == "C") intercept = static_cast<int>(j);
      return MakeVarianceInflationTable(*this, intercept).release();
    }
    case kEqViewVarianceDecomposition:
      return MakeVarianceDecompositionTable(*this).release();
    case kEqViewScaledCoefficients:
      return MakeScaledCoefficientTable(*this).release();
    case kEqViewResiduals: {
      // The first letter of the first option picks the form: t the table, n the residuals alone,
      // s the standardized residuals, anything else the actual, fitted and residual graph.
      const std::string first = upper_ascii(options.Positional("form"));
      // Only the first letter counts, so "t" and "table" both give the table. Without an option
      // the letter is G, which matches none of the tests and so gives the actual and fitted graph.
      const char letter = first.empty() ? 'G' : first[0];
      if (letter == 'T') {
        ResidualData data;
        if (!FittedValues(data)) return nullptr;
        return MakeResidualTable(data).release();
      }
      const int kind = letter == 'S' ? kResidGraphStandardized : letter == 'N' ? kResidGraphResiduals
                                                                             : kResidGraphActualFitted;
      return MakeEquationResidGraph(*this, kind).release();
    }
    case kEqViewWald:
      return WaldTest(text, options, nullptr);
    case kEqProcMakeResids:
      MakeResiduals(options, text);
      return nullptr;
    case kEqViewInfluence:
    case kEqViewInfluenceBetas:
      return InfluenceView(options, text, code == kEqViewInfluenceBetas);
    case kEqViewGradients:
    case kEqViewDerivatives:
      return DerivativeView(code == kEqViewGradients, options, nullptr);
    case kEqProcMakeGradients:
    case kEqProcMakeDerivatives:
      MakeDerivativeSeriesProc(code == kEqProcMakeGradients, options, text);
      return nullptr;
    // Codes with no case here, such as the residual correlograms, are passed to the base class.
    default:
      return nobject::HandleCommand(code, options, text);
  }
}

// Builds the views that need no options. The caller owns the result; a code that is not one of
// these gives null without raising an error here.
nobject* Equation::MakeView(int code, int flags, vstring* commandOut) {
  (void)flags;
  if (ErrorCode() != 0) return nullptr;
  std::unique_ptr<nobject> table;
  std::string suffix;
  // The code -2 is the one the DEFAULT keyword maps to, so the default view is the results table.
  if (code == kEqViewResults || code == -2 || code == 0) {
    table = MakeOutputTable();
    suffix = ".results";
  } else if (code == kEqViewCovariance) {
    table = MakeCovarianceTable();
    suffix = ".coefcov";
  } else if (code == kEqViewRepresentations) {
    table = MakeRepresentationsTable(*this);
    suffix = ".represent";
  }
  if (!table) return nullptr;
  // Written only when the view was made and the equation has a name, as in "EQ1.results";
  // otherwise the caller's text stays as it was.
  if (commandOut && !GetName().isNull()) *commandOut = GetName() + vstring(suffix);
  return table.release();
}
