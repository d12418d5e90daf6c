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

enum MatrixError : int32_t {
  kErrMatOutOfMemory = 4,
  kErrMatNotDefinedName = 6,
  kErrMatInUse = 11,
  kErrMatDifferentTypes = 18,
  kErrMatSizeError = 19,
  kErrMatInsufficientObs = 29,
  kErrMatRequiresSeries = 75,
  kErrMatNonPositiveDim = 113,
  kErrMatKroneckerOperand = 114,
  kErrMatResizeNotAllowed = 116,
  kErrMatNotSubmatrix = 117,
  kErrMatIndexRange = 119,
  kErrMatSymmetric = 124,
  kErrMatAppendSize = 125,
  kErrMatNotSquare = 126,
  kErrMatSizesDiffer = 127,
  kErrMatNotSampleLength = 129,
  kErrMatInvalidIndex = 132,
  kErrMatTwoDimensional = 134,
  kErrMatLeadsLags = 135,
  kErrMatNoSource = 158,
  kErrMatLabelNotFound = 182,
  kErrMatNonNumeric = 193,
  kErrMatInternal = 200,
  kErrMatNAFound = 265,
  kErrMatOneDimensional = 429,
  kErrMatVectorColumns = 434,
  kErrMatRowVectorRows = 435,
  kErrMatMayNotModify = 481,
  kErrMatMissingValue = 704,
  kErrMatNotAvailable = 1324,
  kErrMatTooLarge = 1769,
  kErrMatBadSpec = 2970,
  kErrMatSymEndOnly = 2971,
  kErrMatDropCount = 2972,
  kErrMatBadIndexValue = 2988,
  kErrMatNoRecordCode = 10001,
};
inline constexpr int32_t kErrMatSizeMismatch = 16;
