/*
 * Solves, inverts and measures matrix objects by handing column-major data to LAPACK. The routines
 * overwrite their input, so most functions first expand the object into a full working copy, which
 * also makes packed symmetric storage usable. Inverse and solve share lu_factor and its
 * conditioning test, while the determinant factors without that test; rank, spectral norm and the
 * type 2 condition number rest on singular_values. Callers must look at the pending error, because
 * results such as 0 can also be valid answers.
 */
#include "data/workfile/matrix/matrix_linear_algebra.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "data/workfile/matrix/na_compare.h"

namespace {

// Smallest accepted reciprocal condition number, 2^-52.
constexpr double kLuAcceptance = 2.220446049250313e-16;
// 2^52, the reciprocal of the acceptance limit, reported as the condition number when the inverse
// is refused.
constexpr double kSingularCondition = 4503599627370496.0;

// LU of a (n x n, by columns) in place; false when singular or ill-conditioned.
bool lu_factor(std::vector<double>& a, int n, std::vector<lapack_int>& pivots, bool& exactlySingular) {
  pivots.assign(static_cast<size_t>(std::max(n, 1)), 0);
  // The 1-norm must be taken now: the factorization overwrites a, and dgecon needs the norm of the
  // original matrix.
  double anorm = 0;
  for (int j = 0; j < n; ++j) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += std::fabs(a[i + static_cast<size_t>(j) * n]);
    anorm = std::max(anorm, s);
  }
  const lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, a.data(), std::max(n, 1), pivots.data());
  // A positive info means an exact zero on the diagonal of U; a negative one means a rejected
  // argument. Both fail, but only the first counts as singular.
  exactlySingular = info > 0;
  if (info != 0) return false;
  double rcond = 0;
  std::vector<double> work(static_cast<size_t>(4 * std::max(n, 1)));
  std::vector<lapack_int> iwork(static_cast<size_t>(std::max(n, 1)));
  if (LAPACKE_dgecon_work(LAPACK_COL_MAJOR, '1', n, a.data(), std::max(n, 1), anorm, &rcond, work.data(),
                          iwork.data()) != 0)
    return false;
  // A matrix can factor without trouble and still fail here: diag(1, 1e-17) has a reciprocal
  // condition of 1e-17, below the limit.
  return rcond >= kLuAcceptance;
}

// Value takes the column first and the row second, and reading through it also expands packed
// symmetric storage.
std::vector<double> column_data(const BaseMatrix& m) {
  const int rows = m.Rows(), cols = m.Cols();
  std::vector<double> out(static_cast<size_t>(rows) * cols);
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) out[i + static_cast<size_t>(j) * rows] = m.Value(j, i);
  return out;
}

bool is_vector_object(const BaseMatrix& m) {
  const int type = m.TypeCode();
  return type == kObjVector || type == kObjRowVector || type == kObjCoef;
}

}  // namespace

// At takes row then column, Value column then row, hence the swapped indices. Each cell is
// written, so the zero fill is skipped. Labels are not copied.
std::unique_ptr<Matrix> full_matrix(const BaseMatrix& m) {
  auto out = std::make_unique<Matrix>(m.Cols(), m.Rows(), false);
  for (int j = 0; j < m.Cols(); ++j)
    for (int i = 0; i < m.Rows(); ++i) out->At(i, j) = m.Value(j, i);
  return out;
}

Vector* matrix_solve(const BaseMatrix& a, const BaseMatrix& b) {
  const int n = a.Rows();
  std::vector<double> lu = column_data(a);
  std::vector<lapack_int> pivots;
  bool exactlySingular = false;
  if (!lu_factor(lu, n, pivots, exactlySingular)) {
    SetError(kErrNearSingular);
    return nullptr;
  }
  auto* x = new Vector(n, true, false);
  // dgetrs replaces the right-hand side with the solution, so b is copied into x and stays
  // untouched. The caller owns x.
  std::copy(b.begin(), b.begin() + n, x->begin());
  LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, lu.data(), std::max(n, 1), pivots.data(), x->Payload(),
                      std::max(n, 1));
  return x;
}

