// The in-place move of the off-diagonal block against the block read element by element.
#include <gtest/gtest.h>

#include "core/matrix/symm_matrix.h"

namespace {

TEST(OffDiagSplit, MovesBlockToDensePosition) {
  for (int n : {2, 3, 6, 9}) {
    for (int k = 0; k <= n; ++k) {
      SymmMatrix s(n);
      for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) s(i, j) = 100.0 * i + j;
      s.MoveOffDiagToSplit(k);
      if (k < 2) {
        for (int j = 0; j < n; ++j)
          for (int i = j; i < n; ++i) ASSERT_EQ(s(i, j), 100.0 * i + j);
        continue;
      }
      const long dense = static_cast<long>(k) * (k + 1) / 2;
      for (int j = 0; j < k; ++j)
        for (int i = k; i < n; ++i)
          ASSERT_EQ(s.data[dense + static_cast<long>(j) * (n - k) + (i - k)], 100.0 * i + j) << n << " " << k;
      // The trailing block keeps its place.
      for (int j = k; j < n; ++j)
        for (int i = j; i < n; ++i) ASSERT_EQ(s(i, j), 100.0 * i + j);
      EXPECT_EQ(s(0, 0), 0.0);  // the first element of the leading block is untouched
    }
  }
}

}  // namespace
