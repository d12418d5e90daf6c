#pragma once
// Complex arithmetic that treats NA as an error, a persistent array of complex values, and the
// small numeric helpers shared by the matrix functions and the expression engine: rounding to
// significant digits, the inverse secant, cosecant and cotangent, and polynomial roots.
#include <cstdint>

#include "data/matrix/dbl_array.h"

struct Complex {
  double re = 0;
  double im = 0;
};

inline Complex complex_make(double re, double im) { return {re, im}; }
// True when either part is NA (error 469), or when an error is already pending.
bool complex_is_na(Complex a);
Complex complex_add(Complex a, Complex b);
Complex complex_subtract(Complex a, Complex b);
// Parts above 1e100 in magnitude are refused with error 60.
Complex complex_multiply(Complex a, Complex b);
// Smith's method; a zero divisor gives parts that read as NA.
Complex complex_divide(Complex a, Complex b);
Complex complex_reciprocal(Complex a);
inline Complex complex_scale(Complex a, double x) { return {x * a.re, x * a.im}; }
double complex_modulus(Complex a);
Complex complex_sqrt(Complex a);

// n complex values stored as 2n doubles, real and imaginary parts alternating.
class complexArray : public dblArray {
public:
  explicit complexArray(int n);
  ~complexArray() override = default;
  int ComplexCount() const { return Count() / 2; }
  Complex Get(int i) const { return {Values()[2 * i], Values()[2 * i + 1]}; }
  void Set(int i, Complex z) {
    Values()[2 * i] = z.re;
    Values()[2 * i + 1] = z.im;
  }
};

// x rounded to digits significant digits; 0 when |x| <= threshold; x itself for NA or digits <= 0.
double round_significant(double x, int digits, double threshold);
double acot_value(double x);
// Outside |x| >= 1 (NA included): error 110 and NA.
double acsc_value(double x);
double asec_value(double x);

// Refines the root estimate x of coefs[0] + coefs[1] z + ... + coefs[m] z^m by Laguerre's method;
// iterations receives the last iteration. No convergence in 80 iterations is error 999.
void laguerre_root(const Complex* coefs, int m, Complex& x, int& iterations);
// The m roots into roots[1..m], sorted by ascending real part; polish refines each on coefs.
void poly_roots(const Complex* coefs, int m, Complex* roots, bool polish);
