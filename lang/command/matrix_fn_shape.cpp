// Triangles of matrices (@LOWER, @UPPER, which lower- or upper-case texts) and the vertical and
// horizontal concatenation of matrices.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr int kFnLower = 1612;
constexpr int kFnUpper = 1675;
constexpr int kFnVCat = 1681;
constexpr int kFnHCat = 1682;

bool is_text_kind(int kind) { return kind == kObjString || kind == kObjStringObj; }

// The kind of the first argument decides the meaning: a text changes case, a matrix keeps one
// triangle. The text branch must come first, since a text would fail the matrix check.
ObjectRef triangle_function(Node& node) {
  const bool lower = node.kind == kFnLower;
  try {
    ArgList args(node);
    const ObjectRef& v = args.Get(0);
    const int kind = object_ref_type(v);
    if (is_text_kind(kind)) {
      // A text takes no second argument; for a matrix it is the diagonal offset.
      if (node.ChildCount() > 1) {
        SetError(kErrTooManyArguments);
        return {};
      }
      vstring text = object_ref_text(v);
      lower ? text.lwr() : text.upr();
      return make_string_value(text);
    }
    if (node.ChildCount() > 2) {
      SetError(kErrTooManyArguments);
      return {};
    }
    const BaseMatrix* m = as_matrix(v.obj);
    if (!m) {
      function_operand_error(v.obj ? kind : 227, kObjMatrix);
      return {};
    }
    const int k = args.IntArgOr(1, 0);
    const int rows = m->Rows(), cols = m->Cols();
    // The offset must name a diagonal that exists, from -(rows - 1) to cols - 1. For 3 rows and 4
    // columns that is -2 to 3.
    if ((k > 0 && k >= cols) || (k < 0 && -k >= rows)) {
      SetError(kErrDiagonalRange);
      return {};
    }
    // Zeros are written into a full matrix of its own, so the operand stays unchanged and a
    // symmetric one can lose a single triangle.
    std::unique_ptr<Matrix> out = full_matrix(*m);
    // j - i numbers the diagonals, with 0 the main one and positive values above it. The lower
    // form with k = 1 keeps one diagonal above the main one; the upper form with k = 1 also clears
    // the main diagonal.
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i)
        if (lower ? j - i > k : j - i < k) out->At(i, j) = 0;
    return ObjectRef{out.release(), 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

ObjectRef concatenation_function(Node& node) {
  const bool vertical = node.kind == kFnVCat;
  try {
    ArgList args(node);
    std::vector<std::unique_ptr<Matrix>> parts;
    for (int i = 0; i < args.Count(); ++i) parts.push_back(full_matrix(*args.BaseMatrixArg(i)));
    // Without operands there is no parts[0] to take the common size from, so the function must
    // leave before that line.
    if (parts.empty()) {
      args.Get(0);
      return {};
    }
    const int common = vertical ? parts[0]->Cols() : parts[0]->Rows();
    int total = 0;
    for (const auto& p : parts) {
      if ((vertical ? p->Cols() : p->Rows()) != common) {
        SetError(kErrSizeMismatch);
        return {};
      }
      total += vertical ? p->Rows() : p->Cols();
    }
    const int rows = vertical ? total : common, cols = vertical ? common : total;
    // The combined size is checked before the result is allocated.
    if (!matrix_size_allowed(cols, rows)) return {};
    auto out = std::make_unique<Matrix>(cols, rows, false);
    // Rows or columns already filled by earlier parts. Stacking 2 x 3 on 1 x 3 uses offsets 0 and
    // 2 and gives 3 x 3. The constructor takes columns first, whereas At takes the row first.
    int offset = 0;
    for (const auto& p : parts) {
      for (int j = 0; j < p->Cols(); ++j)
        for (int i = 0; i < p->Rows(); ++i) out->At(vertical ? offset + i : i, vertical ? j : offset + j) = p->At(i, j);
      offset += vertical ? p->Rows() : p->Cols();
    }
    // A result with a single row or column is returned as a Vector. The plain copy keeps the order
    // because such a matrix is stored as one run. A 1 x 1 result counts as a column.
    if (rows == 1 || cols == 1) {
      auto* v = new Vector(rows * cols, cols == 1, false);
      std::copy(out->begin(), out->end(), v->begin());
      return ObjectRef{v, 1};
    }
    return ObjectRef{out.release(), 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_shape_functions() {
  register_function_family({kFnLower, kFnUpper}, triangle_function);
  register_function_family({kFnVCat, kFnHCat}, concatenation_function);
}
