#pragma once
// The estimates record of an equation: coefficient values and labels, their covariance, the
// summary statistics, the note lines (sample lines first, then the estimation notes), the
// cluster counts of a cluster-robust covariance and the time of the estimation.
#include <cstdint>
#include <string>
#include <vector>

#include "estimation/engine/eq_estimates_sink.h"
#include "estimation/equation/summary_stat_list.h"

inline constexpr int kMaxEstimateNotes = 30;

class EqEstimates : public EqEstimatesSink {
public:
  void Clear() override;
  void SetCoefficients(const DblVector& values, const vstring& labels) override;
  void SetCovariance(const SymmMatrix& cov) override;
  // Root MSE is kept for the data member but not printed in the statistics block.
  void SetSummaryStat(int id, double value) override { summary.Set(value, id, kStatSameLabel, id == 404 ? 2 : 0); }
  // Notes beyond the thirtieth are dropped.
  void AddNote(const vstring& text) override;
  void SetClusterCounts(const std::vector<int>& counts) override { clusterCounts = counts; }
  void SetUnweightedStat(int id, double value) override { unweighted.Set(value, id); }
  void SetPdlLags(const std::vector<PdlLagTable>& tables) override { pdl = tables; }

  int CoefCount() const { return static_cast<int>(coefs.size()); }
  double Cov(int i, int j) const { return covariance[static_cast<size_t>(i) * coefs.size() + static_cast<size_t>(j)]; }
  // Square root of the covariance diagonal; NA when that is NA or negative.
  double StdError(int i) const;
  // Degrees of freedom of the coefficient t-tests: the smallest cluster count less one when
  // clustered, else observations less coefficients.
  double TestDf() const;

  std::vector<double> coefs;
  std::vector<std::string> labels;   // one per coefficient
  std::vector<double> covariance;    // k x k, row-major
  SummaryStatList summary;
  SummaryStatList unweighted;        // weighted estimates: the unweighted companions (else empty)
  std::vector<std::string> notes;
  std::vector<int> clusterCounts;
  std::vector<PdlLagTable> pdl;      // the lag distributions of the PDL terms, in order
  int64_t estimationTime = 0;        // seconds since the epoch
};
