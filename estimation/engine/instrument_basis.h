#pragma once
// Weighted least-squares projection on a set of instrument columns: the instruments that are
// linear combinations of earlier ones are dropped, the rest factored once (packed Cholesky),
// so that any column can be projected on them.
#include <cstddef>
#include <vector>

class InstrumentBasis {
public:
  // columns: each instrument's values at the sample rows; weights: one per row (empty: all 1).
  // An instrument whose residual square on the kept ones falls below dropTolerance times its own
  // weighted square is dropped.
  InstrumentBasis(std::vector<std::vector<double>> columns, std::vector<double> weights, double dropTolerance);

  int Rank() const { return static_cast<int>(kept_.size()); }
  int Rows() const { return rows_; }
  // Fitted values Z d at the sample rows, d solving (Z'WZ) d = Z'W v.
  std::vector<double> Fitted(const std::vector<double>& v) const;
  // L^-1 Z'W v with Z'WZ = L L' over the kept instruments: its squared length is the explained
  // sum of squares.
  std::vector<double> Whitened(const std::vector<double>& v) const;
  // The explained weighted sum of squares v'WZ (Z'WZ)^-1 Z'Wv.
  double ExplainedSquares(const std::vector<double>& v) const;

private:
  double Weight(int i) const { return weights_.empty() ? 1.0 : weights_[static_cast<size_t>(i)]; }
  std::vector<double> CrossProducts(const std::vector<double>& v) const;  // Z'W v over kept columns
  void SolveLower(std::vector<double>& d) const;                          // L d = rhs
  void SolveUpper(std::vector<double>& d) const;                          // L' d = rhs

  int rows_ = 0;
  std::vector<std::vector<double>> columns_;
  std::vector<double> weights_;
  std::vector<int> kept_;
  std::vector<double> factor_;  // packed rows of the Cholesky factor of the kept instruments
};
