// The program's own column-oriented Cholesky factorisation on packed storage, and the inverses,
// solves, determinants and least-squares solvers built on it.
#include "data/workfile/matrix/matrix_cholesky.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_assign.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/series/var_list.h"

namespace {

// Factors symmetric matrices into L L' on packed storage and derives solutions, inverses,
// determinants and regression coefficients from L. The factorisation runs column by column and
// rejects a pivot that is NA, not positive, or too small beside the diagonal element it started
// from. It overwrites its matrix, so routines that must keep their input factor a copy. Both
// least-squares entry points share one solver: a null right-hand side means that row and column 0
// hold y, which the factorisation skips and the solve then uses as its right-hand side.
bool failing_pivot(double c, double before, double tol) { return IsNA(c) || c <= 0 || c <= tol * before; }

// One step of the right-looking factorisation: column j becomes L's and the later columns of
// the block (skipping dropped ones) lose its contribution.
void factor_column(TriangularMatrix& a, int j, const std::vector<char>& dropped) {
  const int n = a.Order();
  // The pivot must be positive, which the callers test first. For [[4, 2], [2, 5]] column 0
  // becomes (2, 1), and the remaining diagonal element drops to 5 - 1 x 1 = 4, whose root 2 is the
  // next pivot.
  const double root = std::sqrt(a.At(j, j));
  a.At(j, j) = root;
  for (int r = j + 1; r < n; ++r) a.At(r, j) /= root;
  for (int c = j + 1; c < n; ++c) {
    if (dropped[static_cast<size_t>(c)]) continue;
    const double lc = a.At(c, j);
    if (lc == 0) continue;
    for (int r = c; r < n; ++r) a.At(r, c) -= a.At(r, j) * lc;
  }
}

std::vector<double> diagonal_of(const TriangularMatrix& a) {
  std::vector<double> d(static_cast<size_t>(a.Order()));
  for (int j = 0; j < a.Order(); ++j) d[static_cast<size_t>(j)] = a.At(j, j);
  return d;
}

// A column or row vector of n elements, resized when its length differs.
bool sized_vector(Vector& v, int n) {
  if (v.Length() == n) return true;
  return v.IsRowOriented() ? v.Resize(n, 1, 0.0, false) : v.Resize(1, n, 0.0, false);
}

void copy_sym(const TriangularMatrix& from, TriangularMatrix& to) {
  if (to.Order() != from.Order() && !to.SetRows(from.Order(), 0.0, false)) return;
  std::copy(from.begin(), from.end(), to.begin());
}

std::vector<int> kept_indices(const std::vector<int>& flags) {
  // Flags {0, 0, 1, 0} give {0, 1, 3}. The result ascends, which the callers rely on to stay in
  // the lower triangle.
  std::vector<int> kept;
  for (size_t i = 0; i < flags.size(); ++i)
    if (!flags[i]) kept.push_back(static_cast<int>(i));
  return kept;
}

// coef (k) and inv (order k) zero except at the kept positions, which take the solve and
// inverse of the compacted factor (offset 1 for the augmented form); shift is the index of the
// first regressor among the kept indices.
void scatter_solution(TriangularMatrix& factor, Vector* rhs, const std::vector<int>& kept, int shift, int k,
                      Vector& coef, TriangularMatrix& inv) {
  if (!sized_vector(coef, k) || (inv.Order() != k && !inv.SetRows(k, 0.0, false))) return;
  coef.Fill(0.0);
  inv.Fill(0.0);
  const int r = static_cast<int>(kept.size()) - shift;
  // With no regressor left, coef and inv stay zero at full size.
  if (r < 1) return;
  Vector solution(r, true, true);
  TriangularMatrix inverse(r);
  // The solve overwrites the right-hand side, which for the augmented form is the factor's column
  // 0; the inverse reads only the trailing block, so it is unaffected.
  cholesky_solve(factor, solution, rhs);
  factor.InvertFromCholesky(inverse, shift == 1);
  if (ErrorCode()) return;
  for (int i = 0; i < r; ++i) {
    // Maps a compact index back to its regressor: with kept {0, 1, 3} and shift 1, i = 1 gives 3 -
    // 1 = 2, and regressor 1 keeps its zeros.
    const int ki = kept[static_cast<size_t>(i + shift)] - shift;
    coef[ki] = solution[i];
    for (int j = 0; j <= i; ++j) inv.At(ki, kept[static_cast<size_t>(j + shift)] - shift) = inverse.At(i, j);
  }
}

// Least squares from X'X and X'y, or (without xy) from the augmented moments whose row and
// column 0 belong to y; kept lists indices of the moment matrix.
int least_squares(TriangularMatrix& moments, Vector* xy, Vector& coef, TriangularMatrix& inv, bool drop,
                  std::vector<int>* kept) {
  const bool augmented = xy == nullptr;
  const int order = moments.Order(), shift = augmented ? 1 : 0, k = order - shift;
  if (kept) {
    kept->resize(static_cast<size_t>(order));
    for (int i = 0; i < order; ++i) (*kept)[static_cast<size_t>(i)] = i;
  }
  if (!drop) {
    moments.Cholesky(augmented, kCholeskyPivotTolerance);
    if (ErrorCode() || !sized_vector(coef, k)) return k;
    cholesky_solve(moments, coef, xy);
    moments.InvertFromCholesky(inv, augmented);
    return k;
  }
  // A copy is factored because dropping columns shrinks the matrix, while moments has to keep its
  // full order.
  TriangularMatrix factor(order);
  copy_sym(moments, factor);
  std::vector<int> flags;
  const int dropped = factor.CholeskyDropCollinear(augmented, flags, kCollinearityTolerance);
  if (ErrorCode()) return 0;
  if (dropped == 0) {
    if (!sized_vector(coef, k)) return 0;
    cholesky_solve(factor, coef, xy);
    factor.InvertFromCholesky(inv, augmented);
    copy_sym(factor, moments);
    return ErrorCode() ? 0 : k;
  }
  const std::vector<int> keep = kept_indices(flags);
  const int size = static_cast<int>(keep.size()), r = size - shift;
  Vector rhs(std::max(r, 1), true, true);
  if (xy)
    for (int i = 0; i < r; ++i) rhs[i] = (*xy)[keep[static_cast<size_t>(i)]];
  scatter_solution(factor, xy ? &rhs : nullptr, keep, shift, k, coef, inv);
  // The factor of the kept block goes back to its places; dropped rows and columns keep theirs.
  for (int i = 0; i < size; ++i)
    for (int j = 0; j <= i; ++j) moments.At(keep[static_cast<size_t>(i)], keep[static_cast<size_t>(j)]) = factor.At(i, j);
  if (kept) *kept = keep;
  return ErrorCode() ? 0 : r;
}

}  // namespace

