#pragma once
// Type codes of the values that matrix operations meet, the kind test that decides which of them
// count as matrix operands, and the error codes raised by the matrix objects.
#include <cstdint>

#include "core/objects/type_words.h"

// A missing element is written to a workfile record as this value and read back as NA. Programs
// and files rely on it, so a genuine element equal to 1e-37 also comes back as NA.
inline constexpr double kStoredNA = 1e-37;

// Largest buffer a matrix object may ask for (data and column table).
inline constexpr int64_t kMatrixByteLimit = 0x7FFFFF00LL;

// True for MATRIX, VECTOR, COEF, SERIES, LINK and ROWVECTOR; SYM only with withSym; COEFLIST,
// GROUP and MATVECLIST only with withLists; 36 (any matrix kind) only with withAny.
bool is_matrix_type(int type, bool withSym = false, bool withLists = false, bool withAny = false);

// Dense kinds: MATRIX, VECTOR, COEF, SERIES, LINK, ROWVECTOR.
inline bool is_dense_type(int type) {
  return type == kObjMatrix || type == kObjVector || type == kObjCoef || type == kObjSeries || type == kObjLink ||
         type == kObjRowVector;
}

// Kinds that copy directly into each other (equal matrix kinds, or two non-series dense kinds).
bool directly_copyable(int sourceType, int targetType);

