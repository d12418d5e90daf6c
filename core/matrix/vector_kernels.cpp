/*
 * Fills, copies, scales, combines, raises to powers and rearranges arrays through raw pointers,
 * with strides and optional index vectors turned into element addresses. The indexed kernels look
 * for a shape that a BLAS, sparse BLAS or single-index loop can handle and otherwise fall back to
 * Run, which resolves one element at a time. The power kernels share power_of and mul_power, so a
 * given exponent takes the same shortcut in the dense and indexed forms. The mask kernels write 32
 * flags to a word, lowest bit first, which is the layout that vbset and vipartition also use. No
 * state is kept between calls, and the caller owns each array and must size it.
 */
#include "core/matrix/vector_kernels.h"

#include <cmath>
#include <cstring>

#include "core/matrix/blas.h"
#include "core/matrix/index_check.h"
#include "core/matrix/na.h"

namespace {

// Address of element i of a run: strided from `first`, or through the index vector.
struct Run {
  // Borrowed pointer. Kernels with a const source cast the const away to build a Run and then only
  // read through it.
  double* base;
  int inc;
  const int* idx;
  int idxinc;
  int first;
  // The start offset is applied before the lookup, so with an index vector it skips index entries,
  // not elements of base. With inc 2, idxinc 1, first 1 and idx {4, 0, 7}, at(1) reads idx[2] = 7
  // and returns base[14].
  double& at(int i) const {
    if (!idx) return base[static_cast<long>(inc) * (first + i)];
    const int k = idx[static_cast<long>(idxinc) * (first + i)];
    MATRIX_CHECK_OFFSET(k);
    return base[static_cast<long>(inc) * k];
  }
};

// Widens before multiplying, so where long is 64 bits a product such as 70000 * 40000 does not
// overflow int.
inline long off(int i, int inc) { return static_cast<long>(i) * inc; }

}  // namespace

void vdset(int n, double value, double* x, int inc) {
  for (int i = 0; i < n; ++i) x[off(i, inc)] = value;
}

void viset(int n, int value, int* x, int inc) {
  for (int i = 0; i < n; ++i) x[off(i, inc)] = value;
}

void vcset(int n, uint8_t value, uint8_t* x, int inc) {
  // A negative n must stop here, because the cast to size_t below would turn it into a huge byte
  // count.
  if (n <= 0) return;
  if (inc == 1) {
    std::memset(x, value, static_cast<size_t>(n));
    return;
  }
  for (int i = 0; i < n; ++i) x[off(i, inc)] = value;
}

// A null idx makes this a plain strided fill that begins at element `first`.
void vdsetx(int n, double value, double* x, int incx, const int* idx, int idxinc, int first) {
  Run r{x, incx, idx, idxinc, first};
  for (int i = 0; i < n; ++i) r.at(i) = value;
}

// Unlike vdsetx, this has no dense form and no start offset, so idx must be non-null whenever n is
// positive.
void visetx(int n, int value, int* x, int incx, const int* idx, int idxinc) {
  for (int i = 0; i < n; ++i) {
    const int k = idx[off(i, idxinc)];
    MATRIX_CHECK_OFFSET(k);
    x[static_cast<long>(incx) * k] = value;
  }
}

void vicopy(int n, const int* x, int incx, int* y, int incy) {
  if (n <= 0) return;
  // The contiguous path uses memmove and so allows x and y to overlap. The strided loop runs
  // forward, so there a y that overlaps later elements of x would change values before they are
  // read.
  if (incx == 1 && incy == 1) {
    std::memmove(y, x, sizeof(int) * static_cast<size_t>(n));
    return;
  }
  for (int i = 0; i < n; ++i) y[off(i, incy)] = x[off(i, incx)];
}

void vccopy(int n, const uint8_t* x, int incx, uint8_t* y, int incy) {
  if (n <= 0) return;
  if (incx == 1 && incy == 1) {
    std::memmove(y, x, static_cast<size_t>(n));
    return;
  }
  for (int i = 0; i < n; ++i) y[off(i, incy)] = x[off(i, incx)];
}