// Returns the index of the failing column in the full order, else -1. Since -1 also comes back
// after a break or when there is nothing to factor, callers check ErrorCode as well. On failure
// the matrix can be left partly factored.
int TriangularMatrix::Cholesky(bool trailing, double tol) {
  if (CheckBreak()) return -1;
  const int n = Order(), first = trailing ? 1 : 0;
  if (n - first < 1) return -1;
  // Pivots are judged against the original diagonal, which the elimination overwrites: from a
  // starting value of 50 and tol 1e-11, a pivot of 5e-10 or less fails.
  const std::vector<double> before = diagonal_of(*this);
  const std::vector<char> none(static_cast<size_t>(n), 0);
  for (int j = first; j < n; ++j) {
    if (failing_pivot(At(j, j), before[static_cast<size_t>(j)], tol)) {
      SetError(kErrNearSingular);
      return j;
    }
    factor_column(*this, j, none);
  }
  MarkModified();
  return -1;
}

int TriangularMatrix::CholeskyDropCollinear(bool trailing, std::vector<int>& flags, double tol) {
  const int n = Order(), first = trailing ? 1 : 0;
  flags.assign(static_cast<size_t>(n), 0);
  if (CheckBreak()) return 0;
  const std::vector<double> before = diagonal_of(*this);
  std::vector<char> dropped(static_cast<size_t>(n), 0);
  int count = 0;
  for (int j = first; j < n; ++j) {
    if (failing_pivot(At(j, j), before[static_cast<size_t>(j)], tol)) {
      // A dropped column is not eliminated, so it has no effect on later ones. [[1, 2], [2, 4]]
      // leaves 4 - 2 x 2 = 0 as its second pivot, and index 1 is flagged.
      dropped[static_cast<size_t>(j)] = 1;
      flags[static_cast<size_t>(j)] = 1;
      ++count;
      continue;
    }
    factor_column(*this, j, dropped);
  }
  if (count == 0) return 0;
  // The kept rows and columns are packed in column order before the matrix shrinks. In the
  // trailing form index 0 is never flagged, so y's entries are compacted along with the rest. If
  // nothing is kept, the order stays n.
  const std::vector<int> kept = kept_indices(flags);
  const int m = static_cast<int>(kept.size());
  std::vector<double> compact;
  compact.reserve(static_cast<size_t>(m) * (m + 1) / 2);
  for (int c = 0; c < m; ++c)
    for (int r = c; r < m; ++r) compact.push_back(At(kept[static_cast<size_t>(r)], kept[static_cast<size_t>(c)]));
  if (m == 0 || !SetRows(m, 0.0, false)) return count;
  std::copy(compact.begin(), compact.end(), begin());
  MarkModified();
  return count;
}

