#pragma once
// Minimum-norm least-squares solve of A x = b by the SVD: rank-deficient systems get the
// solution of smallest norm instead of a failure.
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/vectors.h"

// A (m-by-n) is overwritten; callers pass a copy. b has length m, x length n. Does nothing while
// an error is pending; error 16 on a size mismatch (x untouched), 122 when the SVD fails.
void SolveLeastSquares(DblMatrix& a, const DblVector& b, DblVector& x);