// Picks one of four cases by which operands have an index vector. `first` moves both sides: a
// dense operand starts at element `first`, an indexed one at index entry `first`.
void vdcopyx(int n, const double* x, int incx, const int* xidx, int xidxinc, double* y, int incy,
             const int* yidx, int yidxinc, int first) {
  if (n <= 0) return;
  if (!xidx && !yidx) {
    cblas_dcopy(n, x + off(first, incx), incx, y + off(first, incy), incy);
    return;
  }
  if (!xidx) {
    // The sparse scatter call takes neither a stride nor an index step, so it fits only when all
    // three are 1. y is passed unshifted because the index entries are already absolute positions
    // in it.
    if (incx == 1 && incy == 1 && yidxinc == 1) {
      dsctr(n, x + first, yidx + first, y);
      return;
    }
    Run ry{y, incy, yidx, yidxinc, first};
    for (int i = 0; i < n; ++i) ry.at(i) = x[off(first + i, incx)];
    return;
  }
  if (!yidx) {
    // Mirror case of the scatter: the gather reads x at absolute positions, so only the dense y
    // and the index pointer are moved by `first`.
    if (incx == 1 && xidxinc == 1 && incy == 1) {
      dgthr(n, x, y + first, xidx + first);
      return;
    }
    Run rx{const_cast<double*>(x), incx, xidx, xidxinc, first};
    for (int i = 0; i < n; ++i) y[off(first + i, incy)] = rx.at(i);
    return;
  }
  const int* xs = xidx + off(first, xidxinc);
  const int* ys = yidx + off(first, yidxinc);
  // Both sides walk the same index entries, so each entry is loaded and checked once and serves
  // for source and target.
  if (xs == ys && xidxinc == yidxinc) {
    for (int i = 0; i < n; ++i) {
      const int k = xs[off(i, xidxinc)];
      MATRIX_CHECK_OFFSET(k);
      y[static_cast<long>(incy) * k] = x[static_cast<long>(incx) * k];
    }
    return;
  }
  Run rx{const_cast<double*>(x), incx, xidx, xidxinc, first};
  Run ry{y, incy, yidx, yidxinc, first};
  for (int i = 0; i < n; ++i) ry.at(i) = rx.at(i);
}

// Computes products into z from position 0: `first` shifts the reads of x and y but not the
// writes. Index vectors are read with step 1, and x and y have no stride.
void vdmulx(int n, const double* x, const int* xidx, const double* y, const int* yidx, double* z,
            int incz, int first) {
  for (int i = 0; i < n; ++i) {
    const double a = xidx ? x[xidx[first + i]] : x[first + i];
    // A null y stands for a factor of one, so the selected x values are copied as they are.
    if (!y) {
      z[off(i, incz)] = a;
      continue;
    }
    const double b = yidx ? y[yidx[first + i]] : y[first + i];
    z[off(i, incz)] = a * b;
  }
}

// Follows the same case split as vdcopyx, but an indexed x with a dense y has no shortcut and goes
// to the Run loop.
void vdaxpyx(int n, double a, const double* x, int incx, const int* xidx, int xidxinc, double* y,
             int incy, const int* yidx, int yidxinc, int first) {
  if (n <= 0) return;
  if (!xidx && !yidx) {
    cblas_daxpy(n, a, x + off(first, incx), incx, y + off(first, incy), incy);
    return;
  }
  if (!xidx && incx == 1 && incy == 1 && yidxinc == 1) {
    daxpyi(n, a, x + first, yidx + first, y);
    return;
  }
  // The start addresses are compared after the offset is applied. Equal starts and equal steps
  // mean the two index runs are identical, so one lookup serves both operands.
  if (xidx && yidx && xidx + off(first, xidxinc) == yidx + off(first, yidxinc) && xidxinc == yidxinc) {
    const int* s = xidx + off(first, xidxinc);
    for (int i = 0; i < n; ++i) {
      const int k = s[off(i, xidxinc)];
      MATRIX_CHECK_OFFSET(k);
      y[static_cast<long>(incy) * k] += a * x[static_cast<long>(incx) * k];
    }
    return;
  }
  Run rx{const_cast<double*>(x), incx, xidx, xidxinc, first};
  Run ry{y, incy, yidx, yidxinc, first};
  // Updates run one after another, so a position listed twice in yidx receives both additions in
  // this loop.
  for (int i = 0; i < n; ++i) ry.at(i) += a * rx.at(i);
}

