#pragma once
// Index lists given by users (numbers, labels, vectors of positions) resolved into 0-based
// positions, and the operations that take such lists.
#include <vector>

#include "data/workfile/matrix/matrix_object.h"

// Each word of text: a quoted word is a label, a number a 1-based position, any other word an
// object of the current page (vector, scalar or string) resolved as below. False with an error
// pending when an item cannot be resolved.
bool resolve_index_text(const LabelMatrix& m, const vstring& text, bool rows, std::vector<int>& out);
// A VECTOR or ROWVECTOR of positive positions (error 2988 otherwise), a SCALAR position or a
// string of labels; null is error 200, other kinds error 193.
bool resolve_index_object(const LabelMatrix& m, const object* item, bool rows, std::vector<int>& out);
// Deletes the rows (or columns) the text names; an empty text is error 2970.
bool delete_by_label_text(BaseMatrix& m, bool rows, const vstring& text);
// The elements at rows R and columns C of a symmetric matrix: a Scalar for one element, a
// symmetric matrix when both lists hold the same positions, else a Matrix (caller owns it).
nobject* extract_by_index_lists(const TriangularMatrix& s, std::vector<int> rows, std::vector<int> cols);
