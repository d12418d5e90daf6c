// Factorisations called as functions: singular value (compact and full), LU and QR
// decompositions, the sweep operator and a least-squares regression table. Extra factors go to
// matrix objects the caller names as further arguments; the first factor is the value.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/symm_matrix.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

enum Id : int {
  kLU = 1613,
  kQR = 1640,
  kRegress = 1644,
  kReverseSweep = 1653,
  kSvd = 1668,
  kSvdFull = 1669,
  kSweep = 1670
};

[[noreturn]] void fail(int32_t code) {
  SetError(code);
  throw NodeArgumentError{};
}

bool is_decomposable(int kind) { return kind == kObjSym || kind == kObjMatrix || kind == kObjVector; }

// The object that argument i names, for writing a factor into. Nothing named is error 2103; a
// temporary value or a kind outside matrix (and vector when allowed) is error 207.
Matrix* output_argument(ArgList& args, int i, bool vectorAllowed, const char* detail = "") {
  const ObjectRef& value = args.Get(i, false);
  if (!value.obj) {
    ClearError();
    fail(kErrUndeclaredOutput);
  }
  if (ErrorCode()) throw NodeArgumentError{};
  const int kind = object_ref_type(value);
  if (value.owned || !(kind == kObjMatrix || (vectorAllowed && kind == kObjVector))) {
    SetErrorText(kErrBadDecomposition, "", detail);
    throw NodeArgumentError{};
  }
  return static_cast<Matrix*>(as_matrix(value.obj));
}

// Resizes an output factor (an object in use refuses, error pending) and copies a column-major
// rows x cols block into it; a vector output takes the block as its elements.
void write_factor(Matrix& out, int rows, int cols, const double* data) {
  const bool vector = dynamic_cast<Vector*>(&out) != nullptr;
  const int length = rows * cols;
  const bool sized = !vector                 ? out.Resize(cols, rows, 0.0, false)
                     : out.IsRowOriented() ? out.Resize(length, 1, 0.0, false)
                                           : out.Resize(1, length, 0.0, false);
  if (!sized)
    throw NodeArgumentError{};
  std::copy(data, data + static_cast<size_t>(rows) * cols, out.begin());
}

// The working copy of a decomposition's argument (a sym expanded, a vector as one column).
std::unique_ptr<Matrix> working_copy(const ObjectRef& value) {
  const int kind = object_ref_type(value);
  if (!value.obj || !is_decomposable(kind)) fail(kErrBadDecomposition);
  const BaseMatrix& m = *as_matrix(value.obj);
  if (m.HasNA()) fail(kErrNAFound);
  return full_matrix(m);
}

ObjectRef new_result(int rows, int cols, bool vector, const double* data) {
  BaseMatrix* out = vector ? static_cast<BaseMatrix*>(new Vector(rows, true, false))
                           : static_cast<BaseMatrix*>(new Matrix(cols, rows, false));
  std::copy(data, data + static_cast<size_t>(rows) * cols, out->begin());
  return ObjectRef{out, 1};
}

ObjectRef svd(ArgList& args) {
  const ObjectRef& a = args.Get(0);
  const bool vector = object_ref_type(a) == kObjVector;
  if (!is_decomposable(object_ref_type(a))) fail(kErrBadDecomposition);
  Matrix* w = args.Has(1) ? output_argument(args, 1, true) : nullptr;
  Matrix* v = args.Has(2) ? output_argument(args, 2, vector) : nullptr;
  std::unique_ptr<Matrix> work = working_copy(args.Get(0));
  const int m = work->Rows(), n = work->Cols(), k = std::min(m, n);
  Matrix u, s, vFactor;
  if (!work->SvdEconomy(u, s, vFactor)) throw NodeArgumentError{};
  if (w) write_factor(*w, k, 1, s.begin());
  if (v) write_factor(*v, n, k, vFactor.begin());
  return new_result(m, k, vector, u.begin());
}

