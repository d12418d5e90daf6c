/*
 * Estimates a linear equation by ordinary or two-stage least squares and hands the results to an
 * EqEstimatesSink. The lists, weights and covariance settings come first, because
 * SetupSampleAndWeights narrows the sample to fit the lists set so far; Estimate then fits,
 * restates a two-stage fit on the original regressors, replaces the covariance and stores the
 * results. The regressor list is shared throughout: member 0 is the dependent variable,
 * coefficient j belongs to member j + 1, and PDL regressors close the list. Steps return early on
 * a pending error, so the first failure stops the chain.
 */
#include "estimation/engine/eq_handler.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "data/workfile/page.h"
#include "core/distributions/sampling_distributions.h"
#include "libs/common/text/text_helpers.h"
#include "data/workfile/series/var_list.h"
#include "estimation/engine/cluster_keys.h"
#include "estimation/engine/robust_wald.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/engine/threaded_resid.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

constexpr double kInstrumentDropTolerance = 1e-9;

// The words of a list text; a parenthesised part ("X(-1 TO -4)") stays with its word.
std::vector<std::string> spec_words(const std::string& text) {
  // "Y C X(-1 TO -4)" gives three words. A stray closing bracket does not lower the depth below 0,
  // while an unclosed opening one draws the rest of the text into one word.
  std::vector<std::string> words;
  std::string word;
  int depth = 0;
  for (char ch : text) {
    if (ch == '(') ++depth;
    if (ch == ')' && depth > 0) --depth;
    if (depth == 0 && std::isspace(static_cast<unsigned char>(ch))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool is_constant_word(const std::string& w) { return w.size() == 1 && (w[0] == 'C' || w[0] == 'c'); }

// The bracket is required, so a series simply called AR passes as an ordinary word.
bool is_arma_word(const std::string& w) {
  const std::string name = upper_ascii(w.substr(0, w.find('(')));
  return w.find('(') != std::string::npos && (name == "AR" || name == "MA" || name == "SAR" || name == "SMA");
}

// "PDL(x, 4, 2)": true with the text between the parentheses.
bool pdl_arguments(const std::string& w, std::string* arguments) {
  // A bracket at position 3 also rules out an empty word before back() is read. For "PDL(x, 4,
  // 2)", 12 characters long, the 12 - 3 - 2 = 7 characters from position 4 are returned: "x, 4,
  // 2".
  const size_t open = w.find('(');
  if (open != 3 || w.back() != ')' || std::toupper(static_cast<unsigned char>(w[0])) != 'P' ||
      std::toupper(static_cast<unsigned char>(w[1])) != 'D' || std::toupper(static_cast<unsigned char>(w[2])) != 'L')
    return false;
  *arguments = w.substr(open + 1, w.size() - open - 2);
  return true;
}

bool has_expand(const std::string& w) {
  std::string upper = w;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("@EXPAND") != std::string::npos;
}

// Compares addresses, so it finds the object itself and not another with equal values. A null list
// or object counts as not held.
bool list_holds(const var_list* list, const nobject* obj) {
  for (int i = 0; list && obj && i < list->Count(); ++i)
    if (list->Member(i) == obj) return true;
  return false;
}

}  // namespace

EqHandler::EqHandler(workfile& page, EqEstimatesSink& estimates, int methodFamily)
    : page_(page), estimates_(estimates), methodFamily_(methodFamily), residSeries_(page.ResidSeries()) {}

EqHandler::~EqHandler() { Reset(); }

void EqHandler::Reset() {
  estSample_.reset();
  // The instruments may refer to the regressors' PDL series: they go first, so that the owning
  // list frees those series.
  instrumentList_.reset();
  instruments_.reset();
  regressorList_.reset();
  weightingList_.reset();
  freqWeightList_.reset();
  robustList_.reset();
  linear_ = LinearLsResult();
  covariance_ = CovarianceResult();
}

// PDL terms are set aside while the words are read, and their regressors are added last wherever
// they stood in the text. PDL(*) instruments and the lag tables rely on this, as they find them by
// counting back from the end.
bool EqHandler::ParseListSpec(const vstring& text, const vstring& sampleText) {
  if (ErrorCode() != 0) return false;
  instrumentList_.reset();  // it may hold the old regressors' PDL series
  regressorList_ = std::make_unique<series_list>(&page_);
  // A regressor given twice stays twice: the estimation must report the collinearity.
  ListParseOptions options;
  options.allowDuplicate = true;
  pdlTerms_.clear();
  for (const std::string& w : spec_words(text.str())) {
    std::string pdlArguments;
    if (pdl_arguments(w, &pdlArguments)) {
      PdlTerm term;
      if (!ParsePdlTerm(pdlArguments, term)) return false;
      pdlTerms_.push_back(term);
      continue;
    }
    if (is_constant_word(w)) {
      if (methodFamily_ == kMethodFamilyOrdered) continue;
      regressorList_->Add(page_.ConstantSeries(), 0, vstring("C"), true, -1, false);
    } else if (!AddListWord(*regressorList_, w, sampleText)) {
      return false;
    }
    if (ErrorCode() != 0) return false;
  }
  // Tested before the PDL regressors are added, so a text of PDL terms alone is refused: it would
  // have no dependent variable.
  if (regressorList_->Count() == 0) {
    SetError(kErrIncompleteSpec);
    return false;
  }
  if (!AddPdlTermRegressors(pdlTerms_, *regressorList_)) return false;
  // The dependent variable has no coefficient: Y C X and a PDL term with 3 coefficients give 6
  // members and 5 coefficients.
  coefCount_ = regressorList_->Count() - 1;
  return true;
}

// Shared by regressors and instruments, and duplicates are kept for both. An @EXPAND word builds
// its own sample from the text, so it can be expanded before estSample_ exists.
bool EqHandler::AddListWord(series_list& list, const std::string& word, const vstring& sampleText) {
  if (!has_expand(word)) {
    ListParseOptions options;
    options.allowDuplicate = true;
    list.AddSpec(vstring(word), options);
    return ErrorCode() == 0;
  }
  // The dummies of the categories present over the equation's sample.
  const std::unique_ptr<sample> over =
      sampleText.str().empty() ? std::make_unique<sample>(&page_) : std::make_unique<sample>(&page_, sampleText);
  return ErrorCode() == 0 && list.ExpandCategories(vstring(word), over.get());
}

bool EqHandler::AddPdlTermRegressors(const std::vector<PdlTerm>& terms, series_list& list) {
  // Numbering runs on across the terms: with 3 and then 2 coefficients, the second term starts at
  // 4.
  int number = 1;
  for (const PdlTerm& term : terms) {
    if (!AddPdlRegressors(page_, term, number, list)) return false;
    number += term.CoefCount();
  }
  return true;
}

// Differs from ParseListSpec in that the list has no dependent variable, ARMA words are refused
// and the constant enters at most once. It reads the regressors' PDL terms, so ParseListSpec has
// to come first.
bool EqHandler::ParseInstrumentSpec(const vstring& text, bool withConstant, const vstring& sampleText) {
  if (ErrorCode() != 0) return false;
  instrumentList_ = std::make_unique<series_list>(&page_);
  bool constant = false;
  std::vector<PdlTerm> instrumentPdl;
  for (const std::string& w : spec_words(text.str())) {
    if (is_arma_word(w)) {
      SetErrorText(kErrArmaNotAllowed, "", vstring("in instrument lists"));
      return false;
    }
    std::string pdlArguments;
    if (pdl_arguments(w, &pdlArguments)) {
      if (trim_white_space(pdlArguments) == "*" && !pdlTerms_.empty()) {
        // The regression's own PDL regressors, which close its regressor list.
        int made = 0;
        // With 6 members and made = 3, members 3 to 5 are added. They are the regressor list's own
        // series, not new ones, which is why this list must be dropped before that one. Without
        // PDL terms in the regression, PDL(*) goes on to the ordinary parsing.
        for (const PdlTerm& term : pdlTerms_) made += term.CoefCount();
        for (int i = regressorList_->Count() - made; i < regressorList_->Count(); ++i)
          instrumentList_->Add(regressorList_->Member(i), 0, regressorList_->ItemName(i), true, -1, false);
        continue;
      }
      PdlTerm term;
      if (!ParsePdlTerm(pdlArguments, term)) return false;
      instrumentPdl.push_back(term);
      continue;
    }
    if (is_constant_word(w)) {
      if (!constant) instrumentList_->Add(page_.ConstantSeries(), 0, vstring("C"), true, -1, false);
      constant = true;
    } else if (!AddListWord(*instrumentList_, w, sampleText)) {
      return false;
    }
    if (ErrorCode() != 0) return false;
  }
  if (!AddPdlTermRegressors(instrumentPdl, *instrumentList_)) return false;
  if (withConstant && !constant) instrumentList_->Add(page_.ConstantSeries(), 0, vstring("C"), true, -1, false);
  // Kept for RestateTwoStageFit, which gives the F-test a restricted sum only when a constant is
  // among the instruments.
  constantInstrument_ = constant || withConstant;
  return ErrorCode() == 0;
}

// The series is wrapped in a list so that AdjustSample can treat it like the regressors. Null
// removes the weights. A change takes effect on the sample at the next SetupSampleAndWeights.
bool EqHandler::SetFrequencyWeightSeries(series* weights) {
  if (ErrorCode() != 0) return false;
  freqWeightList_.reset();
  if (!weights) return true;
  freqWeightList_ = std::make_unique<series_list>(&page_);
  freqWeightList_->Add(weights, 0, vstring(), false, -1, false);
  return ErrorCode() == 0;
}

// Kept apart from the frequency weights because the two enter differently: these scale a row's
// residual by their square root, while a frequency counts the row several times.
bool EqHandler::SetWeightSeries(series* weights) {
  if (ErrorCode() != 0) return false;
  weightingList_.reset();
  if (!weights) return true;
  weightingList_ = std::make_unique<series_list>(&page_);
  weightingList_->Add(weights, 0, vstring(), false, -1, false);
  return ErrorCode() == 0;
}

bool EqHandler::TakeSampleSpec(const vstring& text) {
  if (ErrorCode() != 0) return false;
  estSample_ = text.str().empty() ? std::make_unique<sample>(&page_) : std::make_unique<sample>(&page_, text);
  return ErrorCode() == 0;
}

// The sample is rebuilt from the text on each call and then narrowed, so a new text does not
// inherit earlier exclusions.
bool EqHandler::SetupSampleAndWeights(const vstring& sampleText) {
  if (ErrorCode() != 0 || !TakeSampleSpec(sampleText)) return false;
  // Storing the estimates overwrites the residual series, by default this very one, so it cannot
  // also be an input. The dependent variable is covered too, as it is in the regressor list.
  if (list_holds(regressorList_.get(), page_.ResidSeries()) || list_holds(instrumentList_.get(), page_.ResidSeries())) {
    SetError(kErrResidNotAllowed);
    return false;
  }
  AdjustSample();
  if (ErrorCode() != 0) return false;
  observations_ = effectiveObservations_ = estSample_->Count();
  if (freqWeightList_) {
    const std::vector<int>* index = estSample_->GetIndex();
    // Frequencies 2, 1 and 3 make 3 rows but 6 effective observations. The minimum-size tests
    // compare the rows with the coefficients.
    effectiveObservations_ = 0;
    for (int t : *index) effectiveObservations_ += freqWeightList_->ValueAt(0, t);
  }
  return true;
}

// Each list narrows the sample left by the one before; absent lists are skipped. EstimateLinear
// copies values without testing for gaps and relies on this step.
void EqHandler::AdjustSample() {
  if (ErrorCode() != 0 || !estSample_) return;
  if (regressorList_) estSample_->AdjustForList(*regressorList_, 0);
  if (weightingList_ && ErrorCode() == 0) estSample_->AdjustForList(*weightingList_, 0);
  if (freqWeightList_ && ErrorCode() == 0) estSample_->AdjustForList(*freqWeightList_, 0);
  if (instrumentList_ && ErrorCode() == 0) estSample_->AdjustForList(*instrumentList_, 0);
  if (robustList_ && ErrorCode() == 0) estSample_->AdjustForList(*robustList_, 0);
}

// Cluster series are added first and the user weight last, and AdjustCovariance tells them apart
// by position. Duplicates are allowed so that a series serving as both keeps two places. Call this
// before SetupSampleAndWeights, as the list also narrows the sample.
bool EqHandler::SetCovarianceSettings(const LsCovSettings& settings) {
  if (ErrorCode() != 0) return false;
  covSettings_ = settings;
  robustList_.reset();
  if (!settings.Robust()) return true;
  if (!settings.Check()) return false;
  std::vector<std::string> names;
  if (settings.method == CovMethod::ClusterRobust) names = settings.ClusterSeries();
  if (settings.UsesUserWeights()) names.push_back(settings.UserWeightSeries());
  if (names.empty()) return true;
  robustList_ = std::make_unique<series_list>(&page_);
  ListParseOptions options;
  options.allowDuplicate = true;
  for (const std::string& name : names) {
    robustList_->AddSpec(vstring(name), options);
    if (ErrorCode() != 0) return false;
  }
  return true;
}

int EqHandler::FindUnmappedCoef() const {
  if (ErrorCode() != 0 || !regressorList_ || coefCount_ <= 0) return -1;
  // With Y C X the constant is member 1, so the result is coefficient 0. Position 0 is the
  // dependent variable and counts as no intercept.
  const int i = regressorList_->IndexOf(vstring("C"));
  return i > 0 ? i - 1 : -1;
}

// The order is fixed: build the columns, swap in the instrumented regressors for two stages,
// solve, restate, then replace the covariance. That last step reads the restated residuals and
// standard error, so it cannot move up.
bool EqHandler::EstimateLinear() {
  if (ErrorCode() != 0) return false;
  if (!regressorList_ || !estSample_ || regressorList_->Count() < 2) {
    SetError(kErrInternal);
    return false;
  }
  const std::vector<int>* index = estSample_->GetIndex();
  if (!index) {
    SetError(kErrInternal);
    return false;
  }
  // The columns [y | X] over the page, read through the sample's observation index: unlagged
  // series are used in place, lagged members are copied at the included observations (the
  // sample adjustment has made every value there exist).
  const int rows = static_cast<int>(index->size());
  const int pageRows = page_.ObsCount();
  const int cols = regressorList_->Count();
  const std::vector<LaggedColumn> table = regressorList_->ColumnTable();
  std::vector<double*> columns(static_cast<size_t>(cols));
  std::vector<std::vector<double>> copies;
  copies.reserve(static_cast<size_t>(cols));
  for (int j = 0; j < cols; ++j) {
    const LaggedColumn& c = table[static_cast<size_t>(j)];
    if (c.lag == 0 && c.base && c.length >= pageRows) {
      columns[static_cast<size_t>(j)] = const_cast<double*>(c.base);
      continue;
    }
    copies.emplace_back(static_cast<size_t>(pageRows), 0.0);
    // Positions outside the sample stay 0; the copy is page-length so that it can be addressed
    // like the series used in place.
    for (int t : *index) copies.back()[static_cast<size_t>(t)] = c.At(t);
    columns[static_cast<size_t>(j)] = copies.back().data();
  }
  IntVector obs(rows);
  for (int i = 0; i < rows; ++i) obs[i] = (*index)[static_cast<size_t>(i)];
  DblVector w;
  if (weightingList_) {
    w.SetSize(pageRows);
    for (int t : *index) w[t] = weightingList_->ValueAt(weightingList_->Count() - 1, t);
  }
  DblVector f;
  if (freqWeightList_) {
    f.SetSize(pageRows);
    for (int t : *index) {
      f[t] = freqWeightList_->ValueAt(0, t);
      // A frequency weight counts cases: a negative one has no meaning.
      if (f[t] < 0) {
        SetErrorText(kErrInvalidSpecification, "", vstring("for the frequency weights (they must not be negative)"));
        return false;
      }
    }
  }
  // A two-stage fit regresses y on the instrumented regressors.
  std::vector<std::vector<double>> fittedCopies;
  // Starts with the same pointers. For two stages the regressors are redirected to their
  // projections, while column 0 stays the original dependent variable; columns itself is still
  // needed for the residuals.
  std::vector<double*> fitted = columns;
  if (methodFamily_ == kMethodFamilyTSLS) {
    if (!InstrumentRegressors(columns, weightingList_ ? &w : nullptr, *index, fittedCopies)) return false;
    for (int j = 1; j < cols; ++j) fitted[static_cast<size_t>(j)] = fittedCopies[static_cast<size_t>(j - 1)].data();
  }
  LinearLsData data;
  data.columns = GroupMatrix(fitted.data(), pageRows, cols);
  data.rows = &obs;
  data.obs = &obs;
  data.weights = weightingList_ ? &w : nullptr;
  data.freqWeights = freqWeightList_ ? &f : nullptr;
  data.interceptPosition = FindUnmappedCoef();
  if (!EstimateLinearLS(data, linear_)) return false;
  if (methodFamily_ == kMethodFamilyTSLS) RestateTwoStageFit(columns, weightingList_ ? &w : nullptr, *index);
  // Unlike f, which is addressed by page observation, this holds one value per sample row, in the
  // order of the residuals that go into CovarianceData.
  freqValues_.clear();
  if (freqWeightList_)
    for (int t : *index) freqValues_.push_back(f[t]);
  if (!AdjustCovariance(fitted, columns, weightingList_ ? &w : nullptr, *index)) return false;
  StoreEstimates();
  return ErrorCode() == 0;
}

// Returns 0 on success and 1 on failure. A null resid keeps the current residual target. The
// sample must be set up before, since its row count is checked against the coefficients.
int EqHandler::Estimate(series* resid) {
  if (ErrorCode() != 0) return 1;
  if (resid) residSeries_ = resid;
  if (!PrepareEstimates()) return 1;
  return EstimateByFamily();
}

bool EqHandler::PrepareEstimates() {
  if (ErrorCode() != 0) return false;
  if (observations_ < coefCount_) {
    SetError(kErrTooFewObservations);
    return false;
  }
  if (coefCount_ == 0) {
    SetError(kErrNoCoefficients);
    return false;
  }
  // Clearing waits for the checks, so a specification refused here leaves the sink's earlier
  // estimates in place.
  estimates_.Clear();
  return true;
}

int EqHandler::EstimateByFamily() {
  if (ErrorCode() != 0) return 1;
  switch (methodFamily_) {
    case kMethodFamilyLS:
    case kMethodFamilyTSLS: return EstimateLinear() ? 0 : 1;
    default: SetError(kErrProcedureNotSupported); return 1;
  }
}

// Refits over another sample with the lists as already parsed, so expanded dummies stay the same
// columns. Unlike Estimate, it sets up the sample itself.
int EqHandler::EstimateOnSample(const vstring& sampleText) {
  if (ErrorCode() != 0) return 1;
  if (!SetupSampleAndWeights(sampleText)) return 1;
  if (observations_ < coefCount_) {
    SetError(kErrTooFewObservations);
    return 1;
  }
  estimates_.Clear();
  return EstimateByFamily();
}

// The first stage: each regressor is replaced by its projection on the instruments. Columns are
// page-length on both sides, but the projection works on one value per sample row, so values are
// gathered before it and scattered back after it.
bool EqHandler::InstrumentRegressors(const std::vector<double*>& columns, const DblVector* weights,
                                     const std::vector<int>& index, std::vector<std::vector<double>>& fitted) {
  if (!instrumentList_) {
    SetError(kErrInternal);
    return false;
  }
  const int b = static_cast<int>(columns.size());
  const int rows = static_cast<int>(index.size());
  const int pageRows = page_.ObsCount();
  auto at_rows = [&](auto&& value) {
    std::vector<double> v(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) v[static_cast<size_t>(i)] = value(index[static_cast<size_t>(i)]);
    return v;
  };
  std::vector<std::vector<double>> z;
  for (const LaggedColumn& c : instrumentList_->ColumnTable()) z.push_back(at_rows([&](int t) { return c.At(t); }));
  // The projection weighs each row by its weight and, like the second stage, by its frequency.
  std::vector<double> wt;
  if (weights || freqWeightList_)
    wt = at_rows([&](int t) {
      return (weights ? (*weights)[t] : 1.0) * (freqWeightList_ ? freqWeightList_->ValueAt(0, t) : 1.0);
    });
  instruments_ = std::make_unique<InstrumentBasis>(std::move(z), std::move(wt), kInstrumentDropTolerance);
  const int a = instruments_->Rank();
  // b counts the dependent variable too, so this tests for a rank below the number of regressors:
  // three regressors (b = 4) fail with rank 2 and pass with rank 3.
  if (a + 1 < b) {
    SetError(kErrInsufficientInstruments);
    return false;
  }
  fitted.assign(static_cast<size_t>(b - 1), std::vector<double>(static_cast<size_t>(pageRows), 0.0));
  for (int j = 1; j < b; ++j) {
    const std::vector<double> fit = instruments_->Fitted(at_rows([&](int t) { return columns[static_cast<size_t>(j)][t]; }));
    std::vector<double>& out = fitted[static_cast<size_t>(j - 1)];
    for (int i = 0; i < rows; ++i) out[static_cast<size_t>(index[static_cast<size_t>(i)])] = fit[static_cast<size_t>(i)];
  }
  instrumentRank_ = a;
  return true;
}

// The second-stage residuals belong to the projected regressors, not to the equation. Here they
// are recomputed from the original columns with the same coefficients, and the statistics and the
// covariance are redone from the new sum of squares.
void EqHandler::RestateTwoStageFit(const std::vector<double*>& columns, const DblVector* weights,
                                   const std::vector<int>& index) {
  const int rows = static_cast<int>(index.size());
  const int k = coefCount_;
  // Read first, because ComputeRegStats below writes into the same statistics block.
  const double secondStageSSR = linear_.stats.stats[kStatSSR];
  std::vector<double> y(static_cast<size_t>(rows)), sqrtW(static_cast<size_t>(rows)), wt(static_cast<size_t>(rows));
  std::vector<double> freq(static_cast<size_t>(rows)), e(static_cast<size_t>(rows)), raw(static_cast<size_t>(rows));
  std::vector<int> obs(index.begin(), index.end());
  double ssr = 0, n = 0;
  for (int i = 0; i < rows; ++i) {
    const int t = index[static_cast<size_t>(i)];
    double fit = 0;
    for (int j = 0; j < k; ++j) fit += columns[static_cast<size_t>(j + 1)][t] * linear_.coefs[j];
    y[static_cast<size_t>(i)] = columns[0][t];
    wt[static_cast<size_t>(i)] = weights ? (*weights)[t] : 1.0;
    sqrtW[static_cast<size_t>(i)] = std::sqrt(wt[static_cast<size_t>(i)]);
    freq[static_cast<size_t>(i)] = freqWeightList_ ? freqWeightList_->ValueAt(0, t) : 1.0;
    raw[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] - fit;
    // With weight 4, frequency 3 and raw residual 0.5, e is 1 and the row adds 3 to both ssr and
    // n. The frequency stays out of e itself.
    e[static_cast<size_t>(i)] = sqrtW[static_cast<size_t>(i)] * raw[static_cast<size_t>(i)];
    linear_.resid[i] = e[static_cast<size_t>(i)];
    ssr += freq[static_cast<size_t>(i)] * e[static_cast<size_t>(i)] * e[static_cast<size_t>(i)];
    n += freq[static_cast<size_t>(i)];
  }
  RegStatsInput in;
  in.rows = rows;
  in.resid = e.data();
  in.dependent = y.data();
  in.obs = obs.data();
  in.weights = weights ? wt.data() : nullptr;
  in.depScale = weights ? sqrtW.data() : nullptr;
  in.freqWeights = freqWeightList_ ? freq.data() : nullptr;
  in.k = k;
  in.dfCoefs = k;
  in.n = n;
  in.ssr = ssr;
  in.hasIntercept = FindUnmappedCoef() >= 0;
  // The F-test refers to the second-stage sum when the constant is an instrument.
  in.restrictedSSR = constantInstrument_ ? secondStageSSR : na_value();
  in.gaussianLogLikelihood = false;
  ComputeRegStats(in, linear_.stats);
  // Without spare degrees of freedom s2 is NA, which is then copied into the covariance and not
  // multiplied.
  const double s2 = n > k ? ssr / (n - k) : na_value();
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) linear_.cov(i, j) = is_na(s2) ? s2 : s2 * linear_.unscaledCov(i, j);
  // The raw residual is passed, not e, because the instrument basis already holds the weights; e
  // would bring them in again.
  StoreTwoStageJ(raw, ssr, n);
}

void EqHandler::StoreTwoStageJ(const std::vector<double>& resid, double ssr, double n) {
  // J = e'WZ (Z'WZ)^-1 Z'We / (SSR / (n - k)), or / (SSR / n) without the d.f. adjustment;
  // against chi-square with (instrument rank - k) degrees of freedom.
  const int k = coefCount_;
  // Both start as NA, so a fit without a valid J does not show an earlier one. A zero residual sum
  // or n <= k ends here, since the scale needs both to be positive.
  jStatistic_ = jProbability_ = na_value();
  if (!instruments_ || !(ssr > 0) || !(n > k)) return;
  // With ssr 20, n 50 and k 10 the scale is 0.5 with the adjustment and 0.4 without it.
  const double scale = ssr / (covSettings_.dfAdjust ? n - k : n);
  jStatistic_ = instruments_->ExplainedSquares(resid) / scale;
  // With as many independent instruments as coefficients there is nothing to test, and the
  // probability stays NA.
  const int overidentifying = instrumentRank_ - k;
  if (jStatistic_ > 0 && overidentifying >= 1) jProbability_ = chisq_cdf(jStatistic_, overidentifying, 1);
}

// Takes two sets of columns: fitted supplies the regressors of the covariance, columns the
// residuals. Outside two-stage fits they hold the same pointers. The new covariance replaces the
// fit's own for the ordinary method too, and standard errors, t-statistics and probabilities are
// redone from it.
bool EqHandler::AdjustCovariance(const std::vector<double*>& fitted, const std::vector<double*>& columns,
                                 const DblVector* weights, const std::vector<int>& index) {
  const int rows = static_cast<int>(index.size());
  const int k = coefCount_;
  // The ordinary residuals: the fit's own when unweighted, else recomputed (a zero weight leaves
  // no way back from the weighted residual).
  std::vector<double> resid, sampleWeights;
  unweightedStats_.clear();
  if (weights) {
    resid.resize(static_cast<size_t>(rows));
    sampleWeights.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
      const int t = index[static_cast<size_t>(i)];
      double fit = 0;
      for (int j = 0; j < k; ++j) fit += columns[static_cast<size_t>(j + 1)][t] * linear_.coefs[j];
      resid[static_cast<size_t>(i)] = columns[0][t] - fit;
      sampleWeights[static_cast<size_t>(i)] = (*weights)[t];
    }
    StoreUnweightedStats(columns[0], index, resid);
  }
  CovarianceData data;
  data.rows = rows;
  data.rowIndex = index.data();
  // Regressors stay page-length and are reached through rowIndex, while residuals, weights,
  // frequencies and clusters hold one value per sample row. Mixing the two layouts would pair
  // values of different observations.
  for (int j = 0; j < k; ++j) data.x.push_back(fitted[static_cast<size_t>(j + 1)]);
  data.resid = weights ? resid.data() : linear_.resid.data;
  data.weights = weights ? sampleWeights.data() : nullptr;
  data.freqWeights = freqValues_.empty() ? nullptr : freqValues_.data();
  data.n = linear_.stats.stats[kStatObservations];
  data.seRegression = linear_.stats.stats[kStatSERegression];
  // Cluster and user weight values at the sample rows.
  std::vector<std::vector<double>> robustValues;
  const size_t clusters = covSettings_.method == CovMethod::ClusterRobust ? covSettings_.ClusterSeries().size() : 0;
  for (int c = 0; robustList_ && c < robustList_->Count(); ++c) {
    const series* member = static_cast<size_t>(c) < clusters ? robustList_->GetMember(c) : nullptr;
    if (member) {
      robustValues.push_back(cluster_keys(*member, robustList_->Lag(c), index));
      continue;
    }
    std::vector<double> v(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) v[static_cast<size_t>(i)] = robustList_->ValueAt(c, index[static_cast<size_t>(i)]);
    robustValues.push_back(std::move(v));
  }
  for (size_t c = 0; c < robustValues.size(); ++c) {
    if (c < clusters) data.clusters.push_back(robustValues[c].data());
    else data.userWeights = robustValues[c].data();
  }
  if (!CoefficientCovariance(data, linear_.unscaledCov, covSettings_, true, covariance_)) return false;

  linear_.cov = covariance_.cov;
  // Clustered t-tests refer to the smallest cluster count less one.
  double df = data.n - k;
  // With cluster counts 40 and 12 the tests use 11 degrees of freedom. A single cluster gives 0,
  // and the probabilities and t-statistics are then NA.
  if (!covariance_.clusterCounts.empty()) {
    int smallest = covariance_.clusterCounts[0];
    for (int g : covariance_.clusterCounts) smallest = g < smallest ? g : smallest;
    df = smallest - 1;
  }
  for (int i = 0; i < k; ++i) {
    const double v = linear_.cov(i, i);
    // A variance that is NA or negative has no usable root, so the standard error becomes NA.
    linear_.stdErrors[i] = !is_na(v) && v >= 0 ? std::sqrt(v) : na_value();
    double t = na_value();
    linear_.probs[i] = df > 0 ? ttest_pvalue(linear_.coefs[i], linear_.stdErrors[i], df, &t, 0) : na_value();
    linear_.tStats[i] = t;
  }
  if (covariance_.dropsFStatistic) {
    linear_.stats.stats[kStatFStatistic] = na_value();
    linear_.stats.stats[kStatProbF] = na_value();
  }
  return ErrorCode() == 0;
}

