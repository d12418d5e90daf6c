/*
 * Evaluates and samples zero-mean normal, Wishart and inverse Wishart distributions on packed
 * symmetric matrices, and draws matrix normals. A density checks its orders and degrees of
 * freedom, then reduces its form of the parameter to a log determinant and a trace or quadratic
 * form; the two Wishart families combine these in a shared log formula and exponentiate last. A
 * draw factors its parameter unless it is given a factor, generates normals or a Bartlett factor,
 * and multiplies by the triangle or solves against it. Full-matrix inversion and factoring report
 * failure through the thread's error state, which the helpers read straight after the call.
 */
#include "core/distributions/matrix_distributions.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/distributions/multivariate.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/blas.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/na.h"

namespace {

// log(2 pi), counted once per dimension in the normal log densities.
constexpr double kLog2Pi = 1.8378770664093453;
// 2^-52, the spacing of doubles at 1, passed as the tolerance for both inversion and Cholesky
// factoring.
constexpr double kInverseTol = 2.220446049250313e-16;

const char* const kWishartDfMessage =
    "Wishart degrees-of-freedom must be greater than the number of matrix rows/columns minus one";
const char* const kInverseWishartDfMessage =
    "Inverse Wishart degrees-of-freedom must be greater than the number of matrix rows/columns minus one";

bool sizes_match(int a, int b) {
  if (a == b) return true;
  SetError(kErrSizesDoNotMatch);
  return false;
}

// The bound is strict and nu need not be whole: for p = 3, nu = 2 is refused and 2.1 accepted. It
// keeps the chi-square degrees of freedom in bartlett_factor and the gamma arguments in
// mvgamma_log positive.
bool df_valid(double nu, int p, const char* message) {
  if (nu > p - 1) return true;
  SetErrorText(kErrNamedMessage, vstring(message), vstring(""));
  return false;
}

// The determinant arrives as m * 2^e, so its log stays finite even where the determinant itself
// would overflow or underflow a double. For m = 0.5, e = 3 the determinant is 4 and the result
// 1.386. A zero or negative determinant gives NA, which the densities pass on.
double log_of(double m, int e) { return m > 0.0 ? std::log(m) + e * std::numbers::ln2 : dNA; }

double log_det(const SymmMatrix& S) {
  double m = 0.0;
  int e = 0;
  symm_det(&m, &e, S);
  return log_of(m, e);
}

// Callers use the result as the log determinant of L L', not of L, so it takes the same place in
// the formulas as log_det of the full matrix.
double log_det_from_factor(const SymmMatrix& L) {
  double m = 0.0;
  int e = 0;
  symm_det_chol(&m, &e, L, -1, false);
  return log_of(m, e);
}

bool inverse_of(SymmMatrix& out, const SymmMatrix& S) {
  symm_invert(out, S, kInverseTol);
  return ErrorCode() == 0;
}

// Gives (L L')^-1. The inversion works in place, so it runs on a copy and the caller's factor
// survives; after a failure out may hold partial results.
bool inverse_from_factor(SymmMatrix& out, const SymmMatrix& L) {
  L.Copy(out);
  return symm_chol_inverse(out);
}

// Callers keep i >= j, since only the lower triangle is stored.
double lower(const SymmMatrix& L, int i, int j) { return L.data[packed_index(L.order, i, j)]; }

// S = L L' from a packed lower factor.
void from_factor(SymmMatrix& S, const SymmMatrix& L) {
  const int p = L.order;
  S.SetSize(p);
  for (int j = 0; j < p; ++j)
    for (int i = j; i < p; ++i) {
      double s = 0.0;
      // L(j, k) is zero for k > j, so the sum can stop at j. For p = 2, S(1, 0) = L(1, 0) L(0, 0)
      // and S(1, 1) = L(1, 0)^2 + L(1, 1)^2.
      for (int k = 0; k <= j; ++k) s += lower(L, i, k) * lower(L, j, k);
      S(i, j) = s;
    }
}

double quad_form(const DblVector& x, const SymmMatrix& P) { return dspquad(P.order, P.data, x.data, x.stride); }

double exp_or_na(double logValue) { return IsNA(logValue) ? dNA : std::exp(logValue); }

// Wishart log density from the pieces every form computes its own way.
double wishart_log_density(double ldX, double ldScale, double traceInvScaleX, int p, double nu) {
  const double logG = mvgamma_log(p, nu / 2);
  if (IsNA(ldX) || IsNA(ldScale) || IsNA(logG)) return dNA;
  // nu is a double, so these divisions are not integer ones even though p is an int. Check with p
  // = 1, nu = 2, unit scale: the ldX term vanishes and -x/2 - ln 2 is left, the log density of a
  // chi-square with 2 degrees of freedom.
  return (nu - p - 1) / 2 * ldX - nu / 2 * ldScale - traceInvScaleX / 2 - p * nu / 2 * std::numbers::ln2 - logG;
}

double inverse_wishart_log_density(double ldX, double ldScale, double traceScaleInvX, int p, double nu) {
  const double logG = mvgamma_log(p, nu / 2);
  if (IsNA(ldX) || IsNA(ldScale) || IsNA(logG)) return dNA;
  // Compared with the Wishart form the determinant terms change sign, and the power of |X| gains p
  // + 1 from the Jacobian of matrix inversion. With p = 1, nu = 2 and unit scale this is -ln 2 - 2
  // ln x - 1/(2x).
  return nu / 2 * ldScale - p * nu / 2 * std::numbers::ln2 - (nu + p + 1) / 2 * ldX - traceScaleInvX / 2 - logG;
}

void fill_normal(double* x, long n, RndGen& gen) {
  for (long i = 0; i < n; ++i) x[i] = rndgen_normal(gen);
}

// The Bartlett factor as a dense p x p lower triangle by columns: sqrt of a chi-square draw with
// nu - j degrees of freedom on the diagonal, normal draws below it, column by column.
std::vector<double> bartlett_factor(int p, double nu, RndGen& gen) {
  std::vector<double> A(static_cast<size_t>(p) * p, 0.0);
  for (int j = 0; j < p; ++j) {
    // Needs nu > p - 1, which callers check first; p = 3, nu = 5 uses 5, 4 and 3 degrees of
    // freedom. One uniform is taken before the normals of the same column, so reordering these
    // steps changes the draws a given generator state produces.
    A[static_cast<size_t>(j) * p + j] = std::sqrt(chisq_quantile(gen.Uniform(), nu - j));
    for (int i = j + 1; i < p; ++i) A[static_cast<size_t>(j) * p + i] = rndgen_normal(gen);
  }
  return A;
}

// W = B B' for a dense p x p B by columns.
void outer_product(SymmMatrix& W, const std::vector<double>& B, int p) {
  W.SetSize(p);
  for (int j = 0; j < p; ++j)
    for (int i = j; i < p; ++i) {
      double s = 0.0;
      // The sum runs over all p columns because B is a full matrix when it comes from the
      // transposed solve in wishart_draw_ic.
      for (int k = 0; k < p; ++k) s += B[static_cast<size_t>(k) * p + i] * B[static_cast<size_t>(k) * p + j];
      W(i, j) = s;
    }
}

bool factor_of(SymmMatrix& L, const SymmMatrix& S) {
  symm_cholesky_checked(L, S, kInverseTol);
  return ErrorCode() == 0;
}

// X = W^-1 through the Cholesky factor of W.
bool invert_draw(SymmMatrix& X, const SymmMatrix& W) {
  SymmMatrix L;
  if (!factor_of(L, W)) return false;
  return inverse_from_factor(X, L);
}

// X = (T T')^-1 for a packed lower T, in place.
bool invert_factor_draw(SymmMatrix& X, SymmMatrix& T) {
  // T is already triangular, so no second factorisation is needed. T is overwritten by the inverse
  // and no longer holds the factor afterwards; X is written only on success.
  if (!symm_chol_inverse(T)) return false;
  T.Copy(X);
  return true;
}

}  // namespace

