#pragma once
// Test literals: a packed symmetric matrix from its full row-major elements, and a vector.
#include <initializer_list>

#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"

inline SymmMatrix packed(int n, std::initializer_list<double> full) {
  SymmMatrix s(n);
  auto it = full.begin();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j, ++it)
      if (i >= j) s(i, j) = *it;
  return s;
}

inline DblVector vec(std::initializer_list<double> values) {
  DblVector v(static_cast<int>(values.size()));
  int i = 0;
  for (double x : values) v[i++] = x;
  return v;
}