// Works on rows alone and does not use the frequencies. With ssr 20, tss 100, n 21 and k 5,
// R-squared is 0.8 and the adjusted one 1 - 0.2 * 20 / 16 = 0.75. Quotients without a positive
// divisor become NA.
void EqHandler::StoreUnweightedStats(const double* dependent, const std::vector<int>& index,
                                     const std::vector<double>& resid) {
  const int rows = static_cast<int>(index.size());
  const double n = rows, k = coefCount_;
  double ssr = 0, sum = 0;
  for (int i = 0; i < rows; ++i) {
    ssr += resid[static_cast<size_t>(i)] * resid[static_cast<size_t>(i)];
    sum += dependent[index[static_cast<size_t>(i)]];
  }
  const double mean = rows > 0 ? sum / n : na_value();
  double tss = 0;
  for (int t : index) tss += (dependent[t] - mean) * (dependent[t] - mean);
  // In identifier order, the order of the statistics block.
  const double na = na_value();
  std::vector<int> obs(index.begin(), index.end());
  unweightedStats_ = {
      {kStatRSquared, tss > 0 ? 1 - ssr / tss : na},
      {kStatMeanDependent, mean},
      {kStatAdjRSquared, tss > 0 && n > k ? 1 - (ssr / tss) * (n - 1) / (n - k) : na},
      {kStatSDDependent, rows > 1 ? std::sqrt(tss / (n - 1)) : na},
      {kStatSERegression, n > k ? std::sqrt(ssr / (n - k)) : na},
      {kStatSSR, ssr},
      {kStatDurbinWatson, ssr > 0 ? DurbinWatson(rows, resid.data(), obs.data(), n, ssr) : na},
  };
}