double dmvnorm_log(const DblVector& x, const SymmMatrix& sigma) {
  // The length check must come first, because quad_form reads as many elements of x as the matrix
  // order.
  if (!sizes_match(x.count, sigma.order)) return dNA;
  SymmMatrix inv;
  if (!inverse_of(inv, sigma)) return dNA;
  const double ld = log_det(sigma);
  if (IsNA(ld)) return dNA;
  return -(sigma.order * kLog2Pi + quad_form(x, inv) + ld) / 2;
}

double dmvnorm_log_c(const DblVector& x, const SymmMatrix& sigmaFactor) {
  if (!sizes_match(x.count, sigmaFactor.order)) return dNA;
  SymmMatrix inv;
  if (!inverse_from_factor(inv, sigmaFactor)) return dNA;
  const double ld = log_det_from_factor(sigmaFactor);
  if (IsNA(ld)) return dNA;
  return -(sigmaFactor.order * kLog2Pi + quad_form(x, inv) + ld) / 2;
}

double dmvnorm_log_i(const DblVector& x, const SymmMatrix& precision) {
  if (!sizes_match(x.count, precision.order)) return dNA;
  const double ld = log_det(precision);
  if (IsNA(ld)) return dNA;
  // The precision enters the quadratic form directly, and its log determinant is subtracted
  // because log|Sigma| = -log|precision|.
  return -(precision.order * kLog2Pi + quad_form(x, precision) - ld) / 2;
}