int TriangularMatrix::CholeskyDropList(bool trailing, var_list* list, double tol) {
  if (!list) {
    Cholesky(trailing, tol);
    return 0;
  }
  std::vector<int> flags;
  const int dropped = CholeskyDropCollinear(trailing, flags, tol);
  // Removal runs from the last position down so that the earlier indices still fit the list: with
  // 1 and 3 flagged, 3 goes first.
  for (int i = static_cast<int>(flags.size()) - 1; i >= 0 && !ErrorCode(); --i)
    if (flags[static_cast<size_t>(i)] && i < list->Count()) list->Remove(i);
  return dropped;
}

void TriangularMatrix::InvertFromCholesky(TriangularMatrix& out, bool trailing) const {
  if (CheckBreak()) return;
  const int s = trailing ? 1 : 0, m = Order() - s;
  if (m < 1 || (out.Order() != m && !out.SetRows(m, 0.0, false))) return;
  auto l = [&](int r, int c) { return At(r + s, c + s); };
  out.At(m - 1, m - 1) = 1.0 / (l(m - 1, m - 1) * l(m - 1, m - 1));
  // Solves S L = inverse of L', which is zero below the diagonal, from the last column back, as
  // column c needs those to its right. For L = [[2, 0], [1, 2]]: S(1,1) = 1/4, S(1,0) = -(0.25 x
  // 1) / 2 = -0.125, S(0,0) = (0.5 + 0.125) / 2 = 0.3125. L is read throughout, so out must be a
  // different matrix.
  for (int c = m - 2; c >= 0 && !ErrorCode(); --c) {
    for (int r = m - 1; r > c; --r) {
      double sum = 0;
      for (int t = c + 1; t < m; ++t) sum += out.At(r, t) * l(t, c);
      out.At(r, c) = -sum / l(c, c);
    }
    double sum = 0;
    for (int t = c + 1; t < m; ++t) sum += l(t, c) * out.At(t, c);
    out.At(c, c) = (1.0 / l(c, c) - sum) / l(c, c);
  }
  out.MarkModified();
}

