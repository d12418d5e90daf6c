#include "estimation/engine/eq_handler.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "data/workfile/page.h"
#include "core/distributions/sampling_distributions.h"
#include "estimation/engine/robust_wald.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/engine/threaded_resid.h"

namespace {

constexpr int kErrResidNotAllowed = 406;

// The words of a list text; a parenthesised part ("X(-1 TO -4)") stays with its word.
std::vector<std::string> spec_words(const std::string& text) {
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
  regressorList_.reset();
  weightingList_.reset();
  robustList_.reset();
  linear_ = LinearLsResult();
  covariance_ = CovarianceResult();
}

bool EqHandler::ParseListSpec(const vstring& text) {
  if (ErrorCode() != 0) return false;
  regressorList_ = std::make_unique<series_list>(&page_);
  // A regressor given twice stays twice: the estimation must report the collinearity.
  ListParseOptions options;
  options.allowDuplicate = true;
  for (const std::string& w : spec_words(text.str())) {
    if (is_constant_word(w)) {
      if (methodFamily_ == kMethodFamilyOrdered) continue;
      regressorList_->Add(page_.ConstantSeries(), 0, vstring("C"), true, -1, false);
    } else {
      regressorList_->AddSpec(vstring(w), options);
    }
    if (ErrorCode() != 0) return false;
  }
  coefCount_ = regressorList_->Count() - 1;
  return true;
}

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

bool EqHandler::SetupSampleAndWeights(const vstring& sampleText) {
  if (ErrorCode() != 0 || !TakeSampleSpec(sampleText)) return false;
  if (list_holds(regressorList_.get(), page_.ResidSeries())) {
    SetError(kErrResidNotAllowed);
    return false;
  }
  AdjustSample();
  if (ErrorCode() != 0) return false;
  observations_ = effectiveObservations_ = estSample_->Count();
  return true;
}

void EqHandler::AdjustSample() {
  if (ErrorCode() != 0 || !estSample_) return;
  if (regressorList_) estSample_->AdjustForList(*regressorList_, 0);
  if (weightingList_ && ErrorCode() == 0) estSample_->AdjustForList(*weightingList_, 0);
  if (robustList_ && ErrorCode() == 0) estSample_->AdjustForList(*robustList_, 0);
}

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
  const int i = regressorList_->IndexOf(vstring("C"));
  return i > 0 ? i - 1 : -1;
}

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
  LinearLsData data;
  data.columns = GroupMatrix(columns.data(), pageRows, cols);
  data.rows = &obs;
  data.obs = &obs;
  data.weights = weightingList_ ? &w : nullptr;
  data.interceptPosition = FindUnmappedCoef();
  if (!EstimateLinearLS(data, linear_)) return false;
  if (!AdjustCovariance(columns, weightingList_ ? &w : nullptr, *index)) return false;
  StoreEstimates();
  return ErrorCode() == 0;
}

bool EqHandler::AdjustCovariance(const std::vector<double*>& columns, const DblVector* weights,
                                 const std::vector<int>& index) {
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
  for (int j = 0; j < k; ++j) data.x.push_back(columns[static_cast<size_t>(j + 1)]);
  data.resid = weights ? resid.data() : linear_.resid.data;
  data.weights = weights ? sampleWeights.data() : nullptr;
  data.n = linear_.stats.stats[kStatObservations];
  data.seRegression = linear_.stats.stats[kStatSERegression];
  // Cluster and user weight values at the sample rows.
  std::vector<std::vector<double>> robustValues;
  for (int c = 0; robustList_ && c < robustList_->Count(); ++c) {
    std::vector<double> v(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) v[static_cast<size_t>(i)] = robustList_->ValueAt(c, index[static_cast<size_t>(i)]);
    robustValues.push_back(std::move(v));
  }
  const size_t clusters = covSettings_.method == CovMethod::ClusterRobust ? covSettings_.ClusterSeries().size() : 0;
  for (size_t c = 0; c < robustValues.size(); ++c) {
    if (c < clusters) data.clusters.push_back(robustValues[c].data());
    else data.userWeights = robustValues[c].data();
  }
  if (!CoefficientCovariance(data, linear_.unscaledCov, covSettings_, true, covariance_)) return false;

  linear_.cov = covariance_.cov;
  // Clustered t-tests refer to the smallest cluster count less one.
  double df = data.n - k;
  if (!covariance_.clusterCounts.empty()) {
    int smallest = covariance_.clusterCounts[0];
    for (int g : covariance_.clusterCounts) smallest = g < smallest ? g : smallest;
    df = smallest - 1;
  }
  for (int i = 0; i < k; ++i) {
    const double v = linear_.cov(i, i);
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
  for (int id = 0; id < kRegStatCount; ++id)
    if (!is_na(s.stats[static_cast<size_t>(id)])) estimates_.SetSummaryStat(id, s.stats[static_cast<size_t>(id)]);
  if (!is_na(s.weightedMeanDep)) estimates_.SetSummaryStat(kStatWeightedMeanDependent, s.weightedMeanDep);
  if (!is_na(s.rootMSE)) estimates_.SetSummaryStat(kStatRootMSE, s.rootMSE);
  if (!is_na(covariance_.bandwidth)) estimates_.SetSummaryStat(kStatHacBandwidth, covariance_.bandwidth);
  for (const auto& [id, value] : unweightedStats_)
    if (!is_na(value)) estimates_.SetUnweightedStat(id, value);
  if (covSettings_.Robust()) {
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
  if (!target || residSeries_->Length() < estSample_->Obs()) {
    SetError(kErrInternal);
    return;
  }
  std::vector<const double*> cells(static_cast<size_t>(coefCount_));
  for (int j = 0; j < coefCount_; ++j) cells[static_cast<size_t>(j)] = linear_.coefs.data + j;
  ThreadedMakeSResid(*regressorList_, cells.data(), *estSample_, nullptr, nullptr, 0, target, true).Run();
}
