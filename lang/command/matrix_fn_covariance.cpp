// Covariance and correlation of the columns of a matrix (a new sym) or of two vectors or series
// (a number), and the index functions that list the 1-based positions where an element-wise
// comparison holds.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/dist_dispatch.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/matrix/text_compare.h"
#include "data/workfile/series/alpha_vector.h"
#include "data/workfile/series/series.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_fallbacks.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"

namespace {

constexpr int kFnCor = 1528;
constexpr int kFnCov = 1529;
constexpr int kFnCovS = 1530;

// The statistic of the columns over the rows free of NA, as a new sym (null on error).
template <typename Source>
TriangularMatrix* column_statistic(int id, const Source& columns) {
  // The flag is false for kFnCovS alone; the correlation starts from the same covariance as
  // kFnCov. The unique_ptr frees that covariance on return, so CovToCorr has to hand back a
  // separate object.
  std::unique_ptr<TriangularMatrix> cov(columns.Covariance(id != kFnCovS));
  if (!cov || id != kFnCor) return cov.release();
  return cov->CovToCorr();
}

// The caller must pass a sym or a full matrix: whatever is not a TriangularMatrix is cast to
// Matrix without a check.
TriangularMatrix* matrix_statistic(int id, const BaseMatrix& m) {
  if (const auto* sym = dynamic_cast<const TriangularMatrix*>(&m)) return column_statistic(id, *sym);
  return column_statistic(id, static_cast<const Matrix&>(m));
}

// The statistic of two columns of equal length.
double pair_statistic(int id, const std::vector<double>& a, const std::vector<double>& b) {
  // A matrix of two columns is built so that pairs use the same computation, NA rows included, as
  // whole matrices. It is sized by a, so b must have the same length or the second copy would not
  // fit the column that starts at a.size().
  Matrix pair(2, static_cast<int>(a.size()), false);
  std::copy(a.begin(), a.end(), pair.begin());
  std::copy(b.begin(), b.end(), pair.begin() + a.size());
  std::unique_ptr<TriangularMatrix> s(column_statistic(id, pair));
  // The element off the diagonal relates the two columns; for kFnCor with 1, 2, 3 and 2, 4, 6 it
  // is 1. The diagonal would only describe each column by itself.
  return s ? s->At(1, 0) : dNA;
}

// A series argument, optionally written name(k).
bool read_series_argument(Node& node, int i, ObjectRef& value, int& offset) {
  offset = 0;
  Node* child = node.Child(i);
  if (child && child->kind == kNodeElementRef && child->ChildCount() == 2 && child->Child(0)) {
    ObjectRef name = evaluate_node(*child->Child(0));
    if (!ErrorCode() && dynamic_cast<series*>(name.obj)) {
      // The reference moves to the caller before the offset is read, so the caller has to release
      // it even when this returns false.
      value = name;
      offset = eval_arg_int(*child, 1, 0, true);
      return !ErrorCode();
    }
    // A name that is not a series, as in v(2) for a vector, is dropped here, and the whole element
    // reference is evaluated below instead.
    object_ref_release(name);
    if (ErrorCode()) return false;
  }
  value = eval_arg(node, i, true);
  return !ErrorCode();
}

void invalid_object_type(const ObjectRef& v) {
  const int kind = object_ref_type(v);
  vstring name = capitalised_type_word(kind);
  // The object's name follows the kind when it has one; string objects are reported by kind alone.
  if (v.obj && kind != kObjStringObj && !v.obj->GetName().isNull()) name += " " + v.obj->GetName();
  SetErrorText(kErrInvalidObjectType, name, "");
}

// Gives the node to the handler that was registered before this one, with the error state cleared
// so that it starts afresh. Without such a handler a nonzero code is raised, and code 0 leaves the
// pending error as it stands.
ObjectRef fall_back_or(Node& node, int code) {
  if (FunctionHandler earlier = earlier_function_handler(node.kind)) {
    ClearError();
    return earlier(node);
  }
  if (code) SetError(code);
  return {};
}

// Chooses by the kind of the first argument: a matrix or sym alone gives a sym, while a vector,
// coef or series needs a second operand and gives a number. What it does not handle itself goes to
// the earlier handler, and the first reference is released before that happens because the handler
// receives only the node.
ObjectRef covariance_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 3)) return {};
  if (!evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  ObjectRef first;
  int firstOffset = 0;
  if (!read_series_argument(node, 0, first, firstOffset)) {
    object_ref_release(first);
    return fall_back_or(node, 0);
  }
  const int kind = object_ref_type(first);
  ObjectRef result;
  if (kind == kObjMatrix || kind == kObjSym) {
    if (node.ChildCount() > 1) {
      SetError(kErrTooManyArguments);
    } else {
      const BaseMatrix& m = *as_matrix(first.obj);
      TriangularMatrix* out = matrix_statistic(id, m);
      // Both sides of the result stand for the columns of the source, so the column labels become
      // its row labels.
      if (out && m.HasColumnLabels()) out->SetRowLabels(m.ColumnLabels().optr());
      if (out) result = ObjectRef{out, 1};
    }
  } else if (kind == kObjVector || kind == kObjCoef || kind == kObjSeries) {
    const bool isSeries = kind == kObjSeries;
    if (node.ChildCount() < 2) {
      SetError(kErrMoreArguments);
    } else if (node.ChildCount() > 2) {
      // A sample as third argument is served by the series statistics bridge.
      object_ref_release(first);
      return fall_back_or(node, kErrNotForThisType);
    } else {
      ObjectRef second;
      int secondOffset = 0;
      if (read_series_argument(node, 1, second, secondOffset)) {
        const int kind2 = object_ref_type(second);
        std::vector<std::vector<double>> columns(2);
        // Series pair with series, and vectors or coefs with each other; a mixture is an error
        // because a series is read over the sample and a vector by position.
        if (isSeries && kind2 == kObjSeries) {
          columns[0] = series_sample_values(*dynamic_cast<series*>(first.obj), firstOffset);
          columns[1] = series_sample_values(*dynamic_cast<series*>(second.obj), secondOffset);
        } else if (!isSeries && (kind2 == kObjVector || kind2 == kObjCoef)) {
          const BaseMatrix& a = *as_matrix(first.obj);
          const BaseMatrix& b = *as_matrix(second.obj);
          // Only the error is set here; the copies below still run. The ErrorCode test ahead of
          // pair_statistic is what keeps columns of unequal length out of it.
          if (a.Length() != b.Length()) SetError(kErrSizeMismatch);
          columns[0].assign(a.begin(), a.end());
          columns[1].assign(b.begin(), b.end());
        } else {
          argument_kind_error(second, kind, kObjNoType);
        }
        if (!ErrorCode()) result = ObjectRef{scalar_ring_next(pair_statistic(id, columns[0], columns[1])), 0};
      }
      // Reached after a failed read too, since that may have left a reference in second.
      object_ref_release(second);
    }
  } else {
    object_ref_release(first);
    if (earlier_function_handler(id)) return fall_back_or(node, 0);
    // The first reference is already gone, so the argument is evaluated once more, only to name
    // its kind in the error.
    ObjectRef again = eval_arg(node, 0, true);
    if (!ErrorCode()) invalid_object_type(again);
    object_ref_release(again);
    return {};
  }
  object_ref_release(first);
  if (ErrorCode()) {
    object_ref_release(result);
    return {};
  }
  return result;
}