ObjectRef svd_full(ArgList& args) {
  if (!is_decomposable(args.Kind(0))) fail(kErrBadDecomposition);
  std::unique_ptr<Matrix> work = working_copy(args.Get(0));
  const int m = work->Rows(), n = work->Cols();
  Matrix* sOut = args.Has(1) ? output_argument(args, 1, false, "- Matrix object required for singular values output")
                             : nullptr;
  Matrix* vOut = args.Has(2) ? output_argument(args, 2, n == 1) : nullptr;
  Matrix u, s, v;
  if (!work->SvdFull(u, s, v)) throw NodeArgumentError{};
  if (sOut) write_factor(*sOut, m, n, s.begin());
  if (vOut) write_factor(*vOut, n, n, v.begin());
  return new_result(m, m, false, u.begin());
}

ObjectRef lu(ArgList& args) {
  if (!is_decomposable(args.Kind(0))) fail(kErrBadDecomposition);
  Matrix* lOut = output_argument(args, 1, false);
  Matrix* uOut = output_argument(args, 2, false);
  std::unique_ptr<Matrix> work = working_copy(args.Get(0));
  Matrix p, l, u;
  if (!work->LuFactor(p, l, u)) throw NodeArgumentError{};
  write_factor(*lOut, l.Rows(), l.Cols(), l.begin());
  write_factor(*uOut, u.Rows(), u.Cols(), u.begin());
  return new_result(p.Rows(), p.Cols(), false, p.begin());
}

ObjectRef qr(ArgList& args) {
  const int kind = args.Kind(0);
  if (!is_decomposable(kind)) fail(kErrBadDecomposition);
  Matrix* rOut = nullptr;
  if (args.Has(1)) {
    rOut = output_argument(args, 1, false);
    if (kind == kObjVector) fail(kErrBadDecomposition);
  }
  Matrix* pOut = args.Has(2) ? output_argument(args, 2, false) : nullptr;
  std::unique_ptr<Matrix> work = working_copy(args.Get(0));
  Matrix q, r, p;
  if (!work->QrFactor(q, rOut ? &r : nullptr, pOut ? &p : nullptr)) throw NodeArgumentError{};
  if (rOut) write_factor(*rOut, r.Rows(), r.Cols(), r.begin());
  if (pOut) write_factor(*pOut, p.Rows(), p.Cols(), p.begin());
  return new_result(q.Rows(), q.Cols(), kind == kObjVector, q.begin());
}

// A packed view of a sym object's storage (the same packed lower layout).
SymmMatrix packed_view(TriangularMatrix& s) {
  SymmMatrix view;
  view.data = s.Payload();
  view.order = s.Order();
  return view;
}

ObjectRef sweep(ArgList& args, bool reverse) {
  const int kind = args.Kind(0);
  if (kind == kObjSym) {
    auto* s = static_cast<TriangularMatrix*>(as_matrix(args.Get(0).obj));
    const int r = args.IntArg(1);
    const int c = args.IntArgOr(2, r);
    const int first = std::min(r, c), last = std::max(r, c), n = s->Order();
    if (first < 1 || last > n) fail(kErrIndexRange);
    auto* out = new TriangularMatrix(n);
    std::copy(s->begin(), s->end(), out->begin());
    ObjectRef result{out, 1};
    SymmMatrix view = packed_view(*out);
    DblVector work(n);
    // A sym is swept forward under both names.
    for (int k = first - 1; k < last; ++k)
      if (!view.Sweep(k, work, false, nullptr, nullptr)) {
        object_ref_release(result);
        fail(kErrDivisionByZero);
      }
    return result;
  }
  if (kind != kObjMatrix) {
    function_operand_error(args.Get(0).obj ? kind : 227, kObjMatrix);
    throw NodeArgumentError{};
  }
  const BaseMatrix& a = *as_matrix(args.Get(0).obj);
  const int r = args.IntArg(1), c = args.IntArg(2);
  if (r < 1 || r > a.Rows() || c < 1 || c > a.Cols()) fail(kErrIndexRange);
  auto* out = new Matrix(a.Cols(), a.Rows(), false);
  std::copy(a.begin(), a.end(), out->begin());
  ObjectRef result{out, 1};
  DblMatrix view;
  view.data = out->Payload();
  view.rows = out->Rows();
  view.cols = out->Cols();
  view.ld = std::max(out->Rows(), 1);
  if (!view.SweepPivot(r - 1, c - 1, reverse, nullptr, nullptr)) {
    object_ref_release(result);
    fail(kErrDivisionByZero);
  }
  return result;
}