void matrix_inverse_lu(Matrix& m) {
  const int n = m.Rows();
  if (n != m.Cols()) {
    SetError(kErrNotSquare);
    return;
  }
  std::vector<double> a(m.begin(), m.end());
  std::vector<lapack_int> pivots;
  bool exact = false;
  if (!lu_factor(a, n, pivots, exact)) {
    std::copy(a.begin(), a.end(), m.begin());
    SetError(kErrNearSingular);
    return;
  }
  double query = 0;
  // A work size of -1 only asks for the best workspace length, returned in query; the second call
  // does the inversion from the factors.
  LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, a.data(), std::max(n, 1), pivots.data(), &query, -1);
  std::vector<double> work(static_cast<size_t>(std::max<double>(query, n)));
  LAPACKE_dgetri_work(LAPACK_COL_MAJOR, n, a.data(), std::max(n, 1), pivots.data(), work.data(),
                      static_cast<lapack_int>(work.size()));
  std::copy(a.begin(), a.end(), m.begin());
  m.MarkModified();
}

BaseMatrix* matrix_inverse(const BaseMatrix& m) {
  if (ErrorCode()) return nullptr;
  // The inversion runs on this copy, so m keeps its values, and the copy is freed on the error
  // return.
  std::unique_ptr<Matrix> full = full_matrix(m);
  matrix_inverse_lu(*full);
  if (ErrorCode()) return nullptr;
  if (m.TypeCode() == kObjSym) {
    auto* out = new TriangularMatrix(m.Rows());
    // The inverse of a symmetric matrix is symmetric; average the rounding of the two halves.
    for (int j = 0; j < m.Rows(); ++j)
      for (int i = j; i < m.Rows(); ++i) out->At(i, j) = 0.5 * (full->At(i, j) + full->At(j, i));
    out->CopyLabelsFrom(m);
    return out;
  }
  // Rows of the inverse follow the columns of m and the other way round.
  if (m.HasColumnLabels()) full->SetRowLabels(m.ColumnLabels().optr());
  if (m.HasRowLabels()) full->SetColumnLabels(m.RowLabels().optr());
  return full.release();
}

double matrix_determinant(const BaseMatrix& m) {
  if (ErrorCode()) return dNA;
  const int n = m.Rows();
  if (n != m.Cols()) {
    SetError(kErrNotSquare);
    return dNA;
  }
  std::vector<double> a = column_data(m);
  std::vector<lapack_int> pivots(static_cast<size_t>(std::max(n, 1)));
  const lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, a.data(), std::max(n, 1), pivots.data());
  // An exactly zero pivot makes the product zero, which is an answer here and not an error.
  if (info > 0) return 0.0;
  // Mantissa and binary exponent keep large and small products from overflowing.
  double mantissa = 1.0;
  long exponent = 0;
  // The determinant is the product of U's diagonal, negated for each row swap; pivots are 1-based,
  // so a value other than i + 1 marks a swap. For rows (0, 2) and (3, 0) the diagonal is 3, 2 with
  // one swap: mantissa -0.75 and exponent 3 give -6.
  for (int i = 0; i < n; ++i) {
    int e = 0;
    mantissa *= std::frexp(a[i + static_cast<size_t>(i) * n], &e);
    exponent += e;
    if (pivots[i] != i + 1) mantissa = -mantissa;
    int e2 = 0;
    mantissa = std::frexp(mantissa, &e2);
    exponent += e2;
  }
  // The clamp makes the narrowing to int harmless; its limits lie far outside the exponent range
  // of double, so the result is infinite or zero there anyway.
  return std::ldexp(mantissa, static_cast<int>(std::clamp<long>(exponent, -100000, 100000)));
}

std::vector<double> singular_values(const BaseMatrix& m) {
  const int rows = m.Rows(), cols = m.Cols();
  const int k = std::min(rows, cols);
  if (k == 0) return {};
  std::vector<double> a = column_data(m);
  std::vector<double> s(static_cast<size_t>(k));
  // With 'N' for both sides no singular vectors are computed, so u and vt are mere placeholders.
  double query = 0, u = 0, vt = 0;
  LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, 'N', 'N', rows, cols, a.data(), rows, s.data(), &u, 1, &vt, 1, &query, -1);
  std::vector<double> work(static_cast<size_t>(std::max(query, 1.0)));
  const lapack_int info = LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, 'N', 'N', rows, cols, a.data(), rows, s.data(), &u,
                                              1, &vt, 1, work.data(), static_cast<lapack_int>(work.size()));
  if (info != 0) {
    SetError(kErrMaxIterations);
    return {};
  }
  return s;
}