double dmvnorm_log_ic(const DblVector& x, const SymmMatrix& precisionFactor) {
  const int p = precisionFactor.order;
  if (!sizes_match(x.count, p)) return dNA;
  DblVector v;
  x.Copy(v);
  // With precision L L', x' L L' x is the squared length of L'x, so no matrix needs to be formed
  // or inverted. The product overwrites its vector, hence the copy of x.
  dsptrmv(true, p, precisionFactor.data, v.data, v.stride);
  const double q = cblas_ddot(p, v.data, v.stride, v.data, v.stride);
  const double ld = log_det_from_factor(precisionFactor);
  if (IsNA(ld)) return dNA;
  return -(p * kLog2Pi + q - ld) / 2;
}

double dwish_pdf(const SymmMatrix& X, const SymmMatrix& scale, double nu) {
  const int p = scale.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kWishartDfMessage)) return dNA;
  SymmMatrix inv;
  if (!inverse_of(inv, scale)) return dNA;
  // TraceProd supplies tr(S^-1 X). An X whose determinant is not positive makes log_det NA, and so
  // the density NA.
  return exp_or_na(wishart_log_density(log_det(X), log_det(scale), inv.TraceProd(X), p, nu));
}

double dwish_pdf_c(const SymmMatrix& X, const SymmMatrix& scaleFactor, double nu) {
  const int p = scaleFactor.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kWishartDfMessage)) return dNA;
  SymmMatrix inv;
  if (!inverse_from_factor(inv, scaleFactor)) return dNA;
  return exp_or_na(wishart_log_density(log_det(X), log_det_from_factor(scaleFactor), inv.TraceProd(X), p, nu));
}

double dwish_pdf_i(const SymmMatrix& X, const SymmMatrix& inverseScale, double nu) {
  const int p = inverseScale.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kWishartDfMessage)) return dNA;
  const double ldM = log_det(inverseScale);
  // The inverse scale serves directly in the trace, and log|S| is minus its log determinant. NA is
  // passed through unnegated so that the check in wishart_log_density still recognises it.
  return exp_or_na(wishart_log_density(log_det(X), IsNA(ldM) ? dNA : -ldM, inverseScale.TraceProd(X), p, nu));
}

double dwish_pdf_ic(const SymmMatrix& X, const SymmMatrix& inverseScaleFactor, double nu) {
  const int p = inverseScaleFactor.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kWishartDfMessage)) return dNA;
  SymmMatrix M;
  // The trace needs the full inverse scale, so it is rebuilt from the factor; the determinant
  // comes straight from the factor.
  from_factor(M, inverseScaleFactor);
  const double ldM = log_det_from_factor(inverseScaleFactor);
  return exp_or_na(wishart_log_density(log_det(X), IsNA(ldM) ? dNA : -ldM, M.TraceProd(X), p, nu));
}

double diwish_pdf(const SymmMatrix& X, const SymmMatrix& scale, double nu) {
  const int p = scale.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kInverseWishartDfMessage)) return dNA;
  // Here X is the matrix to invert, because the exponent is tr(Psi X^-1); Psi itself is used as
  // given.
  SymmMatrix invX;
  if (!inverse_of(invX, X)) return dNA;
  return exp_or_na(inverse_wishart_log_density(log_det(X), log_det(scale), scale.TraceProd(invX), p, nu));
}