// Least squares of X's first column on the others (no constant added): b, se, t and p-value
// per regressor. The cross products are swept on the regressor block; a regressor whose pivot
// has fallen to 1e-12 of its sum of squares is collinear and gets coefficient 0 and NA statistics.
ObjectRef regress(ArgList& args) {
  const int kind = args.Kind(0);
  if (kind != kObjMatrix && kind != kObjVector && kind != kObjCoef && kind != kObjRowVector) {
    function_operand_error(args.Get(0).obj ? kind : 227, kObjMatrix);
    throw NodeArgumentError{};
  }
  const BaseMatrix& x = *as_matrix(args.Get(0).obj);
  Vector* residualsOut = args.Has(1) ? args.VectorArg(1) : nullptr;
  const int n = x.Rows(), k = x.Cols() - 1;
  if (k < 1) fail(kErrSizeError);
  SymmMatrix cross(k + 1);
  for (int a = 0; a <= k; ++a)
    for (int b = 0; b <= a; ++b) {
      double acc = 0;
      for (int i = 0; i < n; ++i) acc += x.Value(a, i) * x.Value(b, i);
      cross(a, b) = acc;
    }
  cross.SweepTol(IndexRange{1, k, 1}, true, 1e-12);
  std::vector<double> b(static_cast<size_t>(k)), e(static_cast<size_t>(n));
  for (int j = 0; j < k; ++j) b[static_cast<size_t>(j)] = cross(j + 1, 0);
  for (int i = 0; i < n; ++i) {
    double fit = 0;
    for (int j = 0; j < k; ++j) fit += x.Value(j + 1, i) * b[static_cast<size_t>(j)];
    e[static_cast<size_t>(i)] = x.Value(0, i) - fit;
  }
  double ssr = 0;
  for (double r : e) ssr += r * r;
  if (residualsOut) write_factor(*residualsOut, n, 1, e.data());
  const double df = n - k;
  auto* table = new Matrix(4, k, false);
  for (int j = 0; j < k; ++j) {
    const double cjj = -cross(j + 1, j + 1);  // the swept block holds -(X'X)^-1
    const double se = cjj > 0 && df > 0 ? std::sqrt(cjj * ssr / df) : dNA;
    const double t = IsNA(se) || se == 0 ? dNA : b[static_cast<size_t>(j)] / se;
    table->At(j, 0) = b[static_cast<size_t>(j)];
    table->At(j, 1) = se;
    table->At(j, 2) = t;
    table->At(j, 3) = IsNA(t) ? dNA : tdist_pvalue2(t, df);
  }
  return ObjectRef{table, 1};
}

ObjectRef factorisation_function(Node& node) {
  const int id = node.kind;
  bool counted = false;
  switch (id) {
    case kLU: counted = check_argument_count(node, 3, 3, "LU decomposition"); break;
    case kRegress: counted = check_argument_count(node, 1, 2); break;
    case kSweep:
    case kReverseSweep: counted = check_argument_count(node, 2, 3); break;
    default: counted = check_argument_count(node, 1, 3); break;
  }
  if (!counted) return {};
  try {
    ArgList args(node);
    switch (id) {
      case kSvd: return svd(args);
      case kSvdFull: return svd_full(args);
      case kLU: return lu(args);
      case kQR: return qr(args);
      case kSweep: return sweep(args, false);
      case kReverseSweep: return sweep(args, true);
      default: return regress(args);
    }
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_factorisation_functions() {
  register_function_family({kLU, kQR, kRegress, kReverseSweep, kSvd, kSvdFull, kSweep}, factorisation_function);
}