double matrix_norm(const BaseMatrix& m, int type) {
  if (ErrorCode()) return dNA;
  const int rows = m.Rows(), cols = m.Cols();
  if (is_vector_object(m)) {
    if (type < -1) {
      SetErrorText(kErrMaxIterations, "", " - Invalid vector norm type");
      return 0;
    }
    // For the elements 3 and -4, type -1 gives 4, type 1 gives 7, and types 0 and 2 give 5.
    double acc = 0;
    for (const double x : m) {
      if (type == -1) {
        if (is_lt(acc, std::fabs(x))) acc = std::fabs(x);
      } else if (type == 0 || type == 2) {
        acc += x * x;
      } else {
        acc += std::pow(std::fabs(x), type);
      }
    }
    if (type == 0 || type == 2) return std::sqrt(acc);
    return type == -1 ? acc : std::pow(acc, 1.0 / type);
  }
  switch (type) {
    case 0: {
      double acc = 0;
      for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) acc += m.Value(j, i) * m.Value(j, i);
      return std::sqrt(acc);
    }
    case 1: case -1: {
      double best = 0;
      // One loop serves both sums by swapping the roles of the indices. Rows (1, -2) and (3, 4)
      // have column sums 4 and 6, so type 1 gives 6; the row sums 3 and 7 give 7 for type -1.
      const int outer = type == 1 ? cols : rows, inner = type == 1 ? rows : cols;
      for (int a = 0; a < outer; ++a) {
        double s = 0;
        for (int b = 0; b < inner; ++b) s += std::fabs(type == 1 ? m.Value(a, b) : m.Value(b, a));
        if (is_lt(best, s)) best = s;
      }
      return best;
    }
    case 2: {
      const std::vector<double> s = singular_values(m);
      // The values come in descending order, so the first is the largest; an empty list means NA.
      return s.empty() ? dNA : s.front();
    }
    default:
      SetErrorText(kErrMaxIterations, "", " - Matrix norms only defined to L2");
      return 0;
  }
}

double matrix_condition(const BaseMatrix& m, int type) {
  if (type == 2) {
    const std::vector<double> s = singular_values(m);
    if (s.empty()) return dNA;
    return s.front() / s.back();
  }
  if (ErrorCode()) return dNA;
  BaseMatrix* inverse = matrix_inverse(m);
  if (!inverse) {
    // Near-singularity is turned into a result, so its error is cleared. The check on entry
    // ensures that no earlier error is lost; others, such as a non-square matrix, stay pending
    // with NA.
    if (ErrorCode() == kErrNearSingular) {
      ClearError();
      return kSingularCondition;
    }
    return dNA;
  }
  const double value = matrix_norm(*inverse, type) * matrix_norm(m, type);
  delete inverse;
  return value;
}

int matrix_rank(const BaseMatrix& m, double tolerance) {
  const std::vector<double> s = singular_values(m);
  if (s.empty()) return 0;
  // For a 3 x 2 matrix whose largest value is 10 the default cut is 3 * 2.22e-16 * 10, about
  // 6.7e-15. The comparison is strict, so a zero matrix, with a cut of 0, has rank 0.
  const double cut =
      tolerance < 0 ? std::max(m.Rows(), m.Cols()) * 2.220446049250313e-16 * s.front() : tolerance;
  return static_cast<int>(std::count_if(s.begin(), s.end(), [cut](double x) { return x > cut; }));
}

// The answer holds only with no error pending: a non-square matrix gives 0, and a failed
// decomposition gives rank 0 and so 1.
int matrix_is_singular(const BaseMatrix& m) {
  if (ErrorCode()) return 1;
  if (m.Rows() != m.Cols()) {
    SetError(kErrNotSquare);
    return 0;
  }
  return matrix_rank(m, -1) < std::min(m.Rows(), m.Cols()) ? 1 : 0;
}

double matrix_trace(const BaseMatrix& m) {
  if (m.Rows() != m.Cols()) {
    SetError(kErrNotSquare);
    return dNA;
  }
  double acc = 0;
  for (int i = 0; i < m.Rows(); ++i) acc += m.Value(i, i);
  return acc;
}