void vdaxpyg(int n, double a, const double* x, const int* idx, double* y) {
  // Returning early also means x is not read, so a NaN in x does not reach y when a is zero, as 0
  // * NaN would.
  if (a == 0.0) return;
  for (int i = 0; i < n; ++i) y[i] += a * x[idx[i]];
}

// Each z element is written after its own x and y elements are read, so z may be the same array as
// x or y with the same stride.
#define BINARY_KERNEL(name, op)                                                              \
  void name(int n, const double* x, int incx, const double* y, int incy, double* z, int incz) { \
    for (int i = 0; i < n; ++i) z[off(i, incz)] = x[off(i, incx)] op y[off(i, incy)];         \
  }
// Division has no test for zero; under IEEE arithmetic 1/0 gives infinity and 0/0 gives NaN.
BINARY_KERNEL(vdadd, +)
BINARY_KERNEL(vdsub, -)
BINARY_KERNEL(vdmul, *)
BINARY_KERNEL(vddiv, /)
#undef BINARY_KERNEL

#define UNARY_KERNEL(name, expr)                                              \
  void name(int n, const double* x, int incx, double* y, int incy) {          \
    for (int i = 0; i < n; ++i) {                                             \
      const double v = x[off(i, incx)];                                       \
      y[off(i, incy)] = (expr);                                               \
    }                                                                         \
  }
UNARY_KERNEL(vdinvcopy, 1.0 / v)
UNARY_KERNEL(vdabscopy, std::fabs(v))
UNARY_KERNEL(vdnegcopy, -v)
UNARY_KERNEL(vdexpcopy, std::exp(v))
UNARY_KERNEL(vdlogcopy, std::log(v))
UNARY_KERNEL(vdsqrtcopy, std::sqrt(v))
#undef UNARY_KERNEL

#define SCALAR_KERNEL(name, expr)                                                 \
  void name(int n, double a, const double* x, int incx, double* y, int incy) {    \
    for (int i = 0; i < n; ++i) {                                                 \
      const double v = x[off(i, incx)];                                           \
      y[off(i, incy)] = (expr);                                                   \
    }                                                                             \
  }
SCALAR_KERNEL(vdshiftcopy, a + v)
SCALAR_KERNEL(vdrsubcopy, a - v)
SCALAR_KERNEL(vdscalcopy, a * v)
SCALAR_KERNEL(vdscalinvcopy, a / v)
#undef SCALAR_KERNEL

void vdpowcopy(int n, const double* x, int incx, double p, double* y, int incy) {
  // Goes through std::pow for every exponent, without the shortcuts of power_of.
  for (int i = 0; i < n; ++i) y[off(i, incy)] = std::pow(x[off(i, incx)], p);
}

void viscalcopy(int n, int a, const int* x, int incx, int* y, int incy) {
  for (int i = 0; i < n; ++i) y[off(i, incy)] = a * x[off(i, incx)];
}

void viadd(int n, const int* x, int incx, int* y, int incy) {
  for (int i = 0; i < n; ++i) y[off(i, incy)] += x[off(i, incx)];
}

void visub(int n, const int* x, int incx, int* y, int incy) {
  for (int i = 0; i < n; ++i) y[off(i, incy)] -= x[off(i, incx)];
}

void vimod(int n, int a, int* x, int inc) {
  // The C++ remainder takes the sign of the element, so -7 with a = 5 becomes -2, not 3. The
  // divisor a must not be zero.
  for (int i = 0; i < n; ++i) x[off(i, inc)] %= a;
}