double diwish_pdf_c(const SymmMatrix& X, const SymmMatrix& scaleFactor, double nu) {
  const int p = scaleFactor.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kInverseWishartDfMessage)) return dNA;
  SymmMatrix invX, psi;
  if (!inverse_of(invX, X)) return dNA;
  from_factor(psi, scaleFactor);
  return exp_or_na(inverse_wishart_log_density(log_det(X), log_det_from_factor(scaleFactor), psi.TraceProd(invX), p, nu));
}

double diwish_pdf_i(const SymmMatrix& X, const SymmMatrix& inverseScale, double nu) {
  const int p = inverseScale.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kInverseWishartDfMessage)) return dNA;
  SymmMatrix invX, psi;
  // Both inverses are needed: X^-1 for the trace and Psi recovered from its inverse. The second is
  // skipped if the first fails.
  if (!inverse_of(invX, X) || !inverse_of(psi, inverseScale)) return dNA;
  const double ldM = log_det(inverseScale);
  return exp_or_na(inverse_wishart_log_density(log_det(X), IsNA(ldM) ? dNA : -ldM, psi.TraceProd(invX), p, nu));
}

double diwish_pdf_ic(const SymmMatrix& X, const SymmMatrix& inverseScaleFactor, double nu) {
  const int p = inverseScaleFactor.order;
  if (!sizes_match(X.order, p) || !df_valid(nu, p, kInverseWishartDfMessage)) return dNA;
  SymmMatrix invX, psi;
  if (!inverse_of(invX, X) || !inverse_from_factor(psi, inverseScaleFactor)) return dNA;
  const double ldM = log_det_from_factor(inverseScaleFactor);
  return exp_or_na(inverse_wishart_log_density(log_det(X), IsNA(ldM) ? dNA : -ldM, psi.TraceProd(invX), p, nu));
}

bool mvnorm_draw_c(DblVector& x, const SymmMatrix& factor, RndGen& gen) {
  const int p = factor.order;
  if (!sizes_match(x.count, p)) return false;
  for (int i = 0; i < p; ++i) x[i] = rndgen_normal(gen);
  // Turns the normals z into L z, in place, whose covariance is L L'. A length mismatch returns
  // earlier, before any random number is consumed.
  dsptrmv(false, p, factor.data, x.data, x.stride);
  return true;
}

bool mvnorm_draw_ic(DblVector& x, const SymmMatrix& factor, RndGen& gen) {
  const int p = factor.order;
  if (!sizes_match(x.count, p)) return false;
  for (int i = 0; i < p; ++i) x[i] = rndgen_normal(gen);
  // Solves L'x = z in place, giving x the covariance (L L')^-1 without forming an inverse.
  dsptrsv(true, p, factor.data, x.data, x.stride);
  return true;
}

bool rmvnorm_draw(DblVector& x, const SymmMatrix& sigma, RndGen& gen) {
  SymmMatrix L;
  // If factoring fails the draw is not attempted, so x and the generator stay untouched.
  return factor_of(L, sigma) && mvnorm_draw_c(x, L, gen);
}

bool rmvnormi_draw(DblVector& x, const SymmMatrix& precision, RndGen& gen) {
  SymmMatrix L;
  return factor_of(L, precision) && mvnorm_draw_ic(x, L, gen);
}

bool wishart_draw_c(SymmMatrix& W, const SymmMatrix& factor, double nu, RndGen& gen) {
  const int p = factor.order;
  if (!df_valid(nu, p, kWishartDfMessage)) return false;
  std::vector<double> B = bartlett_factor(p, nu, gen);
  // B = L A, column by column: each column of A times the lower triangle.
  for (int j = 0; j < p; ++j)
    dsptrmv(false, p, factor.data, B.data() + static_cast<size_t>(j) * p, 1);
  // B B' = L A A' L', where A A' is a Wishart draw with identity scale, so W gets scale L L'.
  outer_product(W, B, p);
  return true;
}

bool wishart_draw_ic(SymmMatrix& W, const SymmMatrix& factor, double nu, RndGen& gen) {
  const int p = factor.order;
  if (!df_valid(nu, p, kWishartDfMessage)) return false;
  std::vector<double> B = bartlett_factor(p, nu, gen);
  // L' B = A, column by column.
  for (int j = 0; j < p; ++j)
    dsptrsv(true, p, factor.data, B.data() + static_cast<size_t>(j) * p, 1);
  // B = L'^-1 A, so B B' has scale L'^-1 L^-1 = (L L')^-1.
  outer_product(W, B, p);
  return true;
}

