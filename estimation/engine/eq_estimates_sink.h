#pragma once
// What an estimation hands to the equation it estimates: coefficients, their covariance, the
// summary statistics by identifier and the notes. The equation object implements it.
#include <vector>

#include "estimation/engine/pdl_terms.h"

#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/vstring.h"

class EqEstimatesSink {
public:
  virtual ~EqEstimatesSink() = default;
  // Replaces the estimates by fresh, empty ones.
  virtual void Clear() = 0;
  virtual void SetCoefficients(const DblVector& values, const vstring& labels) = 0;
  virtual void SetCovariance(const SymmMatrix& cov) = 0;
  virtual void SetSummaryStat(int id, double value) = 0;
  virtual void AddNote(const vstring& text) = 0;
  // Cluster-robust estimates: the number of clusters of each clustering dimension.
  virtual void SetClusterCounts(const std::vector<int>& /*counts*/) {}
  // Weighted estimates: a statistic of the unweighted fit (residuals y - x'b without weights).
  virtual void SetUnweightedStat(int /*id*/, double /*value*/) {}
  // Specifications with PDL terms: each term's lag coefficients, their sum and standard errors.
  virtual void SetPdlLags(const std::vector<PdlLagTable>& /*tables*/) {}
};
