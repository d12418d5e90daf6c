// Roots of polynomials with complex coefficients: Laguerre's method with deflation and optional
// polishing on the undeflated coefficients.
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/matrix/complex_numeric.h"

namespace {

// Share of the accumulated rounding bound below which the polynomial's value counts as zero.
constexpr double kEpss = 1e-7;
constexpr int kMt = 10;
constexpr int kMaxIterations = 80;
constexpr double kFractions[] = {0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
constexpr double kEps = 2e-6;

}  // namespace

// Moves x from its starting value to a root of the polynomial whose coefs[j] belongs to z^j, so
// coefs holds m + 1 elements. When no pass converges, kErrSilent is raised and x keeps its last
// estimate.
void laguerre_root(const Complex* coefs, int m, Complex& x, int& iterations) {
  for (int i = 1; i <= kMaxIterations; ++i) {
    if (ErrorCode()) return;
    iterations = i;
    Complex b = coefs[m];
    double err = complex_modulus(b);
    Complex d{0.0, 0.0}, f{0.0, 0.0};
    const double abx = complex_modulus(x);
    // One Horner pass gives the value b, the first derivative d and half the second derivative f.
    // The order f, d, b matters, since each uses the next one's value from before this step. For 2
    // - 3z + z^2 at x = 0 it ends with b = 2, d = -3, f = 1.
    for (int j = m - 1; j >= 0; --j) {
      f = complex_add(complex_multiply(x, f), d);
      d = complex_add(complex_multiply(x, d), b);
      b = complex_add(complex_multiply(x, b), coefs[j]);
      err = complex_modulus(b) + abx * err;
    }
    if (ErrorCode()) return;
    err *= kEpss;
    if (complex_modulus(b) <= err) return;
    const Complex g = complex_divide(d, b);
    const Complex g2 = complex_multiply(g, g);
    const Complex h = complex_subtract(g2, complex_scale(complex_divide(f, b), 2.0));
    const Complex sq = complex_sqrt(
        complex_scale(complex_subtract(complex_scale(h, m), g2), static_cast<double>(m - 1)));
    Complex gp = complex_add(g, sq);
    const Complex gm = complex_subtract(g, sq);
    const double abp = complex_modulus(gp), abm = complex_modulus(gm);
    // The larger denominator gives the smaller step and avoids cancellation.
    if (abp < abm) gp = gm;
    const double largest = abp < abm ? abm : abp;
    // With both denominators zero there is no Laguerre step, so x moves by 1 + |x| in a direction
    // that changes with i.
    const Complex dx = largest > 0.0 ? complex_divide(complex_make(m, 0.0), gp)
                                     : complex_scale(complex_make(std::cos(i), std::sin(i)), 1.0 + abx);
    const Complex x1 = complex_subtract(x, dx);
    if (ErrorCode()) return;
    if (x.re == x1.re && x.im == x1.im) return;
    // Each tenth pass takes only a listed fraction of the step, to break a cycle: 0.5 at i = 10,
    // up to 1.0 at i = 80. Raising kMaxIterations therefore needs more fractions.
    if (i % kMt) x = x1;
    else x = complex_subtract(x, complex_scale(dx, kFractions[i / kMt]));
  }
  SetError(kErrSilent);
}

// Roots are stored from index 1, so roots needs m + 1 elements and roots[0] stays untouched.
void poly_roots(const Complex* coefs, int m, Complex* roots, bool polish) {
  std::vector<Complex> ad(coefs, coefs + m + 1);
  int iterations = 0;
  for (int j = m; j >= 1; --j) {
    Complex x{0.0, 0.0};
    laguerre_root(ad.data(), j, x, iterations);
    if (ErrorCode()) return;
    if (std::fabs(x.im) <= 2.0 * kEps * std::fabs(x.re)) x.im = 0.0;
    roots[j] = x;
    // Divides the working polynomial by (z - x) and drops the remainder: 2 - 3z + z^2 with x = 1
    // leaves -2 + z.
    Complex b = ad[static_cast<size_t>(j)];
    for (int k = j - 1; k >= 0; --k) {
      const Complex c = ad[static_cast<size_t>(k)];
      ad[static_cast<size_t>(k)] = b;
      b = complex_add(complex_multiply(x, b), c);
    }
  }
  if (polish) {
    for (int j = 1; j <= m; ++j) {
      laguerre_root(coefs, m, roots[j], iterations);
      if (ErrorCode()) return;
    }
  }
  // Insertion sort by ascending real part; equal real parts keep the order in which they were
  // found.
  for (int j = 2; j <= m; ++j) {
    const Complex x = roots[j];
    int i = j - 1;
    for (; i >= 1 && roots[i].re > x.re; --i) roots[i + 1] = roots[i];
    roots[i + 1] = x;
  }
}
