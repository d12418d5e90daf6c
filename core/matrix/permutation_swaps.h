#pragma once
// Applying a permutation in place through swaps, for containers that move whole rows (or rows
// and columns together): swap(a, b) exchanges positions a and b.
#include <vector>

#include "core/matrix/vectors.h"

// New position i takes the old perm[i]. perm is marked by complements while its cycles are
// walked and holds its own values again on return.
template <class Swap>
void permute_by_swaps(IntVector& perm, Swap swap) {
  const int n = perm.count;
  for (int i = 0; i < n; ++i) perm[i] = -perm[i] - 1;
  for (int j = 0; j < n; ++j) {
    if (perm[j] >= 0) continue;
    perm[j] = -perm[j] - 1;
    int b = j;
    while (true) {
      const int d = perm[b];
      if (perm[d] >= 0) break;
      swap(b, d);
      perm[d] = -perm[d] - 1;
      b = d;
    }
  }
}

// Old position i moves to perm[i] (the inverse of permute_by_swaps): each cycle's start is
// swapped with each of its members in turn.
template <class Swap>
void unpermute_by_swaps(const IntVector& perm, Swap swap) {
  const int n = perm.count;
  std::vector<char> done(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    if (done[j]) continue;
    done[j] = 1;
    for (int d = perm[j]; d != j; d = perm[d]) {
      swap(j, d);
      done[d] = 1;
    }
  }
}