void vdshift(int n, double a, double* x, int inc) {
  if (a == 0.0) return;
  for (int i = 0; i < n; ++i) x[off(i, inc)] += a;
}

void vdshiftx(int n, double a, double* x, int incx, const int* idx, int idxinc, int first) {
  if (a == 0.0) return;
  Run r{x, incx, idx, idxinc, first};
  for (int i = 0; i < n; ++i) r.at(i) += a;
}

void vishift(int n, int a, int* x, int inc) {
  if (a == 0) return;
  for (int i = 0; i < n; ++i) x[off(i, inc)] += a;
}

void vdscalx(int n, double a, double* x, int incx, const int* idx, int idxinc, int first) {
  if (a == 1.0) return;
  // Zero is stored rather than multiplied in, so NaN and infinite elements also become 0.
  if (a == 0.0) {
    vdsetx(n, 0.0, x, incx, idx, idxinc, first);
    return;
  }
  Run r{x, incx, idx, idxinc, first};
  for (int i = 0; i < n; ++i) r.at(i) *= a;
}

void vdscalna(int n, double a, double* x, int inc) {
  if (a == 1.0) return;
  // A zero factor overwrites the whole run, NA elements included; the NA test below applies to the
  // other factors.
  if (a == 0.0) {
    vdset(n, 0.0, x, inc);
    return;
  }
  for (int i = 0; i < n; ++i) {
    double& v = x[off(i, inc)];
    // Skipping the multiplication keeps the bit pattern of an NA element unchanged. A NaN that
    // is_na_exact does not accept is still multiplied.
    if (!is_na_exact(v)) v *= a;
  }
}

void viscal(int n, int a, int* x, int inc) {
  if (a == 1) return;
  for (int i = 0; i < n; ++i) x[off(i, inc)] *= a;
}

namespace {

// The exact comparisons avoid std::pow for common exponents: v = 4 with p = -2 gives 1 / 16 =
// 0.0625. There is no case for p = 1 because vdpow and vdpowx return before calling.
inline double power_of(double v, double p) {
  if (p == 2.0) return v * v;
  if (p == 0.5) return std::sqrt(v);
  if (p == -1.0) return 1.0 / v;
  if (p == -2.0) return 1.0 / (v * v);
  if (p == -0.5) return 1.0 / std::sqrt(v);
  if (p == 0.0) return 1.0;
  return std::pow(v, p);
}

// y * x^p, with the multiply-by-power fast paths.
inline double mul_power(double y, double x, double p) {
  if (p == 1.0) return y * x;
  if (p == -1.0) return y / x;
  if (p == 0.5) return y * std::sqrt(x);
  if (p == -0.5) return y / std::sqrt(x);
  if (p == 2.0) return (x * x) * y;
  if (p == -2.0) return y / (x * x);
  // The zero exponent ignores x, so a NaN there leaves y as it was, in line with pow(x, 0) being
  // 1.
  if (p == 0.0) return y;
  return y * std::pow(x, p);
}

}  // namespace

// Needs no case for p = 0, since std::pow(a, 0) is 1 and the result is c. The square is grouped as
// a * (a * c), unlike (x * x) * y in mul_power, so the two can round or overflow differently. With
// a = 3, p = 2 and c = 5 it computes 3 * 15 = 45.
double pow_times(double a, double p, double c) {
  if (p == 1.0) return a * c;
  if (p == -1.0) return c / a;
  if (p == 2.0) return a * (a * c);
  if (p == -2.0) return c / (a * a);
  if (p == 0.5) return std::sqrt(a) * c;
  if (p == -0.5) return c / std::sqrt(a);
  return std::pow(a, p) * c;
}

void vdpow(int n, double p, double* x, int inc) {
  if (p == 1.0) return;
  for (int i = 0; i < n; ++i) {
    double& v = x[off(i, inc)];
    v = power_of(v, p);
  }
}

