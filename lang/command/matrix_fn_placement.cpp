// Placement of vectors and blocks into matrices (COLPLACE, ROWPLACE, MATPLACE), extraction of
// columns, rows, blocks, diagonals and stacked forms, reshaping, outer and inner products and
// the replacement of values.
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "lang/command/declarations.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// Handles calls that place, extract, reshape and multiply matrix operands, or replace values in a
// copy. Each handler gets a call node, checks its argument count and tells the functions of its
// family apart by node.kind. Failures are left in the shared error state and an empty reference is
// returned. A reference carries 1 beside a newly allocated object and 0 beside an existing one,
// such as a placement target or a scalar from the ring.
enum Id : int {
  kColPlace = 603, kRowPlace = 630, kMatPlace = 634, kColExtract = 1518, kRowExtract = 1648, kSubExtract = 1665,
  kMainDiagonal = 1581, kVec = 1582, kVech = 1583, kReshape = 1647, kUnvec = 1585, kUnvech = 1584, kOuter = 1533,
  kDot = 1550, kReplace = 1646,
};

// Settles the end of a build that may have failed: with an error set the object is deleted and an
// empty reference returned. A null m is fine on that path, since deleting null does nothing.
ObjectRef owned(BaseMatrix* m) { return ErrorCode() ? (delete m, ObjectRef{}) : ObjectRef{m, 1}; }

// An operation of the object's own kind: the sym form or the general one.
template <typename Operation>
BaseMatrix* by_kind(const BaseMatrix& m, Operation operation) {
  if (const auto* sym = dynamic_cast<const TriangularMatrix*>(&m)) return operation(*sym);
  // The cast is unchecked, so whatever is not a TriangularMatrix must be a Matrix. The operation
  // is compiled for both types and may use only what both offer.
  return operation(static_cast<const Matrix&>(m));
}

// Writes the source into the target itself, so the caller's matrix changes and the returned
// reference names that same object.
ObjectRef place_procedure(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 2, id == kMatPlace ? 4 : 3)) return {};
  try {
    ArgList args(node);
    // Positions count from 1 in the language and from 0 here, so 3 becomes 2; an omitted position
    // means the first.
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
    // A sym source is placed in its full form.
    std::unique_ptr<Matrix> expanded;
    if (source->TypeCode() == kObjSym) {
      // source only points at the expanded copy, so expanded is declared outside this block to
      // keep it alive until the placement call.
      expanded = full_matrix(*source);
      source = expanded.get();
    }
    // PlaceSubMatrix takes the two offsets in the reverse of the call's order: the fourth argument
    // (b) comes before the third (a).
    const bool placed = id == kColPlace   ? target->SetColumn(source, a)
                        : id == kRowPlace ? target->SetRow(source, a)
                                          : target->PlaceSubMatrix(source, b, a);
    return placed ? ObjectRef{target, 0} : ObjectRef{};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

ObjectRef extraction_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 5)) return {};
  // The numbers are read before the operand, so an error in one of them returns while there is no
  // object to release.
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
    const int k = static_cast<int>(d1) - 1;
    out = by_kind(*m, [&](const auto& source) -> BaseMatrix* {
      switch (id) {
        case kColExtract: return source.Column(k);
        case kRowExtract: return source.Row(k);
        // The call's order is swapped in each pair: arguments (m, 2, 3, 5, 6) become SubMatrix(2,
        // 1, 5, 4). An end of 0, also the default, is passed as -1.
        case kSubExtract:
          return source.SubMatrix(static_cast<int>(d2) - 1, k, d4 == 0 ? -1 : static_cast<int>(d4) - 1,
                                  d3 == 0 ? -1 : static_cast<int>(d3) - 1);
        case kMainDiagonal: return source.Diagonal(nullptr);
        case kVec: return source.Vec();
        default: return source.Vech();
      }
    });
  }
  object_ref_release(v);
  return owned(out);
}

// A whole-number dimension from 1 up; error 606 otherwise.
int dimension(const ObjectRef& v) {
  const double x = object_ref_scalar(v);
  // The upper bound is the largest int, which keeps the cast below in range; 2.5 fails the floor
  // test.
  if (IsNA(x) || x < 1 || x > 2147483647.0 || x != std::floor(x)) {
    SetError(kErrIntegerExpected);
    return 0;
  }
  return static_cast<int>(x);
}

// Copies the elements in storage order into a new object of another shape; no element is reordered
// or recomputed.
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
      // Solves n(n + 1) / 2 = total for the order n. A total of 6 gives (7 - 1) / 2 = 3, while 5
      // gives about 2.7 and a size error. The factor 8.0 keeps the product out of int arithmetic.
      const double n = (std::sqrt(8.0 * total + 1) - 1) / 2;
      if (n != std::floor(n)) {
        SetError(kErrSizeError);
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
    // This test has to precede the remainder: dimension returns 0 on failure, and an integer
    // remainder by 0 is undefined.
    if (ErrorCode()) return {};
    if (total % rows != 0) {
      SetError(kErrSizeError);
      return {};
    }
    // The column count follows from the length: 12 elements in 4 rows give 3 columns. A third
    // argument can only confirm that number, not change it.
    const int cols = total / rows;
    if (args.Has(2)) {
      const int wanted = dimension(args.Get(2));
      if (ErrorCode()) return {};
      if (wanted != cols) {
        SetError(kErrSizeError);
        return {};
      }
    }
    // The constructor takes columns first, then rows.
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
      SetError(kErrNotForThisType);
      return {};
    }
    if (node.kind == kOuter) return owned(outer_product(*a, *b));
    const auto* vector = dynamic_cast<const Vector*>(a);
    if (!vector) {
      SetError(kErrNotForThisType);
      return {};
    }
    const double s = vector->Dot(*b);
    if (ErrorCode()) return {};
    // The scalar comes from the ring and is returned with 0, unlike the new matrix of the outer
    // product.
    return ObjectRef{scalar_ring_next(s), 0};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

ObjectRef replace_function(Node& node) {
  if (!check_argument_count(node, 3, 3)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  // Once an error is set the later steps are skipped, so the single release of v below serves
  // success and failure alike.
  const double from = ErrorCode() ? dNA : eval_arg_double(node, 1, dNA, true);
  const double to = ErrorCode() ? dNA : eval_arg_double(node, 2, dNA, true);
  ObjectRef result = ErrorCode() ? ObjectRef{} : copy_object_value(v);
  object_ref_release(v);
  if (ErrorCode()) {
    object_ref_release(result);
    return {};
  }
  // The replacement runs on the copy, which leaves the operand's own values untouched.
  as_matrix(result.obj)->ReplaceValue(from, to);
  return result;
}

}  // namespace

void register_placement_functions() {
  register_function_family({kColPlace, kRowPlace, kMatPlace}, place_procedure);
  // extraction_function runs Vech for an id without a case of its own, so an id added here needs a
  // case there as well.
  register_function_family({kColExtract, kRowExtract, kSubExtract, kMainDiagonal, kVec, kVech}, extraction_function);
  register_function_family({kReshape, kUnvec, kUnvech}, reshape_function);
  register_function_family({kOuter, kDot}, product_function);
  register_function_family({kReplace}, replace_function);
}