// ---- positions of comparison hits ----

int comparison_code(int id) {
  // Maps each index function to the element-wise comparison it is built on. The two NA tests have
  // no entry because index_function answers them without a comparison.
  switch (id) {
    case kFnIEEQ: return kFnEEQ;
    case kFnIEEQNA: return kFnEEQNA;
    case kFnIEGE: return kFnEGE;
    case kFnIEGT: return kFnEGT;
    case kFnIELE: return kFnELE;
    case kFnIELT: return kFnELT;
    case kFnIENEQ: return kFnENEQ;
    case kFnIENEQNA: return kFnENEQNA;
    default: return 0;
  }
}

// A comparison that the library gives as 0/1 also counts NA operands as a hit, as the index
// functions require.
double compare(int code, double a, double b) {
  // kFnEEQNA and kFnENEQNA are not listed, so they reach dist_call2 even with NA operands and
  // their answer stands.
  if ((code == kFnEGE || code == kFnEGT || code == kFnELE || code == kFnELT || code == kFnEEQ || code == kFnENEQ) &&
      (IsNA(a) || IsNA(b)))
    return dNA;
  return dist_call2(a, b, code);
}

// The 1-based positions as a new column vector.
ObjectRef positions_vector(const std::vector<double>& hits) {
  auto* out = new Vector(static_cast<int>(hits.size()), true, false);
  std::copy(hits.begin(), hits.end(), out->begin());
  return ObjectRef{out, 1};
}