void vdpowx(int n, double p, double* x, int incx, const int* idx, int idxinc, int first) {
  if (p == 1.0) return;
  Run r{x, incx, idx, idxinc, first};
  for (int i = 0; i < n; ++i) {
    double& v = r.at(i);
    v = power_of(v, p);
  }
}

// Works in two passes: the selected x values are first brought into y, then y is raised to p in
// place. `first` shifts only the source, so results start at y[0].
void vdgthrpow(int n, double p, const double* x, const int* idx, double* y, int incy, int first) {
  if (n <= 0) return;
  if (idx) {
    dgthr(n, x, y, idx + first);
    if (p != 1.0) vdpow(n, p, y, 1);
  } else {
    cblas_dcopy(n, x + first, 1, y, incy);
    if (p != 1.0) vdpow(n, p, y, incy);
  }
}

void vdmulpow(int n, double p, const double* x, int incx, double* y, int incy) {
  if (p == 0.0) return;
  for (int i = 0; i < n; ++i) {
    double& t = y[off(i, incy)];
    t = mul_power(t, x[off(i, incx)], p);
  }
}

// `first` applies to x alone, and y is filled from its own start. vdmulpowx differs in that it
// shifts both operands.
void vdmulpowg(int n, double p, const double* x, const int* idx, double* y, int incy, int first) {
  if (!idx) {
    vdmulpow(n, p, x + first, 1, y, incy);
    return;
  }
  if (p == 0.0) return;
  for (int i = 0; i < n; ++i) {
    double& t = y[off(i, incy)];
    t = mul_power(t, x[idx[first + i]], p);
  }
}

void vdmulpowx(int n, double p, const double* x, int incx, const int* xidx, int xidxinc, double* y,
               int incy, const int* yidx, int yidxinc, int first) {
  if (p == 0.0) return;
  Run rx{const_cast<double*>(x), incx, xidx, xidxinc, first};
  Run ry{y, incy, yidx, yidxinc, first};
  for (int i = 0; i < n; ++i) {
    double& t = ry.at(i);
    t = mul_power(t, rx.at(i), p);
  }
}

// The sign and size of k choose the pattern. On {1,2,3,4,5,6}, k = 1 reverses everything, k = 2
// reverses the order of the pairs to give {5,6,3,4,1,2}, and k = -3 reverses inside each triple to
// give {3,2,1,6,5,4}. Values 0 and -1 change nothing.
void vdreverse(int n, double* x, int inc, int k) {
  if (n <= 0) return;
  if (k == 1) {
    for (int i = 0; i < n / 2; ++i) std::swap(x[off(i, inc)], x[off(n - 1 - i, inc)]);
  } else if (k > 1) {
    // Only whole blocks move; the n % k elements left at the end stay where they are.
    const int m = n / k;
    for (int b = 0; b < m / 2; ++b)
      for (int j = 0; j < k; ++j) std::swap(x[off(b * k + j, inc)], x[off((m - 1 - b) * k + j, inc)]);
  } else if (k < -1) {
    // Each block is reversed at its full length K, so n must be a multiple of K.
    const int K = -k;
    for (int s = 0; s < n; s += K)
      for (int i = 0; i < K / 2; ++i) std::swap(x[off(s + i, inc)], x[off(s + K - 1 - i, inc)]);
  }
}

// Replaces v by v plus a times its own reversal. {1,2,3} with a = 2 becomes {7,6,5}.
void vdaddrev(int n, double a, double* v, int inc) {
  if (n <= 0) return;
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    // Both ends are saved first because each new value needs the old value of the other.
    const double bi = v[off(i, inc)], bj = v[off(j, inc)];
    v[off(i, inc)] = bi + a * bj;
    v[off(j, inc)] = bj + a * bi;
  }
  // The middle element is its own mirror image, so v + a * v reduces to one multiplication.
  if (n % 2 == 1) v[off(n / 2, inc)] *= (a + 1.0);
}

