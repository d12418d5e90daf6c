#pragma once
// dblArray: a bare array of doubles with the matrix interface (one column).
#include <vector>

#include "core/objects/object.h"
#include "data/workfile/matrix/matrix_object.h"

class dblArray : public bufferObject, public vmatrix {
public:
  explicit dblArray(int n = 0) { Resize(n); }
  ~dblArray() override = default;

  int Count() const { return static_cast<int>(values_.size()); }
  double* Values() { return values_.data(); }
  const double* Values() const { return values_.data(); }
  void Resize(int n) { values_.assign(static_cast<size_t>(n < 0 ? 0 : n), 0.0); }
  void Fill(double value) { values_.assign(values_.size(), value); }
  // A copy with the same elements.
  dblArray* CopyArray() const;

  int Cols() const override { return 1; }
  int Rows() const override { return Count(); }
  double* const* BuildColumnTable(int offset) override;
  // The element at the first index when positive, else at the second.
  double* Element(int first, int second) override { return values_.data() + (first > 0 ? first : second); }

private:
  std::vector<double> values_;
  double* column_ = nullptr;
};