bool TriangularMatrix::Invert() {
  const int n = Order();
  // Orders 1 and 2 use closed formulas, which accept indefinite matrices as well and fail only on
  // a zero or NA determinant.
  if (n == 1) {
    const double a = At(0, 0);
    if (IsNA(a) || a == 0) {
      SetError(kErrNearSingular);
      return false;
    }
    At(0, 0) = 1.0 / a;
    return true;
  }
  if (n == 2) {
    const double a = At(0, 0), b = At(1, 0), d = At(1, 1), det = d * a - b * b;
    if (IsNA(det) || det == 0) {
      SetError(kErrNearSingular);
      return false;
    }
    At(0, 0) = d / det;
    At(1, 0) = -b / det;
    At(1, 1) = a / det;
    return true;
  }
  TriangularMatrix factor(n);
  copy_sym(*this, factor);
  factor.Cholesky(false, kCholeskyPivotTolerance);
  if (ErrorCode() == kErrNearSingular) {
    // Not positive definite: an indefinite matrix may still be invertible by LU.
    ClearError();
    std::unique_ptr<Matrix> full = full_matrix(*this);
    matrix_inverse_lu(*full);
    if (ErrorCode()) return false;
    // Only now is this matrix overwritten; a failed LU leaves it as it was. The symmetry check
    // refuses a result whose halves differ beyond the tolerance.
    full->ToSymmetric(this, true);
    return !ErrorCode();
  }
  if (ErrorCode()) return false;
  factor.InvertFromCholesky(*this, false);
  return !ErrorCode();
}

TriangularMatrix* TriangularMatrix::Inverse() const {
  auto out = std::make_unique<TriangularMatrix>(Order());
  copy_sym(*this, *out);
  if (!out->Invert()) return nullptr;
  return out.release();
}

double TriangularMatrix::Determinant() const {
  if (ErrorCode()) return dNA;
  TriangularMatrix work(Order());
  return sym_determinant_with_work(*this, work);
}

Matrix* TriangularMatrix::CholeskyFactor() const { return CholeskyFactorMatrix(nullptr); }

Matrix* TriangularMatrix::CholeskyFactorMatrix(Matrix* target) const {
  const int n = Order();
  std::unique_ptr<Matrix> made;
  Matrix* l = target;
  if (l) {
    if (!l->Resize(n, n, 0.0, false)) return nullptr;
  } else {
    made = std::make_unique<Matrix>(n, n, true);
    l = made.get();
  }
  l->Fill(0.0);
  TriangularMatrix factor(n);
  copy_sym(*this, factor);
  // A failure leaves a caller's target zeroed at the new order; a matrix made here is freed.
  if (factor.Cholesky(false, kCholeskyPivotTolerance) >= 0 || ErrorCode()) return nullptr;
  for (int c = 0; c < n; ++c)
    for (int r = c; r < n; ++r) l->At(r, c) = factor.At(r, c);
  made.release();
  return l;
}

void cholesky_solve(TriangularMatrix& l, BaseMatrix& out, Vector* b) {
  if (CheckBreak()) return;
  const int s = b ? 0 : 1, n = l.Order() - s;
  if (b && b->Length() != n) {
    SetError(kErrSizesDoNotMatch);
    return;
  }
  // The augmented right-hand side is packed column 0 below the diagonal, stored contiguously.
  double* rhs = b ? b->Payload() : l.Payload() + 1;
  auto factor = [&](int r, int c) { return l.At(r + s, c + s); };
  // Forward substitution solves L z = b in place. With L = [[2, 0], [1, 2]] and b = (2, 5), z =
  // (1, 2).
  for (int i = 0; i < n; ++i) {
    double z = rhs[i];
    for (int j = 0; j < i; ++j) z -= factor(i, j) * rhs[j];
    rhs[i] = z / factor(i, i);
  }
  if (CheckBreak()) return;
  // x has its own storage so that the forward solution survives in rhs. Going backwards with L'
  // gives x = (0, 1) in the same example.
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = n - 1; i >= 0; --i) {
    double v = rhs[i];
    for (int j = i + 1; j < n; ++j) v -= factor(j, i) * x[static_cast<size_t>(j)];
    x[static_cast<size_t>(i)] = v / factor(i, i);
  }
  const bool down = out.Cols() < n;
  if (down && out.Rows() < n) {
    SetError(kErrMatrixSize);
    return;
  }
  for (int i = 0; i < n; ++i) *(down ? out.Element(0, i) : out.Element(i, 0)) = x[static_cast<size_t>(i)];
  out.MarkModified();
}

