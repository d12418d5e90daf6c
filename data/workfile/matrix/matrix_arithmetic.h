#pragma once
// Arithmetic on matrix objects: with a scalar, element by element, matrix products, element-wise
// comparisons, the Kronecker and outer products, in-place accumulation and the products the
// estimators use.
//
// Ownership: an operation with a target hands its result through the target's assignment and
// returns the target; without one it returns a new object that the caller owns. No operation
// frees an object its caller gave it.
#include "data/workfile/matrix/matrix_object.h"

// Function ids of the element-wise comparison family and their index forms.
enum ElementCompareId : int {
  kFnEEQ = 1557, kFnEEQNA = 1558, kFnEGE = 1559, kFnEGT = 1560, kFnEISNA = 1564, kFnELE = 1565,
  kFnELT = 1567, kFnEMIN = 1568, kFnEMAX = 1569, kFnENEQ = 1571, kFnENEQNA = 1572, kFnENISNA = 1573,
  kFnIEEQ = 1590, kFnIEEQNA = 1591, kFnIEGE = 1592, kFnIEGT = 1593, kFnIELE = 1594, kFnIELT = 1595,
  kFnIEISNA = 1596, kFnIENISNA = 1597, kFnIENEQ = 1598, kFnIENEQNA = 1599,
};

// self op x element by element for op '*', '+', '-' (e - x) and '/' (e / x).
object* scalar_op(object* self, double x, object* target, int op);
// a op b: '*' the matrix product, '+', '-', '$' (element product) and '#' (element quotient).
// Null on failure; a failed operand conversion keeps an error pending.
object* matrix_op(object* a, object* b, object* target, int op);
// obj itself when it can be used as it is, else a new Matrix assigned from it (caller frees).
object* matrix_operand_dense(object* obj, bool convertSym);
BaseMatrix* element_compare(object* a, object* b, int functionId, BaseMatrix* target);
// 1/e, NA where e is NA or 0 (@EINV).
object* element_reciprocal(object* self, object* target);
// A new n x n Matrix x y' (both of length n, error 127 otherwise).
Matrix* outer_product(const BaseMatrix& x, const BaseMatrix& y);
// A ⊗ B into target or a new Matrix (a SYM operand is expanded; error 114 for other kinds).
BaseMatrix* kronecker(const BaseMatrix& a, object* b, BaseMatrix* target);

// C = op(A) op(B); C must have the result's shape (error 127 otherwise).
void matrix_multiply(const BaseMatrix& a, const BaseMatrix& b, BaseMatrix& c, bool transA, bool transB);
// C = W B (or W B' with trans) for a symmetric W; sizes checked (error 127).
void sym_times_matrix(const TriangularMatrix& w, const BaseMatrix& b, BaseMatrix& c, bool trans);
// C = A W (or A' W with trans) for a symmetric W; sizes checked (error 127).
void matrix_times_sym(const BaseMatrix& a, const TriangularMatrix& w, BaseMatrix& c, bool trans);
// this += B (sign 1) or -= B over the stored length.
void add_same(BaseMatrix& self, const BaseMatrix& b, int sign);
// this ± B, or ± B' with trans.
void accumulate(BaseMatrix& self, const BaseMatrix& b, int sign, bool trans);
void matrix_copy_accumulate(const BaseMatrix& s, const BaseMatrix& b, BaseMatrix& c, int sign, bool trans);
void sym_copy_accumulate(const TriangularMatrix& self, const BaseMatrix& b, TriangularMatrix& c, int sign);
// this ± x y'.
void rank_one_update(BaseMatrix& self, const BaseMatrix& x, const BaseMatrix& y, int sign);
// S ± v v' over the packed triangle.
void sym_rank_one_update(TriangularMatrix& self, const BaseMatrix& v, int sign);
// s·v added to every column (column vector) or row (row vector); error 16 for other shapes.
BaseMatrix* add_scaled_vector(BaseMatrix& self, const BaseMatrix& v, double s, BaseMatrix* target);
// Columns (row vector v) or rows (column vector v) scaled by v_i^p; a SYM becomes D S D.
BaseMatrix* scale_by_vector_power(BaseMatrix& self, const BaseMatrix& v, double p, BaseMatrix* target);

// Relation codes of the whole-matrix tests: 0 equal (NA equal NA), 1 >, 2 >=, 3 <, 4 <=,
// 7 equal and 8 not equal with NA as a value.
int all_elements_relate(const BaseMatrix& a, const BaseMatrix& b, int relation);
