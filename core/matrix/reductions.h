#pragma once
// Sums, means, variances, covariances and extreme positions of strided vectors, optionally
// through an index vector and skipping missing values. Plain sums keep two partial sums (even and
// odd positions), so their order is fixed.
#include <cstdint>

double vdsum(int n, const double* x, int inc);
double vdsumsq(int n, const double* x, int inc);
int visum(int n, const int* x, int inc);
// skip: values failing the NA test (exponent bits all ones) are left out; count = values used.
double vdsumx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count);
double vdsumsqx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count);
int vdnobsx(int n, const double* x, int incx, const int* idx, int idxinc);
double vdmeanx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count);
// cnt null: variance with divisor m - 1 (NA for a single value); cnt given: the sum of squared
// deviations, and *cnt = m.
double vdvar(int n, const double* x, int inc, double* cnt, double* mean);
double vdvarx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count, double* cnt,
              double* mean);
// Pairs with the exact NA pattern in either value are skipped when skip is set.
double vdcov(int n, const double* x, int incx, const double* y, int incy, const int* idx, int idxinc, bool skip,
             double* cnt, double* meanx, double* meany);
double vdsumabsw(int n, const double* x, int incx, const double* y, int incy);  // sum |x| y
double vdsumsqw(int n, const double* x, int incx, const double* y, int incy);   // sum x y x
// Least-squares line of y on x (pairs with the exact NA pattern skipped when skip): slope.
double vdlinfit(int n, const double* x, int incx, const double* y, int incy, const int* idx, int idxinc, bool skip,
                double* intercept);
double vdskew(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, bool unbiased, int* count,
              double* mean, double* var);
// Kurtosis (not reduced by 3; the sample excess kurtosis G2 when unbiased).
double vdmoments(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, bool unbiased, int* count,
                 double* mean, double* var, double* skew);
int vdiamaxx(int n, const double* x, int incx, const int* idx, int idxinc);
int vdiaminx(int n, const double* x, int incx, const int* idx, int idxinc);
// Euclidean norm of x_i * y_i^p, accumulated as the reference DNRM2 does.
double vdnrm2mulpow(int n, const double* x, int incx, const double* y, int incy, double p);
// Product of n elements as mant * 2^exp (stride grows by incstep after each element).
double vdprodexp(int n, const double* x, int inc, int incstep, double* mant, int* exp);
// 1-based position of the first largest (smallest) value; 0 when n <= 0.
int vdimax(int n, const double* x, int inc);
int vdimin(int n, const double* x, int inc);
int viimax(int n, const int* x, int inc);
int viimin(int n, const int* x, int inc);
// 0-based position within the selection; with skip, NaN values are left out; -1 when none.
int IndexOfMax(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count);
int IndexOfMin(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count);
