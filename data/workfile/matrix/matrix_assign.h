#pragma once
// Conversions between matrix kinds that assignment relies on, and small copies.
#include "data/workfile/matrix/matrix_object.h"

// 1 when m is square and m(i, j), m(j, i) agree within (|m(j, i)| + 1) x 1e-10 (NA pairs pass).
bool is_symmetric(const BaseMatrix& m);
// M(r, c) = y[c] x x[r]; the lengths of x and y and M's rows and cols must agree (error 127).
void outer_product_into(const BaseMatrix& x, const BaseMatrix& y, BaseMatrix& target);
// Fills n doubles from a one-dimensional object (a 1 x 1 one fills them all unless allowSingle):
// error 16 for another shape or length, 704 when a copied element is NA.
bool copy_to_double_array(const BaseMatrix& source, double* target, int n, bool allowSingle);
