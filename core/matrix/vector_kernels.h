#pragma once
// Strided and indexed kernels over raw arrays. Element i of a strided operand x is x[i*inc];
// through an index vector it is x[inc * idx[i*idxinc]]. For the x members, `first` offsets the
// operand (no index) or the index vector (in units of idxinc). Nothing allocates or reports.
#include <cstdint>

// Fills and copies.
void vdset(int n, double value, double* x, int inc);
void viset(int n, int value, int* x, int inc);
void vcset(int n, uint8_t value, uint8_t* x, int inc);
void vdsetx(int n, double value, double* x, int incx, const int* idx, int idxinc, int first);
void visetx(int n, int value, int* x, int incx, const int* idx, int idxinc);
void vicopy(int n, const int* x, int incx, int* y, int incy);
void vccopy(int n, const uint8_t* x, int incx, uint8_t* y, int incy);
void vdcopyx(int n, const double* x, int incx, const int* xidx, int xidxinc, double* y, int incy,
             const int* yidx, int yidxinc, int first);
void vdmulx(int n, const double* x, const int* xidx, const double* y, const int* yidx, double* z,
            int incz, int first);

// Axpy.
void vdaxpyx(int n, double a, const double* x, int incx, const int* xidx, int xidxinc, double* y,
             int incy, const int* yidx, int yidxinc, int first);
void vdaxpyg(int n, double a, const double* x, const int* idx, double* y);

// Elementwise arithmetic.
void vdadd(int n, const double* x, int incx, const double* y, int incy, double* z, int incz);
void vdsub(int n, const double* x, int incx, const double* y, int incy, double* z, int incz);
void vdmul(int n, const double* x, int incx, const double* y, int incy, double* z, int incz);
void vddiv(int n, const double* x, int incx, const double* y, int incy, double* z, int incz);
void vdshiftcopy(int n, double a, const double* x, int incx, double* y, int incy);
void vdrsubcopy(int n, double a, const double* x, int incx, double* y, int incy);
void vdscalcopy(int n, double a, const double* x, int incx, double* y, int incy);
void vdscalinvcopy(int n, double a, const double* x, int incx, double* y, int incy);
void vdinvcopy(int n, const double* x, int incx, double* y, int incy);
void vdabscopy(int n, const double* x, int incx, double* y, int incy);
void vdnegcopy(int n, const double* x, int incx, double* y, int incy);
void vdexpcopy(int n, const double* x, int incx, double* y, int incy);
void vdlogcopy(int n, const double* x, int incx, double* y, int incy);
void vdsqrtcopy(int n, const double* x, int incx, double* y, int incy);
void vdpowcopy(int n, const double* x, int incx, double p, double* y, int incy);
void viscalcopy(int n, int a, const int* x, int incx, int* y, int incy);
void viadd(int n, const int* x, int incx, int* y, int incy);
void visub(int n, const int* x, int incx, int* y, int incy);
void vimod(int n, int a, int* x, int inc);

// In-place shifts and scalings.
void vdshift(int n, double a, double* x, int inc);
void vdshiftx(int n, double a, double* x, int incx, const int* idx, int idxinc, int first);
void vishift(int n, int a, int* x, int inc);
void vdscalx(int n, double a, double* x, int incx, const int* idx, int idxinc, int first);
void vdscalna(int n, double a, double* x, int inc);  // leaves the exact NA pattern alone
void viscal(int n, int a, int* x, int inc);

// Powers (exact tests of p select fast paths).
void vdpow(int n, double p, double* x, int inc);
void vdpowx(int n, double p, double* x, int incx, const int* idx, int idxinc, int first);
void vdgthrpow(int n, double p, const double* x, const int* idx, double* y, int incy, int first);
void vdmulpow(int n, double p, const double* x, int incx, double* y, int incy);
void vdmulpowg(int n, double p, const double* x, const int* idx, double* y, int incy, int first);
void vdmulpowx(int n, double p, const double* x, int incx, const int* xidx, int xidxinc, double* y,
               int incy, const int* yidx, int yidxinc, int first);
// c * a^p with the same fast paths.
double pow_times(double a, double p, double c);

// Rearrangements and masks.
void vdreverse(int n, double* x, int inc, int k);
void vdaddrev(int n, double a, double* v, int inc);
void vdeqmask(int n, double value, const double* x, int inc, uint32_t* mask);
void vdlemask(int n, double value, const double* x, int inc, uint32_t* mask);
void vdltmask(int n, double value, const double* x, int inc, uint32_t* mask);
void vbset(int n, bool on, uint32_t* bits, int start, int stride);
int vipartition(int n, int* v, const uint32_t* bits);
