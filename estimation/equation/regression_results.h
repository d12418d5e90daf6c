#pragma once
// The numeric outcome of a least-squares regression as a small record that larger results
// objects (distributed-lag estimators) keep, copy and store: sample size, an optional
// degrees-of-freedom override, the moments of the dependent variable, the residual sum of
// squares, the observation index, the coefficients and their packed covariance.
#include <memory>
#include <string>

#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"
#include "estimation/equation/record_bytes.h"

class EqEstimates;

namespace ns_results_est_reg {

inline constexpr int kRecordResultsLS = 177;

class ResultsLS {
public:
  // Observations 0, the moments and SSR NA, empty containers, no override.
  ResultsLS();
  // The containers share their storage with the arguments.
  ResultsLS(int observations, double depMean, double depSD, double depTSS, double ssr, const IntVector& index,
            const DblVector& coefficients, const SymmMatrix& covariance);
  // A deep copy: fresh storage, the override copied.
  ResultsLS(const ResultsLS& other);
  // From an equation's estimates: observations, mean and S.D. of y, SSR, TSS = SSR / (1 - R^2)
  // (infinite or NA for an R-squared of 1 or NA), an observation index of that many entries (not
  // filled), copies of the coefficients and covariance.
  explicit ResultsLS(const EqEstimates& estimates);
  ResultsLS& operator=(const ResultsLS& other);
  virtual ~ResultsLS() = default;

  virtual int TypeCode() const { return kRecordResultsLS; }
  // Appends the members in their stored order (observations, override flag and value, the four
  // numbers, index, coefficients, covariance).
  virtual void WriteMembers(record_bytes::Writer& out) const;
  // Reads them back in the same order; false when the bytes are short or inconsistent.
  virtual bool Read(record_bytes::Reader& in);

  int observations = 0;
  std::unique_ptr<int> dofOverride;  // replaces the ordinary degrees of freedom when present
  double depMean;
  double depSD;
  double depTSS;
  double ssr;
  IntVector obsIndex;
  DblVector coefs;
  SymmMatrix cov;
};

}  // namespace ns_results_est_reg
