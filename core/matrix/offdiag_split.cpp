#include "core/matrix/symm_matrix.h"

#include <cstring>

#include "core/matrix/block_kernels.h"

void SymmMatrix::MoveOffDiagToSplit(int k) {
  const int n = order;
  if (k < 2 || k > n) return;
  const int r = n - k;
  double* dense = data + packed_size(k);
  // Every destination lies at or after its source, so the columns go last to first; column
  // k - 1's part is already in place. Within a column the ranges may overlap: memmove.
  for (int j = k - 2; j >= 0; --j)
    std::memmove(dense + static_cast<long>(j) * r, data + packed_index(n, k, j), sizeof(double) * r);
}
