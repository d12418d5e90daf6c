#include "estimation/engine/eq_handler.h"

#include <cctype>
#include <string>
#include <vector>

#include "core/base/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "data/workfile/page.h"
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
  linear_ = LinearLsResult();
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
  // The included observations, lags applied, laid out as [y | X]; the sample adjustment has
  // made every value here exist.
  const int rows = static_cast<int>(index->size());
  const int cols = regressorList_->Count();
  const std::vector<LaggedColumn> table = regressorList_->ColumnTable();
  DblMatrix m(rows, cols);
  IntVector obs(rows);
  DblVector w;
  if (weightingList_) w.SetSize(rows);
  for (int i = 0; i < rows; ++i) {
    const int t = (*index)[i];
    obs[i] = t;
    for (int j = 0; j < cols; ++j) m(i, j) = table[static_cast<size_t>(j)].At(t);
    if (weightingList_) w[i] = weightingList_->ValueAt(weightingList_->Count() - 1, t);
  }
  LinearLsData data;
  data.columns = GroupMatrix(m);
  data.obs = &obs;
  data.weights = weightingList_ ? &w : nullptr;
  data.interceptPosition = FindUnmappedCoef();
  if (!EstimateLinearLS(data, linear_)) return false;
  StoreEstimates();
  return ErrorCode() == 0;
}

void EqHandler::StoreEstimates() {
  std::string labels;
  for (int j = 1; j < regressorList_->Count(); ++j) labels += regressorList_->ItemName(j).str() + " ";
  estimates_.Clear();
  estimates_.SetCoefficients(linear_.coefs, vstring(labels));
  estimates_.SetCovariance(linear_.cov);
  const RegStatsOutput& s = linear_.stats;
  for (int id = 0; id < kRegStatCount; ++id)
    if (!is_na(s.stats[static_cast<size_t>(id)])) estimates_.SetSummaryStat(id, s.stats[static_cast<size_t>(id)]);
  if (!is_na(s.weightedMeanDep)) estimates_.SetSummaryStat(kStatWeightedMeanDependent, s.weightedMeanDep);
  if (!is_na(s.rootMSE)) estimates_.SetSummaryStat(kStatRootMSE, s.rootMSE);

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
