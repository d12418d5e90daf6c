// Placement of vectors and blocks into matrices (COLPLACE, ROWPLACE, MATPLACE), extraction of
// columns, rows, blocks, diagonals and stacked forms, reshaping, outer and inner products and
// the replacement of values.
#include <cmath>
#include <memory>
#include <vector>

#include "core/base/error_state.h"
#include "data/matrix/matrix_arithmetic.h"
#include "data/matrix/matrix_linear_algebra.h"
#include "lang/command/declarations.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr int32_t kErrNoWorkfile = 20;
constexpr int32_t kErrNotSubmatrix = 117;
constexpr int32_t kErrIntegerExpected = 606;

enum Id : int {
  kColPlace = 603, kRowPlace = 630, kMatPlace = 634, kColExtract = 1518, kRowExtract = 1648, kSubExtract = 1665,
  kMainDiagonal = 1581, kVec = 1582, kVech = 1583, kReshape = 1647, kUnvec = 1585, kUnvech = 1584, kOuter = 1533,
  kDot = 1550, kReplace = 1646,
};

ObjectRef owned(BaseMatrix* m) { return ErrorCode() ? (delete m, ObjectRef{}) : ObjectRef{m, 1}; }

// The block rows r1..r2, columns c1..c2 (0-based, inclusive) of m by shape: 1 x 1 matrix, column
// vector, row vector or matrix.
BaseMatrix* block(const BaseMatrix& m, int r1, int c1, int r2, int c2) {
  const int rows = r2 - r1 + 1, cols = c2 - c1 + 1;
  BaseMatrix* out;
  if (rows == 1 && cols == 1) out = new Matrix(1, 1, false);
  else if (cols == 1) out = new Vector(rows, true, false);
  else if (rows == 1) out = new Vector(cols, false, false);
  else out = new Matrix(cols, rows, false);
  double* p = out->Payload();
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) p[i + static_cast<size_t>(j) * rows] = m.Value(c1 + j, r1 + i);
  return out;
}

ObjectRef place_procedure(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 2, id == kMatPlace ? 4 : 3)) return {};
  try {
    ArgList args(node);
    const int a = args.Has(2) ? static_cast<int>(args.NumberArg(2)) - 1 : 0;
    const int b = args.Has(3) ? static_cast<int>(args.NumberArg(3)) - 1 : 0;
    if (!check_operand_kind_range(args.Get(0), kObjSym, kObjMatrix)) return {};
    if (!check_operand_kind_range(args.Get(1), kObjSym, kObjMatrix)) return {};
    auto* target = dynamic_cast<Matrix*>(args.Get(0).obj);
    const BaseMatrix* source = as_matrix(args.Get(1).obj);
    if (!target || !source) {
      SetError(kErrNotSubmatrix);
      return {};
    }
    int row = 0, col = 0, rows = source->Rows(), cols = source->Cols();
    if (id == kColPlace) {
      col = a;
      if (source->Length() != target->Rows()) SetError(kErrMatSizeMismatch);
      rows = target->Rows();
      cols = 1;
    } else if (id == kRowPlace) {
      row = a;
      if (source->Length() != target->Cols()) SetError(kErrMatSizeMismatch);
      rows = 1;
      cols = target->Cols();
    } else {
      row = a;
      col = b;
    }
    if (ErrorCode()) return {};
    if (row < 0 || col < 0 || row >= target->Rows() || col >= target->Cols()) {
      SetError(kErrMatIndexRange);
      return {};
    }
    if (row + rows > target->Rows() || col + cols > target->Cols()) {
      SetError(kErrMatSizeMismatch);
      return {};
    }
    const std::vector<double> values = id == kMatPlace ? std::vector<double>() : std::vector<double>(source->begin(), source->end());
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i)
        target->At(row + i, col + j) = id == kMatPlace ? source->Value(j, i) : values[static_cast<size_t>(i + j)];
    target->MarkModified();
    return ObjectRef{target, 0};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

ObjectRef extraction_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 5)) return {};
  const double d1 = eval_arg_double(node, 1, 1, false), d2 = eval_arg_double(node, 2, 1, false);
  const double d3 = eval_arg_double(node, 3, 0, false), d4 = eval_arg_double(node, 4, 0, false);
  if (ErrorCode()) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const BaseMatrix* m = as_matrix(v.obj);
  BaseMatrix* out = nullptr;
  if (!m) {
    function_operand_error(v.obj ? object_ref_type(v) : 227, kObjMatrix, v.obj ? v.obj->GetName() : vstring());
  } else {
    const int rows = m->Rows(), cols = m->Cols();
    switch (id) {
      case kColExtract: case kRowExtract: {
        const int k = static_cast<int>(d1) - 1;
        if (k < 0 || k >= (id == kColExtract ? cols : rows)) SetError(kErrMatIndexRange);
        else if (id == kColExtract) out = block(*m, 0, k, rows - 1, k);
        else out = block(*m, k, 0, k, cols - 1);
        if (out && out->TypeCode() == kObjMatrix) {  // a one-element result keeps its vector kind
          delete out;
          out = new Vector(1, id == kColExtract, false);
          out->Payload()[0] = m->Value(id == kColExtract ? k : 0, id == kColExtract ? 0 : k);
        }
        break;
      }
      case kSubExtract: {
        const int r1 = static_cast<int>(d1) - 1, c1 = static_cast<int>(d2) - 1;
        const int r2 = d3 == 0 ? rows - 1 : static_cast<int>(d3) - 1, c2 = d4 == 0 ? cols - 1 : static_cast<int>(d4) - 1;
        if (r1 < 0 || c1 < 0 || r2 >= rows || c2 >= cols || r1 > r2 || c1 > c2) SetError(kErrMatIndexRange);
        else out = block(*m, r1, c1, r2, c2);
        break;
      }
      case kMainDiagonal: {
        const int n = std::min(rows, cols);
        out = new Vector(n, true, false);
        for (int i = 0; i < n; ++i) out->Payload()[i] = m->Value(i, i);
        break;
      }
      case kVec: case kVech: {
        std::vector<double> values;
        for (int j = 0; j < cols; ++j)
          for (int i = id == kVech ? j : 0; i < rows; ++i) values.push_back(m->Value(j, i));
        out = new Vector(static_cast<int>(values.size()), true, false);
        std::copy(values.begin(), values.end(), out->begin());
        break;
      }
      default: break;
    }
  }
  object_ref_release(v);
  return owned(out);
}

