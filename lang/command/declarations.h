#pragma once
// Declarations (a declaration word before a name), assignments (with or without element
// indices) and sizing statements, and the copy of an argument into a new value of its kind.
#include "lang/command/matrix_eval.h"

// Creates, names and stores the object of the leaf's declared type in the current page.
ObjectRef eval_declaration(Node& leaf);
// target = value, or target(i[, j]) = value; the result is the target (owned 0).
ObjectRef eval_assignment(Node& node);
// A declaration word with one or two sizes before a name: the object is resized keeping values.
ObjectRef eval_resize(Node& node);
// A new owned copy of a COEF, VECTOR, ROWVECTOR, MATRIX or SYM value; error 247 for others.
ObjectRef copy_object_value(const ObjectRef& value);
