/*
 * Projects columns on a set of instruments under optional row weights. The constructor builds a
 * Cholesky factor of Z'WZ one instrument at a time and leaves out those that add nothing to the
 * ones before them. The projections then share one path: form Z'Wv over the kept columns, solve
 * with L, and for fitted values solve with L' as well. The object does not change after
 * construction, and each v passed in needs a value for every row.
 */
#include "estimation/engine/instrument_basis.h"

#include <cmath>
#include <utility>

InstrumentBasis::InstrumentBasis(std::vector<std::vector<double>> columns, std::vector<double> weights,
                                 double dropTolerance)
    : columns_(std::move(columns)), weights_(std::move(weights)) {
  rows_ = columns_.empty() ? 0 : static_cast<int>(columns_[0].size());
  for (size_t a = 0; a < columns_.size(); ++a) {
    const std::vector<double>& z = columns_[a];
    // The candidate's row of L: one entry per instrument kept so far, plus its own diagonal.
    std::vector<double> row(kept_.size() + 1, 0.0);
    double diag = 0;
    for (int i = 0; i < rows_; ++i) diag += Weight(i) * z[static_cast<size_t>(i)] * z[static_cast<size_t>(i)];
    for (size_t c = 0; c < kept_.size(); ++c) {
      const std::vector<double>& zc = columns_[static_cast<size_t>(kept_[c])];
      double s = 0;
      for (int i = 0; i < rows_; ++i) s += Weight(i) * z[static_cast<size_t>(i)] * zc[static_cast<size_t>(i)];
      // Row c of the packed triangle starts after 1 + 2 + ... + c entries, so row 2 starts at
      // index 3.
      const double* lc = &factor_[c * (c + 1) / 2];
      for (size_t m = 0; m < c; ++m) s -= row[m] * lc[m];
      row[c] = s / lc[c];
    }
    double d = diag;
    for (size_t m = 0; m < kept_.size(); ++m) d -= row[m] * row[m];
    // What is left of the instrument's square after the kept ones. A zero column is dropped too,
    // since 0 > 0 is false. Nothing is stored for a dropped column, so factor_ and kept_ stay in
    // step; the order of the columns decides which of two collinear ones survives.
    if (!(d > dropTolerance * diag)) continue;
    row[kept_.size()] = std::sqrt(d);
    factor_.insert(factor_.end(), row.begin(), row.end());
    kept_.push_back(static_cast<int>(a));
  }
}

std::vector<double> InstrumentBasis::CrossProducts(const std::vector<double>& v) const {
  std::vector<double> d(kept_.size(), 0.0);
  for (size_t c = 0; c < kept_.size(); ++c) {
    const std::vector<double>& z = columns_[static_cast<size_t>(kept_[c])];
    for (int i = 0; i < rows_; ++i) d[c] += Weight(i) * z[static_cast<size_t>(i)] * v[static_cast<size_t>(i)];
  }
  return d;
}

void InstrumentBasis::SolveLower(std::vector<double>& d) const {
  const int a = Rank();
  for (int c = 0; c < a; ++c) {
    const double* lc = &factor_[static_cast<size_t>(c) * (c + 1) / 2];
    double s = d[static_cast<size_t>(c)];
    for (int m = 0; m < c; ++m) s -= lc[m] * d[static_cast<size_t>(m)];
    d[static_cast<size_t>(c)] = s / lc[c];
  }
}

void InstrumentBasis::SolveUpper(std::vector<double>& d) const {
  const int a = Rank();
  for (int c = a - 1; c >= 0; --c) {
    double s = d[static_cast<size_t>(c)];
    // L' is not stored; its row c is column c of L, picked from the packed rows below the
    // diagonal.
    for (int m = c + 1; m < a; ++m) s -= factor_[static_cast<size_t>(m) * (m + 1) / 2 + c] * d[static_cast<size_t>(m)];
    d[static_cast<size_t>(c)] = s / factor_[static_cast<size_t>(c) * (c + 1) / 2 + c];
  }
}

std::vector<double> InstrumentBasis::Fitted(const std::vector<double>& v) const {
  std::vector<double> d = CrossProducts(v);
  SolveLower(d);
  SolveUpper(d);
  std::vector<double> out(static_cast<size_t>(rows_), 0.0);
  for (size_t c = 0; c < kept_.size(); ++c) {
    const std::vector<double>& z = columns_[static_cast<size_t>(kept_[c])];
    // The weights enter only through d; the fitted values are on the scale of the unweighted data.
    for (int i = 0; i < rows_; ++i) out[static_cast<size_t>(i)] += z[static_cast<size_t>(i)] * d[c];
  }
  return out;
}

std::vector<double> InstrumentBasis::Whitened(const std::vector<double>& v) const {
  std::vector<double> d = CrossProducts(v);
  SolveLower(d);
  return d;
}

double InstrumentBasis::ExplainedSquares(const std::vector<double>& v) const {
  // With Z'WZ = L L': v'WZ (L L')^-1 Z'Wv = |L^-1 Z'Wv|^2.
  const std::vector<double> d = Whitened(v);
  double s = 0;
  for (double x : d) s += x * x;
  return s;
}
