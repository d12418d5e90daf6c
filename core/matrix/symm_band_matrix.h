#pragma once
// A symmetric band matrix in LAPACK lower band storage: kd sub-diagonals, leading dimension kd + 1,
// element (i, j), i >= j, at data[(i - j) + j * (kd + 1)].
#include <cstdint>

#include "core/matrix/block_holder.h"

class SymmMatrix;

class SymmBandMatrix {
public:
  SymmBandMatrix() = default;
  SymmBandMatrix(int n, int kd, IAllocator* allocator = DefaultAllocator());

  double& at(int i, int j) const { return data[(i - j) + static_cast<long>(j) * (kd + 1)]; }
  // 1-norm (DLANSB) and, for a Cholesky factor, the reciprocal condition estimate (DPBCON).
  double Norm1() const;
  // Band element (a + i, b + j) = (+=) s * src(i, j), i >= j; a block wholly below the diagonal
  // (a >= b + m - 1) also receives its mirror.
  void PutSymmBlock(int a, int b, const SymmMatrix& src, double s);
  void AddSymmBlock(int a, int b, const SymmMatrix& src, double s);
  double RCondChol(double norm1) const;

  BlockHolder holder;
  double* data = nullptr;
  int32_t n = 0;
  int32_t kd = 0;
};
