#pragma once
// The estimation handler of one equation: its specification, sample and weights, and the
// estimator that runs on them. This holds the linear least-squares road of list specifications
// (dependent variable, then regressors, "C" the intercept).
#include <memory>
#include <utility>
#include <vector>

#include "core/matrix/dbl_matrix.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "estimation/engine/coef_covariance.h"
#include "estimation/engine/cov_options.h"
#include "estimation/engine/eq_estimates_sink.h"
#include "estimation/engine/instrument_basis.h"
#include "estimation/engine/linear_least_squares.h"
#include "estimation/engine/pdl_terms.h"

class workfile;

inline constexpr int kMethodFamilyLS = 1;
inline constexpr int kMethodFamilyTSLS = 2;
inline constexpr int kMethodFamilyOrdered = 13;

class EqHandler {
public:
  EqHandler(workfile& page, EqEstimatesSink& estimates, int methodFamily = kMethodFamilyLS);
  ~EqHandler();
  EqHandler(const EqHandler&) = delete;
  EqHandler& operator=(const EqHandler&) = delete;

  // The regressor list of a list specification; "C" is skipped for ordered models. PDL terms
  // ("PDL(X, 4, 2)") add their constructed regressors PDL01, PDL02, ... after the others;
  // @EXPAND terms add the dummies of the categories present over the sample text.
  bool ParseListSpec(const vstring& text, const vstring& sampleText = vstring());
  // The instrument list of a two-stage fit; the constant joins it unless withConstant is false.
  // ARMA terms are error 474 ("in instrument lists"); PDL(*) stands for the regression's own PDL
  // regressors (parse the regressors first), other PDL terms and @EXPAND terms as in
  // ParseListSpec.
  bool ParseInstrumentSpec(const vstring& text, bool withConstant, const vstring& sampleText = vstring());
  // Frequency weights (observations where the series is NA leave the sample).
  bool SetFrequencyWeightSeries(series* weights);
  // Weighted least squares with this series as the weights (observations where it is NA leave
  // the sample).
  bool SetWeightSeries(series* weights);
  // The estimation sample from a sample text; an empty text is the whole page.
  bool TakeSampleSpec(const vstring& text);
  // Estimation sample, RESID check, sample adjustment and observation counts.
  bool SetupSampleAndWeights(const vstring& sampleText);
  // Trims the estimation sample to the observations every list of the equation can use.
  void AdjustSample();
  // Position of the intercept among the coefficients, -1 without one.
  int FindUnmappedCoef() const;
  // The coefficient-covariance choice; its cluster and user weight series join the sample
  // adjustment (observations where they are NA leave the sample).
  bool SetCovarianceSettings(const LsCovSettings& settings);
  // Linear least squares by the moment matrix (two-stage least squares on the instruments for
  // the TSLS family); results go to the estimates and the residual series.
  bool EstimateLinear();
  // One estimation: fresh estimates, then the estimator of the family; 0 on success, 1 with the
  // error pending. resid receives the residuals (null: the page's RESID).
  int Estimate(series* resid);
  // Error 29 with fewer observations than coefficients, error 24 without coefficients.
  bool PrepareEstimates();
  // The estimator of the method family (error 461 for a family this build does not estimate).
  int EstimateByFamily();
  // The prepared specification estimated again over another sample text.
  int EstimateOnSample(const vstring& sampleText);
  void Reset();

  void SetResidSeries(series* target) { residSeries_ = target; }
  int MethodFamily() const { return methodFamily_; }
  int CoefCount() const { return coefCount_; }
  double Observations() const { return observations_; }
  double EffectiveObservations() const { return effectiveObservations_; }
  const sample* EstimationSample() const { return estSample_.get(); }
  const series_list* RegressorList() const { return regressorList_.get(); }
  const series_list* InstrumentList() const { return instrumentList_.get(); }
  const std::vector<PdlTerm>& PdlTerms() const { return pdlTerms_; }
  // Instruments left after dropping the linearly dependent ones (two-stage fits).
  int InstrumentRank() const { return instrumentRank_; }
  bool HasFrequencyWeights() const { return freqWeightList_ != nullptr; }
  const LinearLsResult& LinearResult() const { return linear_; }
  const CovarianceResult& Covariance() const { return covariance_; }

private:
  // One word of a list: its members, or the dummies of an @EXPAND term.
  bool AddListWord(series_list& list, const std::string& word, const vstring& sampleText);
  bool AddPdlTermRegressors(const std::vector<PdlTerm>& terms, series_list& list);
  void StoreEstimates();
  // The covariance of the settings from the fit's columns [y | X] (page rows read through the
  // sample index), then the
  // standard errors, t-tests and the robust Wald statistic that follow from it.
  // fitted: the columns whose products form the covariance (the instrumented regressors of a
  // two-stage fit); columns: the data [y | X] that give the residuals.
  bool AdjustCovariance(const std::vector<double*>& fitted, const std::vector<double*>& columns,
                        const DblVector* weights, const std::vector<int>& index);
  // Two-stage fits: the fitted values of the regressor columns on the instruments (column 0, y,
  // stays); false with error 76 when there are fewer instruments than regressors.
  bool InstrumentRegressors(const std::vector<double*>& columns, const DblVector* weights,
                            const std::vector<int>& index, std::vector<std::vector<double>>& fitted);
  // Two-stage fits: residuals and statistics from the structural residuals y - X b.
  void RestateTwoStageFit(const std::vector<double*>& columns, const DblVector* weights, const std::vector<int>& index);
  // Two-stage fits: the J-statistic and its probability from the structural residuals.
  void StoreTwoStageJ(const std::vector<double>& resid, double ssr, double n);
  void StoreSampleLines();
  // Weighted fits: R-squared, S.E., SSR, Durbin-Watson and the moments of y without weights.
  void StoreUnweightedStats(const double* dependent, const std::vector<int>& index, const std::vector<double>& resid);

  workfile& page_;
  EqEstimatesSink& estimates_;
  int methodFamily_;
  int coefCount_ = 0;
  std::unique_ptr<sample> estSample_;
  std::unique_ptr<series_list> regressorList_;  // member 0 the dependent variable
  std::unique_ptr<series_list> weightingList_;  // the weight series last
  std::unique_ptr<series_list> freqWeightList_;
  std::unique_ptr<series_list> instrumentList_;
  bool constantInstrument_ = false;
  int instrumentRank_ = 0;
  std::unique_ptr<InstrumentBasis> instruments_;  // the kept instruments, factored
  double jStatistic_ = 0;
  double jProbability_ = 0;
  std::vector<PdlTerm> pdlTerms_;
  std::vector<double> freqValues_;  // the frequency weights at the sample rows
  std::unique_ptr<series_list> robustList_;     // cluster series, then the user weight series
  LsCovSettings covSettings_;
  CovarianceResult covariance_;
  std::vector<std::pair<int, double>> unweightedStats_;  // weighted fits only
  series* residSeries_ = nullptr;
  double observations_ = 0;
  double effectiveObservations_ = 0;
  LinearLsResult linear_;
};
