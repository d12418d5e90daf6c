#pragma once
// Block moves between symmetric matrices and into their full form, for the state-space code
// (the column, row, block and stacking operations are members of the matrix kinds). Offsets are
// 0-based; a block that does not fit is error 119 and nothing is written.
#include "data/workfile/matrix/matrix_object.h"

// p = the diagonal block of q of p's order starting at (a, a).
bool sym_extract_block(TriangularMatrix& p, const TriangularMatrix& q, int a);
// q written as the diagonal block of p starting at (a, a).
bool sym_place_block(TriangularMatrix& p, const TriangularMatrix& q, int a);
// p(b + i, a + j) = m(i, j) (m(j, i) with transposed, which needs a square m); the mirror
// element follows.
bool sym_place_matrix_block(TriangularMatrix& p, const BaseMatrix& m, int a, int b, bool transposed);
// m (n x n) = the lower triangle of s, zeros above.
bool sym_lower_to_matrix(const TriangularMatrix& s, Matrix& m);