void invert_sym_in_place(TriangularMatrix& s, TriangularMatrix& work) {
  if (s.Order() <= 2) {
    s.Invert();
    return;
  }
  copy_sym(s, work);
  if (work.Cholesky(false, kCholeskyPivotTolerance) >= 0 || ErrorCode()) return;
  work.InvertFromCholesky(s, false);
}

void invert_symmetric_full(Matrix& m) {
  std::unique_ptr<TriangularMatrix> s(m.ToSymmetric(nullptr, true));
  if (ErrorCode() || !s || !s->Invert()) return;
  s->ToMatrix(&m);
}

int sym_generalized_inverse(TriangularMatrix& s, double tol) {
  const int n = s.Order();
  TriangularMatrix factor(n);
  copy_sym(s, factor);
  std::vector<int> flags;
  const int dropped = factor.CholeskyDropCollinear(false, flags, tol);
  // When all columns fail, the factor is not compacted, so this case must be settled before
  // inverting.
  if (dropped == n) {
    s.Fill(0.0);
    return 0;
  }
  TriangularMatrix inverse(n - dropped);
  factor.InvertFromCholesky(inverse, false);
  if (ErrorCode()) return 0;
  if (dropped == 0) {
    copy_sym(inverse, s);
  } else {
    const std::vector<int> kept = kept_indices(flags);
    s.Fill(0.0);
    // With kept {0, 2}, inverse(1, 0) goes to s(2, 0), and row and column 1 stay zero.
    for (size_t i = 0; i < kept.size(); ++i)
      for (size_t j = 0; j <= i; ++j) s.At(kept[i], kept[j]) = inverse.At(static_cast<int>(i), static_cast<int>(j));
  }
  s.MarkModified();
  return ErrorCode() ? 0 : n - dropped;
}

int least_squares_from_moments(TriangularMatrix& xx, Vector& xy, Vector& coef, TriangularMatrix& inv, bool drop,
                               std::vector<int>* kept) {
  return least_squares(xx, &xy, coef, inv, drop, kept);
}

int least_squares_from_augmented_moments(TriangularMatrix& m, Vector& coef, TriangularMatrix& inv, bool drop,
                                         std::vector<int>* kept) {
  return least_squares(m, nullptr, coef, inv, drop, kept);
}

void Matrix::SolveSymmetric(Vector& b, BaseMatrix& x) const {
  std::unique_ptr<TriangularMatrix> s(ToSymmetric(nullptr, true));
  if (ErrorCode() || !s) return;
  if (s->Cholesky(false, kCholeskyPivotTolerance) >= 0 || ErrorCode()) return;
  cholesky_solve(*s, x, &b);
}

double sym_determinant_with_work(const TriangularMatrix& s, TriangularMatrix& work) {
  const int n = s.Order();
  if (n == 1) return s.At(0, 0);
  if (n == 2) return s.At(1, 1) * s.At(0, 0) - s.At(1, 0) * s.At(1, 0);
  copy_sym(s, work);
  work.Cholesky(false, kCholeskyPivotTolerance);
  if (ErrorCode() == kErrNearSingular) {
    // A matrix that fails the pivot test is reported as 0, not as an error; other errors stay set.
    ClearError();
    return 0;
  }
  if (ErrorCode()) return 0;
  double det = 1;
  // The determinant of L L' is the squared product of L's diagonal: 2, 2, 3 gives 4 x 4 x 9 = 144.
  for (int i = 0; i < n; ++i) det *= work.At(i, i) * work.At(i, i);
  return det;
}
