/*
 * Registers the creators of scalars, strings, matrices and the vector kinds, then those of the
 * other data kinds. Creators that take dimensions read them through request_size, and a bad size
 * ends the creation with the error set and a null result.
 */
#include "lang/object_commands/object_kind_creators.h"

#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/object_creators.h"
#include "core/objects/type_words.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "lang/object_commands/object_data_kind_creators.h"

bool request_size(const ObjectCreateRequest& request, size_t i, int fallback, int& out) {
  out = fallback;
  // A missing size is no error: MATRIX(3) gets three rows and the fallback of one column.
  if (i >= request.sizes.size()) return true;
  const std::string& text = request.sizes[i];
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || n < 1 || n > 100000000) {
    SetErrorText(kErrNonPositiveDimension, request.name, vstring());
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

namespace {

void register_matrix_kinds() {
  register_object_creator(kObjScalar, [](const ObjectCreateRequest&) -> nobject* { return new Scalar(0.0); });
  register_object_creator(kObjString, [](const ObjectCreateRequest&) -> nobject* { return new StringObj(vstring()); });
  register_object_creator(kObjMatrix, [](const ObjectCreateRequest& r) -> nobject* {
    int rows = 1, cols = 1;
    if (!request_size(r, 0, 1, rows) || !request_size(r, 1, 1, cols)) return nullptr;
    // The constructor takes the columns first, so MATRIX(2, 3) is built as Matrix(3, 2).
    return new Matrix(cols, rows);
  });
  auto vector_of = [](int kind) {
    // The kind is captured by value, so each registered creator keeps its own after the loop has
    // ended.
    return [kind](const ObjectCreateRequest& r) -> nobject* {
      int n = 1;
      if (!request_size(r, 0, 1, n)) return nullptr;
      if (kind == kObjCoef) return new coefficient(n);
      if (kind == kObjSym) return new TriangularMatrix(n);
      // The flag is true for a vector and false for a row vector.
      return new Vector(n, kind == kObjVector);
    };
  };
  for (int kind : {kObjVector, kObjRowVector, kObjCoef, kObjSym}) register_object_creator(kind, vector_of(kind));
}

}  // namespace

void register_object_kind_creators() {
  register_matrix_kinds();
  register_data_kind_creators();
}