void EqHandler::StoreSampleLines() {
  vstring first, second;
  estSample_->DescribeHeader(&first, &second, false);
  if (ErrorCode() != 0) return;
  estimates_.AddNote(first);
  estimates_.AddNote(second);
}

// Clear comes first, as it discards what the sink holds. The sample lines are added before the
// covariance notes, and the residual series is written last.
void EqHandler::StoreEstimates() {
  std::string labels;
  for (int j = 1; j < regressorList_->Count(); ++j) labels += regressorList_->ItemName(j).str() + " ";
  estimates_.Clear();
  estimates_.SetCoefficients(linear_.coefs, vstring(labels));
  estimates_.SetCovariance(linear_.cov);
  StoreSampleLines();
  for (const std::string& note : covariance_.notes) estimates_.AddNote(vstring(note));
  if (!covariance_.clusterCounts.empty()) estimates_.SetClusterCounts(covariance_.clusterCounts);
  const RegStatsOutput& s = linear_.stats;
  // NA values are not handed over, so to the sink an undefined statistic is absent.
  for (int id = 0; id < kRegStatCount; ++id)
    if (!is_na(s.stats[static_cast<size_t>(id)])) estimates_.SetSummaryStat(id, s.stats[static_cast<size_t>(id)]);
  if (methodFamily_ == kMethodFamilyTSLS) {
    if (!is_na(jStatistic_)) estimates_.SetSummaryStat(kStatJStatistic, jStatistic_);
    estimates_.SetSummaryStat(kStatInstrumentRank, instrumentRank_);
    if (!is_na(jProbability_)) estimates_.SetSummaryStat(kStatProbJ, jProbability_);
  }
  if (!is_na(s.weightedMeanDep)) estimates_.SetSummaryStat(kStatWeightedMeanDependent, s.weightedMeanDep);
  if (!is_na(s.rootMSE)) estimates_.SetSummaryStat(kStatRootMSE, s.rootMSE);
  if (!is_na(covariance_.bandwidth)) estimates_.SetSummaryStat(kStatHacBandwidth, covariance_.bandwidth);
  if (!pdlTerms_.empty()) {
    std::vector<PdlLagTable> tables;
    const std::vector<double> b(linear_.coefs.data, linear_.coefs.data + linear_.coefs.count);
    int first = 0;
    // The PDL coefficients close the vector: with 6 coefficients and terms of 3 and 2, first
    // becomes 6 - 5 = 1, and the second term starts at 4.
    for (const PdlTerm& term : pdlTerms_) first += term.CoefCount();
    first = coefCount_ - first;
    for (const PdlTerm& term : pdlTerms_) {
      tables.push_back({term.seriesText, PdlLagDistribution(term, b, linear_.cov, first)});
      first += term.CoefCount();
    }
    estimates_.SetPdlLags(tables);
  }
  for (const auto& [id, value] : unweightedStats_)
    if (!is_na(value)) estimates_.SetUnweightedStat(id, value);
  if (covSettings_.Robust()) {
    // The constant's position is passed on its own, or an empty list when there is none. The
    // ordinary method gets no Wald statistics.
    const int c = FindUnmappedCoef();
    const std::vector<double> b(linear_.coefs.data, linear_.coefs.data + linear_.coefs.count);
    const RobustWaldResult wald = RobustWaldF(b, linear_.cov, c >= 0 ? std::vector<int>{c} : std::vector<int>{},
                                              s.stats[kStatObservations], coefCount_);
    if (wald.valid) {
      estimates_.SetSummaryStat(kStatWaldF, wald.f);
      estimates_.SetSummaryStat(kStatProbWaldF, wald.prob);
    }
  }

  // The residual series holds the ordinary residuals at the sample's observations, NA elsewhere.
  if (!residSeries_) return;
  residSeries_->Fill(na_value());
  double* target = residSeries_->MutableValues();
  // The values are written through a plain pointer, so the length is checked first.
  if (!target || residSeries_->Length() < estSample_->Obs()) {
    SetError(kErrInternal);
    return;
  }
  // The cells point into linear_.coefs, which must not be resized before Run ends. The list holds
  // the original regressors, so after a two-stage fit these are again the equation's residuals and
  // not those of the second stage.
  std::vector<const double*> cells(static_cast<size_t>(coefCount_));
  for (int j = 0; j < coefCount_; ++j) cells[static_cast<size_t>(j)] = linear_.coefs.data + j;
  ThreadedMakeSResid(*regressorList_, cells.data(), *estSample_, nullptr, nullptr, 0, target, true).Run();
}
