/*
 * Checks low-level vector, block and reduction routines on small inputs whose results can be
 * worked out by hand. Many calls share the same addressing scheme of a stride, an optional index
 * list and a start offset, and the first tests pin down how these combine. Others fix the
 * treatment of NA, NaN and infinity, above all that a zero factor clears old content. Matrices are
 * column major, and packed ones hold the lower triangle column by column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/matrix/block_kernels.h"
#include "core/matrix/blas.h"
#include "core/matrix/na.h"
#include "core/matrix/reductions.h"
#include "core/matrix/vector_kernels.h"

namespace {
using V = std::vector<double>;
const double kInf = std::numeric_limits<double>::infinity();

TEST(SparseLevel1, GatherScatterAxpyDot) {
  const V y = {10, 20, 30, 40};
  const int idx[] = {3, 0, 2};
  V x(3);
  // Gathering reads y[idx[i]] into x[i], and the scatter below is its inverse. Element 1 is not in
  // the index, so z[1] stays 0.
  dgthr(3, y.data(), x.data(), idx);
  EXPECT_EQ(x, (V{40, 10, 30}));
  V z(4, 0.0);
  dsctr(3, x.data(), idx, z.data());
  EXPECT_EQ(z, (V{10, 0, 30, 40}));
  daxpyi(3, 2.0, x.data(), idx, z.data());
  EXPECT_EQ(z, (V{30, 0, 90, 120}));
  EXPECT_EQ(ddoti(3, x.data(), idx, y.data()), 40 * 40 + 10 * 10 + 30 * 30);
}

TEST(VectorKernels, IndexedCopyAxpyAndSet) {
  V x = {1, 2, 3, 4, 5, 6, 7, 8}, y(8, 0.0);
  // Without an index the offset 3 applies to both source and target, so y[3] receives x[3] = 4.
  vdcopyx(3, x.data(), 1, nullptr, 1, y.data(), 1, nullptr, 1, 3);
  EXPECT_EQ(y, (V{0, 0, 0, 4, 5, 6, 0, 0}));
  V y2(5, 0.0);
  const int yi[] = {4, 0, 2};
  vdcopyx(3, x.data(), 1, nullptr, 1, y2.data(), 1, yi, 1, 0);
  EXPECT_EQ(y2, (V{2, 0, 3, 0, 1}));
  V s2(8, 0.0);
  const int idx2[] = {0, 0, 1, 0, 3, 0, 5};
  // The index list has its own stride 2 and the offset counts in those strides. It reads idx2[2],
  // idx2[4] and idx2[6], which are 1, 3 and 5.
  vdsetx(3, 7.0, s2.data(), 1, idx2, 2, 1);
  EXPECT_EQ(s2, (V{0, 7, 0, 7, 0, 7, 0, 0}));
  V ax = {1, 0, 2, 0, 3, 0}, ay = {0, 0, 0};
  const int shared[] = {2, 0, 1};
  vdaxpyx(3, 1.0, ax.data(), 2, shared, 1, ay.data(), 1, shared, 1, 0);  // y[idx] += x[2 idx]
  EXPECT_EQ(ay, (V{1, 2, 3}));
}

TEST(VectorKernels, ScalingsWithSpecialValues) {
  V a = {std::nan(""), kInf, 2};
  // NaN * 0 and infinity * 0 are both NaN, so a zero factor must store zeros instead of
  // multiplying.
  vdscalx(3, 0.0, a.data(), 1, nullptr, 1, 0);
  EXPECT_EQ(a, (V{0, 0, 0}));
  V b = {na_value(), kInf, std::nan(""), 3};
  vdscalna(4, 2.0, b.data(), 1);
  // The exact NA must survive the scaling and not merely end up as some NaN.
  EXPECT_TRUE(is_na_exact(b[0]));
  EXPECT_EQ(b[1], kInf);
  EXPECT_TRUE(std::isnan(b[2]));
  EXPECT_EQ(b[3], 6.0);
  vdscalna(4, 0.0, b.data(), 1);
  EXPECT_EQ(b[0], 0.0);
}

TEST(VectorKernels, PowerFastPaths) {
  V x = {std::nan(""), 4};
  // Any value to the power 0 is 1, even NaN.
  vdpow(2, 0.0, x.data(), 1);
  EXPECT_EQ(x, (V{1, 1}));
  V y = {2, 0, 0, 4, 0, 0};
  vdpow(2, -2.0, y.data(), 3);
  EXPECT_EQ(y, (V{0.25, 0, 0, 0.0625, 0, 0}));
  V m = {3, 5}, src = {0, std::nan("")};
  // With exponent 0 the factors are all 1, so the zero and the NaN in the source do not reach m.
  vdmulpow(2, 0.0, src.data(), 1, m.data(), 1);
  EXPECT_EQ(m, (V{3, 5}));
  const double ps[] = {1, -1, 0.5, -0.5, 2, -2, 3};
  for (double p : ps) {
    V t = {3.0}, w = {4.0};
    vdmulpow(1, p, w.data(), 1, t.data(), 1);
    EXPECT_DOUBLE_EQ(t[0], 3.0 * std::pow(4.0, p)) << p;
  }
}

TEST(VectorKernels, ReverseAddrevMasksBitsPartition) {
  V r = {0, 1, 2, 3, 4, 5, 6};
  // A positive block length swaps whole blocks and keeps the order inside them. The element left
  // over at the end stays where it is.
  vdreverse(7, r.data(), 1, 3);
  EXPECT_EQ(r, (V{3, 4, 5, 0, 1, 2, 6}));
  V r2 = {0, 1, 2, 3, 4, 5};
  // A negative length does the opposite: the blocks keep their places and their contents are
  // reversed.
  vdreverse(6, r2.data(), 1, -3);
  EXPECT_EQ(r2, (V{2, 1, 0, 5, 4, 3}));
  V v = {1, 2, 3};
  // Element i receives v[i] + v[n - 1 - i], so the middle one is doubled. Both ends of a pair have
  // to be read before either is written.
  vdaddrev(3, 1.0, v.data(), 1);
  EXPECT_EQ(v, (V{4, 4, 4}));
  // 33 values reach one bit into a second mask word. Only x[32] is at most 0.5; the NaN fails the
  // comparison and clears its bit.
  V x(33, 1.0);
  x[32] = 0.0;
  x[1] = std::nan("");
  uint32_t mask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  vdlemask(33, 0.5, x.data(), 1, mask);
  EXPECT_EQ(mask[0], 0u);
  EXPECT_EQ(mask[1], 1u);
  uint32_t bits[3] = {0, 0, 0};
  // Bits 30 to 69 are set: the top 2 of the first word, all 32 of the second and the low 6 of the
  // third.
  vbset(40, true, bits, 30, 1);
  EXPECT_EQ(bits[0], 0xC0000000u);
  EXPECT_EQ(bits[1], 0xFFFFFFFFu);
  EXPECT_EQ(bits[2], 0x3Fu);
  int pv[] = {5, 1, 7, 2};
  // The bit set is addressed by value, not by position. The values 1 and 7 are marked and move
  // behind the others, and the result counts the unmarked ones in front.
  uint32_t pb[1] = {(1u << 1) | (1u << 7)};
  EXPECT_EQ(vipartition(4, pv, pb), 2);
  // The order within the front group is left open.
  EXPECT_TRUE((pv[0] == 5 && pv[1] == 2) || (pv[0] == 2 && pv[1] == 5));
}

TEST(BlockKernels, CopiesSumsAndTriangles) {
  V y(3);
  const V x = {1, 2, 3, 10, 20, 30};
  // The six inputs are folded into runs of three, so y[0] = 1 + 10.
  dmfoldsum(6, 3, y.data(), 1, x.data(), 1, 1.0, 0.0);
  EXPECT_EQ(y, (V{11, 22, 33}));
  V a = {1, 3, 2, 4};  // rows (1 2; 3 4)
  dmsymsum(2, 1.0, a.data(), 2);
  EXPECT_EQ(a, (V{2, 5, 5, 8}));
  V s = {1, 1, 1, 1, 1, 1, 1, 1};
  // Only entries strictly above the diagonal are cleared, including the columns beyond the square
  // part.
  dmsettri('U', 2, 4, 0.0, s.data(), 2);
  EXPECT_EQ(s, (V{1, 1, 0, 1, 0, 0, 0, 0}));
  V nanblock = {std::nan(""), 1, 2, 3};
  dmscal(2, 2, 0.0, nanblock.data(), 2);
  EXPECT_EQ(nanblock, (V{0, 0, 0, 0}));
  const V A = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3x3 column major
  V B(9, 0.0);
  // The upper triangle of A lands transposed in the lower triangle of B. The rest of B keeps its
  // zeros.
  dmtrtransfer('U', 3, 3, A.data(), 3, 'L', B.data(), 3);
  EXPECT_EQ(B, (V{1, 4, 7, 0, 5, 8, 0, 0, 9}));
}

TEST(BlockKernels, PackedMembersAgainstDenseArithmetic) {
  const int k = 3;
  const V P = {4, 2, 0.6, 5, 1, 3};  // packed lower of [[4,2,.6],[2,5,1],[.6,1,3]]
  V A(9);
  dspunpack(k, P.data(), A.data(), 3);
  EXPECT_EQ(A, (V{4, 2, 0.6, 2, 5, 1, 0.6, 1, 3}));
  V back(6);
  dsppack('L', 'N', k, A.data(), 3, back.data());
  EXPECT_EQ(back, P);
  const V x = {1, -2, 0.5};
  // The diagonal gives 4 + 20 + 0.75 and the mirrored pairs give -8, 0.6 and -2, so the form
  // equals 15.35.
  double dense = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) dense += x[i] * A[i + 3 * j] * x[j];
  EXPECT_NEAR(dspquad(k, P.data(), x.data(), 1), dense, 1e-12);
  // dspquad's DDOT path (k > 100) and loop path agree.
  const int big = 101;
  V Pb(packed_size(big)), xb(big);
  for (size_t i = 0; i < Pb.size(); ++i) Pb[i] = std::sin(1.0 + i);
  for (int i = 0; i < big; ++i) xb[i] = std::cos(2.0 + i);
  double loop = 0;
  for (int i = 0; i < big; ++i)
    for (int j = 0; j < big; ++j)
      loop += xb[i] * xb[j] * (i >= j ? Pb[packed_index(big, i, j)] : Pb[packed_index(big, j, i)]);
  EXPECT_NEAR(dspquad(big, Pb.data(), xb.data(), 1), loop, 1e-9);
  // dsprk with no rows: beta 0 clears, beta 1 keeps.
  V C = {std::nan(""), 1, 2, 3, 4, 5};
  dsprk('N', 'T', 3, 0, 1.0, nullptr, 1, nullptr, 1, 1.0, C.data());
  EXPECT_EQ(C[5], 5.0);
  dsprk('N', 'T', 3, 0, 1.0, nullptr, 1, nullptr, 1, 0.0, C.data());
  EXPECT_EQ(C, (V{0, 0, 0, 0, 0, 0}));
}

TEST(BlockKernels, CrossprodKernelDoesNotLetAnOldNaSurviveBetaZero) {
  const V M = {1, 2, 3, 4, 5, 6};  // 3x2
  V C = {na_value(), na_value(), na_value()};
  // The columns (1, 2, 3) and (4, 5, 6) give 14, 32 and 77 in packed order.
  dspcrossprod(2, 3, 1.0, M.data(), 3, 0.0, C.data(), 2, 0, nullptr, nullptr);
  EXPECT_EQ(C, (V{14, 32, 77}));
}

TEST(BlockKernels, BandedToeplitzFilter) {
  const V h = {1, 0.5, 0.25}, x = {1, 1, 1, 1};
  V y(4);
  // The last argument 0 uses only the neighbours ahead, with 2 on the diagonal: y[0] = 2 + 0.5 +
  // 0.25. With 1 the neighbours behind count too, so y[1] = 2 + 0.5 + 0.5 + 0.25.
  vdbandsym(4, y.data(), 4, x.data(), 3, h.data(), 2.0, nullptr, 0);
  EXPECT_EQ(y, (V{2.75, 2.75, 2.5, 2}));
  vdbandsym(4, y.data(), 4, x.data(), 3, h.data(), 2.0, nullptr, 1);
  EXPECT_EQ(y, (V{2.75, 3.25, 3.25, 2.75}));
  // With positions, the distance between them selects the coefficient. Positions 1 and 5 are 4
  // apart, outside the band of 3 coefficients, so they do not interact.
  const int pos[] = {0, 1, 5, 6};
  vdbandsym(4, y.data(), 4, x.data(), 3, h.data(), 2.0, pos, 0);
  EXPECT_EQ(y, (V{2.5, 2, 2.5, 2}));
}

TEST(BlockKernels, ColumnPointerTables) {
  V c0 = {0, 1, 2, 3, 4, 5}, c1 = {10, 11, 12, 13, 14, 15};
  const double* X[] = {c0.data(), c1.data()};
  const int idx[] = {5, 2};
  V B(4);
  dmcopy_rows(2, 2, X, idx, B.data(), 2, 0, 1);
  EXPECT_EQ(B, (V{5, 2, 15, 12}));
  double* Y[] = {c0.data(), c1.data()};
  dmscalx_ptrs(2, 2, 0.0, Y, idx, 0);
  EXPECT_EQ(c0[5], 0.0);
  EXPECT_EQ(c1[2], 0.0);
  const V A = {1, 2, 3, 4};  // (1 3; 2 4)
  V S(3, 99);
  // This stores A + A' in packed form. The old 99s must vanish because beta is 0.
  dspsymsum(2, S.data(), A.data(), 2, 1.0, 0.0);
  EXPECT_EQ(S, (V{2, 5, 8}));
}

TEST(Reductions, SumsMeansAndVariances) {
  const V x = {1, 2, na_value(), 4};
  int count = -1;
  EXPECT_EQ(vdsumx(4, x.data(), 1, nullptr, 1, true, &count), 7.0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(vdnobsx(4, x.data(), 1, nullptr, 1), 3);
  EXPECT_DOUBLE_EQ(vdmeanx(4, x.data(), 1, nullptr, 1, true, &count), 7.0 / 3.0);
  const V y = {2, 4, 4, 4, 5, 5, 7, 9};
  double mean = 0;
  // Without a count pointer the result is divided by n - 1. With one, as in the later call, the
  // raw sum of squares 32 comes back and the caller divides.
  EXPECT_DOUBLE_EQ(vdvar(8, y.data(), 1, nullptr, &mean), 32.0 / 7.0);
  EXPECT_DOUBLE_EQ(mean, 5.0);
  double cnt = 0;
  EXPECT_DOUBLE_EQ(vdvar(8, y.data(), 1, &cnt, nullptr), 32.0);
  EXPECT_EQ(cnt, 8.0);
  // One value has no sample variance.
  EXPECT_TRUE(is_na(vdvar(1, y.data(), 1, nullptr, nullptr)));
  // Of the two values starting at x[2] one is NA and is dropped, which leaves a single value and
  // no variance.
  EXPECT_TRUE(is_na(vdvarx(2, x.data() + 2, 1, nullptr, 1, true, &count, nullptr, nullptr)));
  const V a = {1, 2, 3, 4}, b = {2, 4, 6, 9};
  // cov = sum (a - 2.5)(b - 5.25) / 3
  EXPECT_DOUBLE_EQ(vdcov(4, a.data(), 1, b.data(), 1, nullptr, 1, false, nullptr, nullptr, nullptr), 11.5 / 3.0);
  const int idx[] = {3, 0, 2};
  EXPECT_EQ(vdsumx(3, a.data(), 1, idx, 1, false, nullptr), 8.0);
}

TEST(Reductions, MomentsAndLineFit) {
  const V x = {1, 2, 3, 4, 10};
  int count = 0;
  double mean = 0, var = 0, skew = 0;
  // Population and adjusted moments computed with numpy.
  EXPECT_NEAR(vdmoments(5, x.data(), 1, nullptr, 1, false, false, &count, &mean, &var, &skew), 2.788, 1e-12);
  // The deviations -3, -2, -1, 0, 6 have squares that average 10 and cubes that average 36, so the
  // skewness is 36 / 10^1.5.
  EXPECT_NEAR(skew, 1.1384199576606167, 1e-12);
  EXPECT_EQ(mean, 4.0);
  EXPECT_NEAR(vdmoments(5, x.data(), 1, nullptr, 1, false, true, &count, &mean, &var, &skew), 3.152, 1e-12);
  // The adjusted skewness is the one above times sqrt(5 * 4) / 3.
  EXPECT_NEAR(skew, 1.697056274847714, 1e-12);
  const V c = {2, 2, 2};
  vdskew(3, c.data(), 1, nullptr, 1, false, false, &count, &mean, &var);
  // Constant data has zero variance, so the skewness is undefined and comes back as NA.
  EXPECT_TRUE(is_na_exact(vdskew(3, c.data(), 1, nullptr, 1, false, false, nullptr, nullptr, nullptr)));
  const V a = {1, 2, 3, 4}, b = {2, 4, 6, 9};
  double intercept = 0;
  // The slope is 11.5 / 5 = 2.3, and the intercept 5.25 - 2.3 * 2.5 = -0.5.
  EXPECT_NEAR(vdlinfit(4, a.data(), 1, b.data(), 1, nullptr, 1, false, &intercept), 2.3, 1e-12);
  EXPECT_NEAR(intercept, -0.5, 1e-12);
}

TEST(Reductions, NormAndProductWithExponent) {
  const V x = {3, 4}, y = {1, 1};
  EXPECT_DOUBLE_EQ(vdnrm2mulpow(2, x.data(), 1, y.data(), 1, 1.0), 5.0);
  // The product is 1e30000, far outside the range of a double, so it is returned as a mantissa and
  // a binary exponent and compared through logarithms.
  const V big(100, 1e300);
  double mant = 0;
  int e = 0;
  vdprodexp(100, big.data(), 1, 0, &mant, &e);
  EXPECT_NEAR(std::log2(std::fabs(mant)) + e, 100 * std::log2(1e300), 1e-6);
  const V withZero = {2, 0, 3};
  EXPECT_EQ(vdprodexp(3, withZero.data(), 1, 0, &mant, &e), 0.0);
  // incstep -1 with inc = order walks the diagonal of a packed matrix of order 3.
  const V packed = {2, 9, 9, 3, 9, 5};
  vdprodexp(3, packed.data(), 3, -1, &mant, &e);
  EXPECT_DOUBLE_EQ(std::ldexp(mant, e), 30.0);
}

TEST(Reductions, ExtremePositions) {
  const V x = {std::nan(""), 3, 7, 7, -1};
  EXPECT_EQ(vdimax(5, x.data(), 1), 1);  // a NaN in front stays the extreme
  // This function counts from 1 and returns the first of equal values. The IndexOf functions below
  // count from 0.
  EXPECT_EQ(vdimax(4, x.data() + 1, 1), 2);
  int count = 0;
  EXPECT_EQ(IndexOfMax(5, x.data(), 1, nullptr, 1, true, &count), 2);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(IndexOfMin(5, x.data(), 1, nullptr, 1, true, &count), 4);
  const V allnan = {std::nan(""), std::nan("")};
  // When no value is left after dropping NaNs, the index is -1 and the count 0.
  EXPECT_EQ(IndexOfMax(2, allnan.data(), 1, nullptr, 1, true, &count), -1);
  EXPECT_EQ(count, 0);
}

}  // namespace