namespace {
// Builds each word in full before storing it, so earlier mask contents are lost and the unused
// high bits of the last word are zero. For n = 40 it writes two words, the second with 8
// meaningful bits. n <= 0 writes nothing.
template <class Pred>
void build_mask(int n, const double* x, int inc, uint32_t* mask, Pred pred) {
  for (int w = 0; w * 32 < n; ++w) {
    uint32_t word = 0;
    const int end = (n - w * 32) < 32 ? n - w * 32 : 32;
    for (int j = 0; j < end; ++j)
      if (pred(x[off(w * 32 + j, inc)])) word |= (1u << j);
    mask[w] = word;
  }
}
}  // namespace

// An ordinary comparison is false for NaN, so NaN elements leave their bit clear here and in the
// two masks below, even when value is NaN.
void vdeqmask(int n, double value, const double* x, int inc, uint32_t* mask) {
  build_mask(n, x, inc, mask, [value](double v) { return v == value; });
}
void vdlemask(int n, double value, const double* x, int inc, uint32_t* mask) {
  build_mask(n, x, inc, mask, [value](double v) { return v <= value; });
}
void vdltmask(int n, double value, const double* x, int inc, uint32_t* mask) {
  build_mask(n, x, inc, mask, [value](double v) { return v < value; });
}

// Changes n bits spaced by stride and leaves the others alone. A stride of 1 is done by whole
// words: start = 30 with n = 5 covers bits 30 to 34, so word 0 gets mask 0xC0000000 and word 1
// gets 0x7.
void vbset(int n, bool on, uint32_t* bits, int start, int stride) {
  if (n <= 0) return;
  if (stride != 1) {
    for (int i = 0; i < n; ++i) {
      const long b = start + static_cast<long>(i) * stride;
      if (on) bits[b >> 5] |= (1u << (b & 31));
      else bits[b >> 5] &= ~(1u << (b & 31));
    }
    return;
  }
  const long last = static_cast<long>(start) + n - 1;
  const long w0 = start >> 5, w1 = last >> 5;
  auto span_mask = [](int lo, int hi) {  // bits lo..hi of one word
    // hi = 31 is handled apart because shifting a 32-bit value by 32 is undefined.
    const uint32_t upper = hi == 31 ? 0xFFFFFFFFu : ((1u << (hi + 1)) - 1u);
    return upper & ~((1u << lo) - 1u);
  };
  auto apply = [&](long w, uint32_t m) {
    if (on) bits[w] |= m;
    else bits[w] &= ~m;
  };
  // A run inside one word needs both limits in a single mask; two separate masks would reach
  // beyond the run.
  if (w0 == w1) {
    apply(w0, span_mask(start & 31, static_cast<int>(last & 31)));
    return;
  }
  apply(w0, span_mask(start & 31, 31));
  // Only the words strictly between the two ends are filled whole, and there are none when the
  // ends are adjacent.
  if (w1 - w0 > 1) std::memset(bits + w0 + 1, on ? 0xFF : 0x00, sizeof(uint32_t) * static_cast<size_t>(w1 - w0 - 1));
  apply(w1, span_mask(0, static_cast<int>(last & 31)));
}

// Reorders v so that entries whose bit is clear come first and returns how many have it set. The
// entries of v are bit numbers, so they must be non-negative and covered by bits. With bits 0 and
// 2 set, {0,1,2,3} becomes {3,1,2,0} and the result is 2. Relative order is not kept.
int vipartition(int n, int* v, const uint32_t* bits) {
  if (n <= 0) return 0;
  auto bit = [bits](int k) { return (bits[k >> 5] >> (k & 31)) & 1u; };
  int lo = 0, hi = n - 1;
  while (true) {
    while (lo <= hi && !bit(v[lo])) ++lo;
    while (hi >= lo && bit(v[hi])) --hi;
    // At this point everything before lo has a clear bit and everything from lo on has a set one,
    // so n - lo is the count.
    if (lo >= hi) break;
    std::swap(v[lo], v[hi]);
    ++lo;
    --hi;
  }
  return n - lo;
}
