/*
 * Builds a permutation of 0..n-1 that moves zero-diagonal indices in [first, last] ahead of the
 * non-zero ones, each group staying ascending, and returns how many zeros it found.
 */
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"

int IntVector::ZeroDiagRangeFirst(const SymmMatrix& S, int first, int last) {
  const int n = S.order;
  if (last < 0 || last > n - 1) last = n - 1;
  if (first < 0) first = 0;
  SetSize(n);
  auto diag = [&](int j) { return S.data[packed_index(n, j, j)]; };
  int pos = n - 1;
  for (; pos > last; --pos) (*this)[pos] = pos;
  int zeros = 0;
  for (int j = last; j >= first; --j) {
    if (diag(j) != 0.0) (*this)[pos--] = j;  // NaN counts as non-zero
    else ++zeros;
  }
  int front = 0;
  // With n = 5, range 1..3 and only diagonal 2 zero, the order becomes 0, 2, 1, 3, 4 and the
  // result is 1.
  for (int j = 0; j <= last; ++j)
    if (j < first || diag(j) == 0.0) (*this)[front++] = j;
  return zeros;
}
