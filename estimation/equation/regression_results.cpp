/*
 * Fills, deep-copies and serializes a compact regression record. The constructor from EqEstimates
 * derives what the summary lacks, copying goes through operator=, and WriteMembers and Read must
 * keep exactly the same field order and widths because the bytes carry no tags.
 */
#include "estimation/equation/regression_results.h"

#include "core/matrix/na.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/eq_estimates.h"

namespace ns_results_est_reg {

ResultsLS::ResultsLS() : depMean(na_value()), depSD(na_value()), depTSS(na_value()), ssr(na_value()) {}

ResultsLS::ResultsLS(int n, double mean, double sd, double tss, double rss, const IntVector& index,
                     const DblVector& coefficients, const SymmMatrix& covariance)
    : observations(n), depMean(mean), depSD(sd), depTSS(tss), ssr(rss), obsIndex(index), coefs(coefficients),
      cov(covariance) {}

// Delegating to the default constructor gives valid empty members first, and the assignment then
// does the deep copy in one place.
ResultsLS::ResultsLS(const ResultsLS& other) : ResultsLS() { *this = other; }

ResultsLS::ResultsLS(const EqEstimates& e) : ResultsLS() {
  const double n = e.summary.Get(kStatObservations);
  // An NA observation count becomes 0, which also leaves the index empty.
  observations = is_na(n) ? 0 : static_cast<int>(n);
  depMean = e.summary.Get(kStatMeanDependent);
  depSD = e.summary.Get(kStatSDDependent);
  ssr = e.summary.Get(kStatSSR);
  const double r2 = e.summary.Get(kStatRSquared);
  // An SSR of 20 with an R-squared of 0.75 gives 20 / 0.25 = 80.
  depTSS = is_na(ssr) || is_na(r2) ? na_value() : ssr / (1 - r2);
  obsIndex.SetSize(observations > 0 ? observations : 0);
  const int k = e.CoefCount();
  coefs.SetSize(k);
  cov.SetSize(k);
  for (int i = 0; i < k; ++i) {
    coefs[i] = e.coefs[static_cast<size_t>(i)];
    for (int j = 0; j <= i; ++j) cov(i, j) = e.Cov(i, j);
  }
}

ResultsLS& ResultsLS::operator=(const ResultsLS& other) {
  if (this == &other) return *this;
  observations = other.observations;
  depMean = other.depMean;
  depSD = other.depSD;
  depTSS = other.depTSS;
  ssr = other.ssr;
  // Each container passes through a fresh local filled by Copy, so this object does not end up
  // sharing storage with the source.
  IntVector index;
  other.obsIndex.Copy(index);
  obsIndex = index;
  DblVector b;
  other.coefs.Copy(b);
  coefs = b;
  SymmMatrix v;
  other.cov.Copy(v);
  cov = v;
  dofOverride = other.dofOverride ? std::make_unique<int>(*other.dofOverride) : nullptr;
  return *this;
}

void ResultsLS::WriteMembers(record_bytes::Writer& out) const {
  out.I32(observations);
  out.U8(dofOverride ? 1 : 0);
  // The value is written even without an override, as -1, so the fields after it stay at fixed
  // offsets.
  out.I32(dofOverride ? *dofOverride : -1);
  out.F64(depMean);
  out.F64(depSD);
  out.F64(depTSS);
  out.F64(ssr);
  out.I32(obsIndex.count);
  for (int i = 0; i < obsIndex.count; ++i) out.I32(obsIndex[i]);
  out.I32(coefs.count);
  for (int i = 0; i < coefs.count; ++i) out.F64(coefs[i]);
  // The order is stored, not the element count: order 3 is followed by 6 lower-triangle values.
  out.I32(cov.order);
  for (int i = 0; i < cov.order; ++i)
    for (int j = 0; j <= i; ++j) out.F64(cov(i, j));
}

bool ResultsLS::Read(record_bytes::Reader& in) {
  observations = in.I32();
  const bool flag = in.U8() != 0;
  const int32_t value = in.I32();
  // A zero flag ignores the stored value.
  dofOverride = flag ? std::make_unique<int>(value) : nullptr;
  depMean = in.F64();
  depSD = in.F64();
  depTSS = in.F64();
  ssr = in.F64();
  const uint32_t n = in.Count(4);
  obsIndex.SetSize(static_cast<int>(n));
  for (uint32_t i = 0; i < n && in.ok; ++i) obsIndex[static_cast<int>(i)] = in.I32();
  const uint32_t k = in.Count(8);
  coefs.SetSize(static_cast<int>(k));
  for (uint32_t i = 0; i < k && in.ok; ++i) coefs[static_cast<int>(i)] = in.F64();
  const uint32_t order = in.Count(8);
  // Count(8) only proves room for one double per row. Order 10 passes it with 80 bytes left, yet
  // the triangle needs 55 doubles, or 440 bytes.
  if (in.ok && static_cast<uint64_t>(order) * (order + 1) / 2 > in.Remaining() / 8) in.ok = false;
  cov.SetSize(in.ok ? static_cast<int>(order) : 0);
  for (uint32_t i = 0; i < order && in.ok; ++i)
    for (uint32_t j = 0; j <= i && in.ok; ++j) cov(static_cast<int>(i), static_cast<int>(j)) = in.F64();
  // Members are assigned as they are read, so after false the object is partly overwritten.
  return in.ok;
}

}  // namespace ns_results_est_reg
