// @INVERSE and @TRANSPOSE: new objects from a matrix argument. Further arguments are not read.
#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// Makes the inverse or the transpose of a matrix operand as a new object. transform_function
// evaluates and checks the operand, calls matrix_inverse or transposed, and releases the operand
// before it returns the result.
constexpr int kFnInverse = 1609;
constexpr int kFnTranspose = 1671;

// The caller owns the returned object. A symmetric matrix equals its transpose, so a clone is
// enough.
BaseMatrix* transposed(const BaseMatrix& m) {
  const int kind = m.TypeCode();
  if (kind == kObjSym) return m.Clone();
  if (kind == kObjVector || kind == kObjRowVector || kind == kObjCoef) {
    // A vector keeps its elements in order and only changes orientation; the labels along its
    // length move to the other side.
    auto* out = new Vector(m.Length(), kind == kObjRowVector, false);
    std::copy(m.begin(), m.end(), out->begin());
    if (kind == kObjRowVector ? m.HasColumnLabels() : m.HasRowLabels())
      (kind == kObjRowVector) ? out->SetRowLabels(m.ColumnLabels().optr()) : out->SetColumnLabels(m.RowLabels().optr());
    return out;
  }
  auto* out = new Matrix(m.Rows(), m.Cols(), false);
  for (int j = 0; j < m.Cols(); ++j)
    for (int i = 0; i < m.Rows(); ++i) out->At(j, i) = m.Value(j, i);
  if (m.HasColumnLabels()) out->SetRowLabels(m.ColumnLabels().optr());
  if (m.HasRowLabels()) out->SetColumnLabels(m.RowLabels().optr());
  return out;
}

ObjectRef transform_function(Node& node) {
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const BaseMatrix* m = as_matrix(v.obj);
  // Failures set the pending error without returning, so that the operand is released in one place
  // for every outcome.
  BaseMatrix* result = nullptr;
  if (!m) function_operand_error(v.obj ? object_ref_type(v) : 227, kObjMatrix);
  else if (node.kind == kFnInverse && m->HasNA()) SetError(kErrNAFound);
  else result = node.kind == kFnInverse ? matrix_inverse(*m) : transposed(*m);
  object_ref_release(v);
  if (ErrorCode()) {
    // A result made while an error is pending is dropped; after a refused operand the pointer is
    // null and delete does nothing.
    delete result;
    return {};
  }
  return ObjectRef{result, 1};
}

}  // namespace

void register_linear_algebra_functions() { register_function_family({kFnInverse, kFnTranspose}, transform_function); }
