// Multivariate normal and Wishart draws and densities as functions, with the matrix parameter in
// one of four forms (the matrix, its inverse, its Cholesky factor, the factor of its inverse).
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/distributions/matrix_distributions.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/matrix_functions.h"

namespace {

// Ids 1794 .. 1817 in four blocks of draws and densities, each with the forms plain, i, c, ic.
constexpr int kFirstId = 1794;
// An id is kFirstId + 4 * block + form. Id 1807 has offset 13, so 13 / 4 gives block 3, kDmvnorm,
// and 13 % 4 gives form 1, the inverse. The block values must therefore stay consecutive from 0.
enum Block { kRmvnorm = 0, kRwish = 1, kRiwish = 2, kDmvnorm = 3, kDwish = 4, kDiwish = 5 };

// Visits each index pair once, with i >= j, so a dense matrix whose two halves differ is not
// rejected: one half is taken and the other is not looked at.
SymmMatrix symm_from(const BaseMatrix& m) {
  const int n = m.Rows();
  SymmMatrix s(n);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) s(i, j) = m.Value(j, i);
  return s;
}

TriangularMatrix* sym_from(const SymmMatrix& s) {
  auto* out = new TriangularMatrix(s.order);
  for (int j = 0; j < s.order; ++j)
    for (int i = j; i < s.order; ++i) out->At(i, j) = s(i, j);
  return out;
}

// A square matrix parameter: a sym, or a dense square matrix read by its lower triangle.
const BaseMatrix* parameter(ArgList& args, int i) {
  // Each rejection sets the error first and then throws, because the handler in
  // multivariate_function only returns an empty reference. The kind is tested besides the cast
  // since as_matrix also accepts vectors, which are no use as a square parameter.
  const ObjectRef& v = args.Get(i);
  const int kind = object_ref_type(v);
  const BaseMatrix* m = as_matrix(v.obj);
  if (!m || (kind != kObjSym && kind != kObjMatrix)) {
    function_operand_error(v.obj ? kind : 227, kObjSym);
    throw NodeArgumentError{};
  }
  if (m->Rows() != m->Cols()) {
    SetError(kErrNotSquare);
    throw NodeArgumentError{};
  }
  if (m->HasNA()) {
    SetError(kErrNAFound);
    throw NodeArgumentError{};
  }
  return m;
}

bool mvnorm_draw(int form, DblVector& x, const SymmMatrix& s) {
  RndGen& gen = rndgen_current();
  switch (form) {
    case 0: return rmvnorm_draw(x, s, gen);
    case 1: return rmvnormi_draw(x, s, gen);
    case 2: return mvnorm_draw_c(x, s, gen);
    default: return mvnorm_draw_ic(x, s, gen);
  }
}

bool wishart_draw(bool inverse, int form, SymmMatrix& w, const SymmMatrix& s, double nu) {
  RndGen& gen = rndgen_current();
  if (inverse) {
    switch (form) {
      case 0: return riwish_draw(w, s, nu, gen);
      case 1: return riwishi_draw(w, s, nu, gen);
      case 2: return riwishc_draw(w, s, nu, gen);
      default: return riwishic_draw(w, s, nu, gen);
    }
  }
  switch (form) {
    case 0: return rwish_draw(w, s, nu, gen);
    case 1: return rwishi_draw(w, s, nu, gen);
    case 2: return wishart_draw_c(w, s, nu, gen);
    default: return wishart_draw_ic(w, s, nu, gen);
  }
}