// An svector compared with an svector of its length or with a text standing for every element.
ObjectRef svector_positions(ArgList& args, int id, bool naTest) {
  // The caller has checked that the first argument is an svector, which this unchecked cast
  // depends on.
  const auto& left = *static_cast<const vecAlpha*>(args.Get(0).obj);
  std::unique_ptr<vecAlpha> expanded;
  const vecAlpha* right = nullptr;
  if (!naTest) {
    const ObjectRef& y = args.Get(1);
    const int kind = object_ref_type(y);
    if (kind == kObjSVector) {
      right = static_cast<const vecAlpha*>(y.obj);
    } else if (kind == kObjString || kind == kObjStringObj) {
      // A single text is repeated to the length of the left side, so that one comparison routine
      // serves both forms. The copy is held at function level because right points into it until
      // the comparison is done.
      expanded = std::make_unique<vecAlpha>(left.Count(), 1);
      expanded->FillAll(object_ref_text(y));
      right = expanded.get();
    } else {
      argument_kind_error(y, kObjSVector, kObjNoType);
      return {};
    }
  }
  // Entries that are zero or above are 0-based hit positions and negative ones are skipped: 0, -1,
  // 2 gives positions 1 and 3. The error test comes before the entries are read.
  std::unique_ptr<Vector> entries(svector_compare(left, right, id));
  if (ErrorCode()) return {};
  std::vector<double> hits;
  for (const double e : *entries)
    if (e >= 0) hits.push_back(e + 1);
  return positions_vector(hits);
}

// Lists where the test holds, in ascending order. An svector takes its own path; for numeric
// operands the right side is first spread into a list as long as x, so one loop serves scalars,
// matrices and NA tests.
ObjectRef index_function(Node& node) {
  const int id = node.kind;
  const bool naTest = id == kFnIEISNA || id == kFnIENISNA;
  if (!check_argument_count(node, 1, naTest ? 1 : 2)) return {};
  try {
    ArgList args(node);
    if (args.Kind(0) == kObjSVector) return svector_positions(args, id, naTest);
    const BaseMatrix* x = naTest ? static_cast<BaseMatrix*>(args.VectorArg(0)) : args.MatrixArg(0);
    if (!naTest && !args.Has(1)) args.Get(1);
    const bool rowVector = x->TypeCode() == kObjRowVector;
    // A row vector has many columns but still one line of elements, so it is let through.
    if (x->Cols() != 1 && !rowVector) {
      SetError(kErrSingleColumn);
      return {};
    }
    const int n = x->Length();
    std::vector<double> other(static_cast<size_t>(n), dNA);
    if (!naTest) {
      const ObjectRef& y = args.Get(1);
      if (object_ref_type(y) == kObjScalar) {
        std::fill(other.begin(), other.end(), object_ref_scalar(y));
      } else {
        const BaseMatrix* ym = args.MatrixArg(1);
        // The shapes must agree, not just the lengths: a row vector of 3 does not match a column
        // vector of 3.
        if (ym->Rows() != x->Rows() || ym->Cols() != x->Cols()) {
          SetError(kErrSizesDoNotMatch);
          return {};
        }
        other.assign(ym->begin(), ym->end());
      }
    }
    std::vector<double> hits;
    for (int i = 0; i < n; ++i) {
      const double e = (*x).begin()[i];
      // Comparing the two truth values covers both NA tests: for kFnIEISNA an NA element is a hit,
      // for kFnIENISNA any other element is.
      const double c = naTest ? ((id == kFnIEISNA) == IsNA(e) ? 1.0 : 0.0) : compare(comparison_code(id), e, other[i]);
      // An unknown comparison counts as a hit. For kFnIEGT with 1, NA, 5 against 2 the comparisons
      // are 0, NA and 1, so the positions are 2 and 3.
      if (IsNA(c) || c != 0) hits.push_back(i + 1);
    }
    return positions_vector(hits);
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_covariance_functions() {
  // The statistics must be registered in the way that keeps the earlier handlers, since
  // fall_back_or looks them up; the index functions have no fallback and use the plain
  // registration.
  register_family_keeping_earlier({kFnCor, kFnCov, kFnCovS}, covariance_function);
  register_function_family({kFnIEEQ, kFnIEEQNA, kFnIEGE, kFnIEGT, kFnIELE, kFnIELT, kFnIENEQ, kFnIENEQNA, kFnIEISNA,
                            kFnIENISNA},
                           index_function);
}
