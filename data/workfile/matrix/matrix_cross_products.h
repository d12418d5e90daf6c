#pragma once
// Quadratic forms of a symmetric weight matrix (the cross products are members of the matrix
// kinds in matrix_object.h).
#include "data/workfile/matrix/matrix_object.h"

// x'Wx for a vector-like x of W's order elements; NA with error 127 otherwise.
double quad_form_sym(const TriangularMatrix& w, const BaseMatrix& x);
// out = X'WX for X of W's order rows and out of X's column count; error 127 ("in quadratic
// form") otherwise.
bool quadratic_form(const TriangularMatrix& w, const BaseMatrix& x, TriangularMatrix& out);
