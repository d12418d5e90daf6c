/*
 * Collects what an estimation reports and derives standard errors and the degrees of freedom of
 * t-tests from it.
 */
#include "estimation/equation/eq_estimates.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/matrix/na.h"
#include "estimation/engine/summary_stat_ids.h"

void EqEstimates::Clear() {
  coefs.clear();
  labels.clear();
  covariance.clear();
  summary.Clear();
  unweighted.Clear();
  pdl.clear();
  notes.clear();
  clusterCounts.clear();
  estimationTime = 0;
}

void EqEstimates::SetCoefficients(const DblVector& values, const vstring& text) {
  coefs.assign(values.data, values.data + values.count);
  labels.clear();
  std::string word;
  // The added blank ends the last word, so it is stored like the others.
  for (char c : text.str() + " ") {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) labels.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // Keeps one label per coefficient: missing ones become empty, surplus ones are dropped.
  labels.resize(coefs.size());
}

void EqEstimates::SetCovariance(const SymmMatrix& cov) {
  const size_t k = static_cast<size_t>(cov.order);
  covariance.assign(k * k, 0.0);
  for (size_t i = 0; i < k; ++i)
    for (size_t j = 0; j < k; ++j) covariance[i * k + j] = cov(static_cast<int>(i), static_cast<int>(j));
}

void EqEstimates::AddNote(const vstring& text) {
  if (static_cast<int>(notes.size()) < kMaxEstimateNotes) notes.push_back(text.str());
}

double EqEstimates::StdError(int i) const {
  // Cov checks no bounds, so an absent covariance or one of another size must stop here.
  if (covariance.size() != coefs.size() * coefs.size()) return na_value();
  const double v = Cov(i, i);
  return !is_na(v) && v >= 0 ? std::sqrt(v) : na_value();
}

double EqEstimates::TestDf() const {
  // Cluster counts 40 and 12 give 11.
  if (!clusterCounts.empty()) return *std::min_element(clusterCounts.begin(), clusterCounts.end()) - 1.0;
  return summary.Get(kStatObservations) - summary.Get(kStatCoefficients);
}
