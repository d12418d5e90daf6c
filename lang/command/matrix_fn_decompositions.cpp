// Linear algebra called as functions: the solution of a square system, the Moore-Penrose
// inverse, quadratic forms and inner products.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_cross_products.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"

namespace {

// Solves square systems and computes pseudo-inverses, quadratic forms and inner products for the
// command language. One registered handler checks the argument count and, for two of the
// functions, an open page, then gathers the arguments and passes them to the worker for the node's
// kind. Workers test object kinds, missing values or shapes before they compute, and report
// refusal by setting the error state and returning an empty reference. Matrix results are newly
// allocated, while single numbers go through the scalar ring. This constant is the spacing of
// doubles at 1, the default tolerance for symmetric pseudo-inverses.
constexpr double kEpsilon = 2.220446049250313e-16;

enum Id : int { kInner = 1608, kPInverse = 1621, kQForm = 1639, kSolveSystem = 1659 };

// The order of the tests decides which error the user sees. A right-hand matrix containing NA is
// reported for the NA, and only one without NA gets as far as the message that a vector is needed.
ObjectRef solve_system(ArgList& args) {
  const ObjectRef& a = args.Get(0);
  const ObjectRef& b = args.Get(1);
  const int kindA = object_ref_type(a), kindB = object_ref_type(b);
  if ((kindA != kObjSym && kindA != kObjMatrix) || kindB < kObjVector) {
    SetError(kErrSolveMatrix);
    return {};
  }
  const BaseMatrix& am = *as_matrix(a.obj);
  const BaseMatrix* bm = as_matrix(b.obj);
  if (!bm || am.HasNA() || bm->HasNA()) {
    SetError(bm ? kErrNAFound : kErrSolveMatrix);
    return {};
  }
  if (kindB != kObjVector) {
    SetError(kErrSolveVector);
    return {};
  }
  const int n = am.Rows();
  if (n != am.Cols()) {
    SetError(kErrNotSquare);
    return {};
  }
  if (bm->Length() != n) {
    SetError(kErrSizesDoNotMatch);
    return {};
  }
  // A null result means the solve failed and is passed on as an empty reference.
  Vector* x = matrix_solve(am, *bm);
  if (!x) return {};
  return ObjectRef{x, 1};
}

ObjectRef pseudo_inverse(ArgList& args) {
  const ObjectRef& a = args.Get(0);
  const int kind = object_ref_type(a);
  if (kind != kObjSym && kind != kObjMatrix && kind != kObjVector) {
    SetErrorText(kErrNotValidObject, "\"" + (a.obj ? a.obj->GetName() : vstring()) + "\"",
                 "valid object for computing a Moore-Penrose inverse.");
    return {};
  }
  const BaseMatrix& m = *as_matrix(a.obj);
  if (m.HasNA()) {
    SetError(kErrNAFound);
    return {};
  }
  // A negative value marks a tolerance that was not given. User tolerances below zero are refused
  // below, so the marker stays unambiguous, and an explicit 0 is accepted.
  double tol = -1;
  if (args.Has(1)) {
    if (object_ref_type(args.Get(1)) != kObjScalar) {
      argument_kind_error(args.Get(1), kObjScalar, kObjNoType);
      return {};
    }
    tol = object_ref_scalar(args.Get(1));
    if (tol < 0) {
      SetError(kErrNonNegative);
      return {};
    }
  }
  // Symmetric input keeps its triangular storage and gives a symmetric result. This routine has no
  // flag for a default tolerance, so kEpsilon is filled in here; the general routine further down
  // is told through its last argument.
  if (kind == kObjSym) {
    auto out = std::make_unique<TriangularMatrix>(m.Rows());
    static_cast<const TriangularMatrix&>(m).SymPseudoInverse(*out, tol < 0 ? kEpsilon : tol, false);
    return ErrorCode() ? ObjectRef{} : ObjectRef{out.release(), 1};
  }
  // Vectors and matrices are both brought to a full Matrix, so one routine serves them.
  std::unique_ptr<Matrix> copy = full_matrix(m);
  // The inverse has the transposed shape: for a 3 x 2 argument the result has 3 columns and 2
  // rows.
  auto result = std::make_unique<Matrix>(m.Rows(), m.Cols(), true);  // cols x rows
  if (!copy->PseudoInverseInto(*result, tol, tol < 0)) return {};
  return ObjectRef{result.release(), 1};
}

// Computes x'Sx for a symmetric S of order n and an x with n rows. A vector gives a number; a 3 x
// 2 matrix with S of order 3 gives a symmetric result of order 2. An exception from reading the
// first argument is caught in decomposition_function.
ObjectRef quadratic_form(ArgList& args) {
  TriangularMatrix* s = args.SymArg(0);
  const ObjectRef& x = args.Get(1);
  const int kind = object_ref_type(x);
  if (kind != kObjSym && kind != kObjMatrix && kind != kObjVector) {
    SetErrorText(operand_error_code('('), capitalised_type_word(x.obj ? kind : 227), "matrix, vector or sym");
    return {};
  }
  const BaseMatrix& xm = *as_matrix(x.obj);
  const int n = s->Order();
  if (xm.Rows() != n) {
    SetError(kErrSizeMismatch);
    return {};
  }
  if (kind == kObjVector) {
    // The return value is a plain double, so a failure can be seen only in the error state.
    const double q = quad_form_sym(*s, xm);
    if (ErrorCode()) return {};
    return ObjectRef{scalar_ring_next(q), 0};
  }
  auto out = std::make_unique<TriangularMatrix>(xm.Cols());
  // This calls a different overload, with three operands, and is not a recursion.
  if (!quadratic_form(*s, xm, *out)) return {};
  return ObjectRef{out.release(), 1};
}

// The moments of a group's series over a sample (the page's by default) narrowed to the
// observations where every member, at its lag or lead, has a value.
ObjectRef group_moments(ArgList& args, const series_list& group) {
  const sample* given = nullptr;
  if (args.Has(1)) {
    given = dynamic_cast<const sample*>(args.Get(1).obj);
    if (!given) {
      SetError(kErrIllegalSample);
      return {};
    }
  }
  workfile* page = group.Page();
  // The page matters only when no sample was passed, because its current sample is then the
  // default.
  if (!given && (!page || !page->CurrentSample())) {
    SetError(kErrNoWorkfile);
    return {};
  }
  // Works on a copy, since the narrowing on the next line would otherwise change the page's
  // current sample or the caller's object.
  sample over(given ? *given : *page->CurrentSample());
  over.AdjustForList(group, 0);
  // An empty group still gets a matrix of order 1 to construct.
  auto out = std::make_unique<TriangularMatrix>(std::max(group.Count(), 1));
  if (ErrorCode() || !out->MomentsFromGroup(group, over)) return {};
  return ObjectRef{out.release(), 1};
}

// Picks the product by the kind of the first argument, testing numeric series before anything
// else. The dispatcher lets three arguments through, but a third is refused here, with one error
// for series and another for the remaining kinds.
ObjectRef inner_product(Node& node, ArgList& args) {
  const ObjectRef& x = args.Get(0);
  const int kind = object_ref_type(x);
  if (auto* s = dynamic_cast<const series*>(x.obj); s && !s->IsAlpha()) {
    if (node.ChildCount() > 2) {
      SetError(kErrNotForThisType);
      return {};
    }
    // Without a second series the product is of s with itself, so values 1, 2, 3 give 14.
    const series* y = s;
    if (args.Has(1)) {
      y = dynamic_cast<const series*>(args.Get(1).obj);
      if (!y || y->IsAlpha()) {
        argument_kind_error(args.Get(1), kObjSeries, kObjNoType);
        return {};
      }
    }
    // Both are read with the same sample argument. The loop is bounded by the length of a alone,
    // so b must be at least as long.
    const std::vector<double> a = series_sample_values(*s, 0), b = series_sample_values(*y, 0);
    double acc = 0;
    for (size_t i = 0; i < a.size(); ++i) acc += a[i] * b[i];
    return ObjectRef{scalar_ring_next(acc), 0};
  }
  if (node.ChildCount() > 2) {
    SetError(kErrTooManyArguments);
    return {};
  }
  if (kind == kObjScalar) {
    const double v = object_ref_scalar(x);
    return ObjectRef{scalar_ring_next(v * v), 0};
  }
  if (const auto* group = dynamic_cast<const series_list*>(x.obj); group && kind == kObjGroup)
    return group_moments(args, *group);
  if (kind < kObjSym) {
    SetError(kErrInnerKind);
    return {};
  }
  if (const auto* sym = dynamic_cast<const TriangularMatrix*>(x.obj); sym && kind == kObjSym) {
    // The null partner asks for the product of the matrix with itself. The returned object is
    // passed on to the caller, and null becomes an empty reference.
    TriangularMatrix* out = sym->CrossProduct(nullptr);
    return out ? ObjectRef{out, 1} : ObjectRef{};
  }
  if (const auto* m = dynamic_cast<const Matrix*>(x.obj); m && kind == kObjMatrix) {
    TriangularMatrix* out = m->CrossProduct(nullptr);
    return out ? ObjectRef{out, 1} : ObjectRef{};
  }
  // Other kinds from 42 up take the vector product; one that holds no numbers is refused like a
  // kind that needs a vector partner.
  const auto* v = dynamic_cast<const Vector*>(x.obj);
  // Starts as v itself, so a lone vector gives its sum of squares.
  const BaseMatrix* y = v;
  if (args.Has(1)) {
    // A second argument must be exactly a vector. It is tested before v, so when both are wrong
    // the error names the second.
    y = object_ref_type(args.Get(1)) == kObjVector ? as_matrix(args.Get(1).obj) : nullptr;
    if (!y) {
      argument_kind_error(args.Get(1), kObjVector, kObjNoType);
      return {};
    }
  }
  // Must come before the Dot call, which would otherwise go through a null v. A lone argument must
  // also be of vector kind, not merely stored as a Vector.
  if (!v || (!args.Has(1) && kind != kObjVector)) {
    argument_kind_error(x, kObjVector, kObjNoType);
    return {};
  }
  const double dot = v->Dot(*y);
  if (ErrorCode()) return {};
  return ObjectRef{scalar_ring_next(dot), 0};
}

ObjectRef decomposition_function(Node& node) {
  const int id = node.kind;
  const char* name = id == kPInverse ? "Moore-Penrose inverse" : nullptr;
  // The inner product takes 1 to 3 arguments, the pseudo-inverse 1 or 2, and the other two exactly
  // 2.
  if (!check_argument_count(node, id == kInner || id == kPInverse ? 1 : 2, id == kInner ? 3 : 2, name)) return {};
  if ((id == kQForm || id == kInner) && !evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  try {
    ArgList args(node);
    switch (id) {
      case kSolveSystem: return solve_system(args);
      case kPInverse: return pseudo_inverse(args);
      case kQForm: return quadratic_form(args);
      // The inner product is the default branch, so a kind registered below without its own case
      // would run as one.
      default: return inner_product(node, args);
    }
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_decomposition_functions() {
  register_function_family({kInner, kPInverse, kQForm, kSolveSystem}, decomposition_function);
}