bool rwish_draw(SymmMatrix& W, const SymmMatrix& scale, double nu, RndGen& gen) {
  SymmMatrix L;
  return factor_of(L, scale) && wishart_draw_c(W, L, nu, gen);
}

bool rwishi_draw(SymmMatrix& W, const SymmMatrix& inverseScale, double nu, RndGen& gen) {
  SymmMatrix L;
  return factor_of(L, inverseScale) && wishart_draw_ic(W, L, nu, gen);
}

bool wishart_factor_draw(SymmMatrix& T, const SymmMatrix& factor, double nu, RndGen& gen) {
  const int p = factor.order;
  if (!df_valid(nu, p, kWishartDfMessage)) return false;
  const std::vector<double> A = bartlett_factor(p, nu, gen);
  // T = L A is lower triangular: T(i, j) = sum over j <= k <= i of L(i, k) A(k, j).
  T.SetSize(p);
  for (int j = 0; j < p; ++j)
    for (int i = j; i < p; ++i) {
      double s = 0.0;
      // The limits skip the zeros of both triangles. For p = 2, T(1, 0) = L(1, 0) A(0, 0) + L(1,
      // 1) A(1, 0).
      for (int k = j; k <= i; ++k) s += lower(factor, i, k) * A[static_cast<size_t>(j) * p + k];
      T.data[packed_index(p, i, j)] = s;
    }
  return true;
}

bool riwish_from_inverse(SymmMatrix& T, const SymmMatrix& inverseScale, double nu, RndGen& gen) {
  SymmMatrix L;
  return factor_of(L, inverseScale) && wishart_factor_draw(T, L, nu, gen);
}

bool riwish_draw(SymmMatrix& X, const SymmMatrix& scale, double nu, RndGen& gen) {
  SymmMatrix L;
  return factor_of(L, scale) && riwishc_draw(X, L, nu, gen);
}

bool riwishc_draw(SymmMatrix& X, const SymmMatrix& scaleFactor, double nu, RndGen& gen) {
  // W ~ Wishart(nu, Psi^-1), then X = W^-1.
  SymmMatrix W;
  // The solve leaves W without a triangular factor at hand, so invert_draw has to factor W before
  // inverting it.
  return wishart_draw_ic(W, scaleFactor, nu, gen) && invert_draw(X, W);
}

bool riwishi_draw(SymmMatrix& X, const SymmMatrix& inverseScale, double nu, RndGen& gen) {
  SymmMatrix T;
  // T T' is Wishart with the inverse scale as its scale, so its inverse is the wanted draw;
  // keeping T triangular spares forming and refactoring W.
  return riwish_from_inverse(T, inverseScale, nu, gen) && invert_factor_draw(X, T);
}

bool riwishic_draw(SymmMatrix& X, const SymmMatrix& inverseScaleFactor, double nu, RndGen& gen) {
  SymmMatrix T;
  return wishart_factor_draw(T, inverseScaleFactor, nu, gen) && invert_factor_draw(X, T);
}

bool matnorm_draw(DblVector& out, const SymmMatrix& columnFactor, const SymmMatrix& rowFactor, RndGen& gen) {
  const int r = rowFactor.order, c = columnFactor.order;
  const long n = static_cast<long>(r) * c;
  // A vector that already has r * c elements is reused; otherwise it is resized, and a failed
  // resize returns before any normals are drawn.
  if (out.count != n && !out.SetSize(static_cast<int>(n))) return false;
  std::vector<double> X(static_cast<size_t>(n));
  // The normals go to a separate buffer because each output column mixes several of its columns;
  // the rows are correlated there first, then the columns below.
  fill_normal(X.data(), n, gen);
  for (int j = 0; j < c; ++j)
    dsptrmv(false, r, rowFactor.data, X.data() + static_cast<size_t>(j) * r, 1);
  // out = X Lc': column j of the result is the sum over k <= j of Lc(j, k) times column k of X.
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i) {
      double s = 0.0;
      // Lc is lower triangular, so column 0 is Lc(0, 0) X0 and column 1 is Lc(1, 0) X0 + Lc(1, 1)
      // X1.
      for (int k = 0; k <= j; ++k) s += X[static_cast<size_t>(k) * r + i] * lower(columnFactor, j, k);
      out[static_cast<int>(static_cast<long>(j) * r + i)] = s;
    }
  return true;
}