// A whole-number dimension from 1 up; error 606 otherwise.
int dimension(const ObjectRef& v) {
  const double x = object_ref_scalar(v);
  if (IsNA(x) || x < 1 || x > 2147483647.0 || x != std::floor(x)) {
    SetError(kErrIntegerExpected);
    return 0;
  }
  return static_cast<int>(x);
}

ObjectRef reshape_function(Node& node) {
  const int id = node.kind;
  if (!evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  if (!check_argument_count(node, id == kUnvech ? 1 : 2, id == kUnvech ? 1 : 3)) return {};
  try {
    ArgList args(node);
    const ObjectRef& first = args.Get(0);
    const int kind = object_ref_type(first);
    const bool vectorWanted = id != kReshape;
    if (vectorWanted ? kind != kObjVector : (kind != kObjMatrix && kind != kObjVector)) {
      function_operand_error(first.obj ? kind : 227, vectorWanted ? kObjVector : kObjMatrix);
      return {};
    }
    const BaseMatrix& m = *as_matrix(first.obj);
    const int total = m.Length();
    if (id == kUnvech) {
      const double n = (std::sqrt(8.0 * total + 1) - 1) / 2;
      if (n != std::floor(n)) {
        SetError(kErrMatSizeError);
        return {};
      }
      auto* out = new TriangularMatrix(static_cast<int>(n));
      std::copy(m.begin(), m.end(), out->begin());
      return ObjectRef{out, 1};
    }
    for (int i = 1; i < args.Count(); ++i)
      if (object_ref_type(args.Get(i)) != kObjScalar) {
        function_operand_error(object_ref_type(args.Get(i)), kObjScalar);
        return {};
      }
    const int rows = dimension(args.Get(1));
    if (ErrorCode()) return {};
    if (total % rows != 0) {
      SetError(kErrMatSizeError);
      return {};
    }
    const int cols = total / rows;
    if (args.Has(2)) {
      const int wanted = dimension(args.Get(2));
      if (ErrorCode()) return {};
      if (wanted != cols) {
        SetError(kErrMatSizeError);
        return {};
      }
    }
    auto* out = new Matrix(cols, rows, false);
    std::copy(m.begin(), m.end(), out->begin());
    return ObjectRef{out, 1};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

ObjectRef product_function(Node& node) {
  if (!check_argument_count(node, 2, 2)) return {};
  try {
    ArgList args(node);
    if (!check_operand_kind_range(args.Get(0), kObjVector, kObjVector)) return {};
    if (!check_operand_kind_range(args.Get(1), kObjVector, kObjVector)) return {};
    const BaseMatrix* a = as_matrix(args.Get(0).obj);
    const BaseMatrix* b = as_matrix(args.Get(1).obj);
    if (!a || !b) {
      SetError(kErrMatNotAvailable);
      return {};
    }
    if (node.kind == kOuter) return owned(outer_product(*a, *b));
    if (a->Length() != b->Length()) {
      SetError(kErrMatSizesDiffer);
      return {};
    }
    double s = 0;
    for (int i = 0; i < a->Length(); ++i) s += a->begin()[i] * b->begin()[i];
    return ObjectRef{scalar_ring_next(s), 0};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

ObjectRef replace_function(Node& node) {
  if (!check_argument_count(node, 3, 3)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  const double from = ErrorCode() ? dNA : eval_arg_double(node, 1, dNA, true);
  const double to = ErrorCode() ? dNA : eval_arg_double(node, 2, dNA, true);
  ObjectRef result = ErrorCode() ? ObjectRef{} : copy_object_value(v);
  object_ref_release(v);
  if (ErrorCode()) {
    object_ref_release(result);
    return {};
  }
  for (double& x : *as_matrix(result.obj))
    if (IsNA(from) ? IsNA(x) : x == from) x = to;
  return result;
}

}  // namespace

void register_placement_functions() {
  register_function_family({kColPlace, kRowPlace, kMatPlace}, place_procedure);
  register_function_family({kColExtract, kRowExtract, kSubExtract, kMainDiagonal, kVec, kVech}, extraction_function);
  register_function_family({kReshape, kUnvec, kUnvech}, reshape_function);
  register_function_family({kOuter, kDot}, product_function);
  register_function_family({kReplace}, replace_function);
}