double density(int block, int form, ArgList& args) {
  if (block == kDmvnorm) {
    // The matrix is checked before x, so when both arguments are bad the error reported is the one
    // for the matrix.
    const SymmMatrix s = symm_from(*parameter(args, 1));
    const BaseMatrix* x = args.BaseMatrixArg(0);
    if (x->Rows() != 1 && x->Cols() != 1) {
      function_operand_error(x->TypeCode(), kObjVector);
      throw NodeArgumentError{};
    }
    if (x->HasNA()) {
      SetError(kErrNAFound);
      throw NodeArgumentError{};
    }
    DblVector xv(const_cast<double*>(x->begin()), x->Length());
    double log = dNA;
    switch (form) {
      case 0: log = dmvnorm_log(xv, s); break;
      case 1: log = dmvnorm_log_i(xv, s); break;
      case 2: log = dmvnorm_log_c(xv, s); break;
      default: log = dmvnorm_log_ic(xv, s); break;
    }
    // The normal functions give logs, unlike the Wishart functions below, whose value is returned
    // unchanged. A log of 0 becomes a density of 1, and NA is passed on without calling exp.
    return IsNA(log) ? dNA : std::exp(log);
  }
  const SymmMatrix x = symm_from(*parameter(args, 0));
  const SymmMatrix s = symm_from(*parameter(args, 1));
  const double nu = args.NumberArg(2);
  const bool inverse = block == kDiwish;
  switch (form) {
    case 0: return inverse ? diwish_pdf(x, s, nu) : dwish_pdf(x, s, nu);
    case 1: return inverse ? diwish_pdf_i(x, s, nu) : dwish_pdf_i(x, s, nu);
    case 2: return inverse ? diwish_pdf_c(x, s, nu) : dwish_pdf_c(x, s, nu);
    default: return inverse ? diwish_pdf_ic(x, s, nu) : dwish_pdf_ic(x, s, nu);
  }
}

ObjectRef multivariate_function(Node& node) {
  const int offset = node.kind - kFirstId;
  const int block = offset / 4, form = offset % 4;
  // The Wishart densities take x, the matrix and nu. The other blocks take two at most: matrix and
  // repetitions, matrix and nu, or x and matrix.
  const int most = block == kDwish || block == kDiwish ? 3 : 2;
  if (node.ChildCount() > most) {
    SetError(kErrTooManyArguments);
    return {};
  }
  try {
    ArgList args(node);
    if (block == kRmvnorm) {
      const SymmMatrix s = symm_from(*parameter(args, 0));
      const int n = s.order;
      int repetitions = 1;
      if (args.Has(1)) {
        repetitions = args.IntArg(1);
        if (repetitions < 1) {
          SetErrorText(kErrPositiveInteger, "Repetitions", "");
          return {};
        }
      }
      // The presence of the count, not its value, picks the type: a count of 1 still gives a
      // Matrix, while no count gives a Vector.
      BaseMatrix* out = args.Has(1) ? static_cast<BaseMatrix*>(new Matrix(n, repetitions, false))
                                    : static_cast<BaseMatrix*>(new Vector(n, true, false));
      DblVector draw(n);
      for (int r = 0; r < repetitions && !ErrorCode(); ++r) {
        if (!mvnorm_draw(form, draw, s)) break;
        for (int j = 0; j < n; ++j) out->Payload()[r + static_cast<size_t>(j) * repetitions] = draw[j];
      }
      // out is still a bare pointer here, so this exit has to delete it; only the return below
      // hands it to an ObjectRef.
      if (ErrorCode()) {
        delete out;
        return {};
      }
      return ObjectRef{out, 1};
    }
    if (block == kRwish || block == kRiwish) {
      const SymmMatrix s = symm_from(*parameter(args, 0));
      const double nu = args.NumberArg(1);
      SymmMatrix w(s.order);
      // A draw can fail by its return value or through the error state, and either one gives an
      // empty reference.
      if (!wishart_draw(block == kRiwish, form, w, s, nu) || ErrorCode()) return {};
      return ObjectRef{sym_from(w), 1};
    }
    const double value = density(block, form, args);
    if (ErrorCode()) return {};
    // A number goes out through the scalar ring with 0, whereas the newly allocated objects above
    // go out with 1.
    return ObjectRef{scalar_ring_next(value), 0};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

}  // namespace

void register_multivariate_functions() {
  // All 24 ids share one handler, which recovers block and form from node.kind.
  for (int id = kFirstId; id <= 1817; ++id) register_function_family({id}, multivariate_function);
}
