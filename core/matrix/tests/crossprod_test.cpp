/*
 * Checks weighted, indexed and shifted cross products, stored as packed symmetric matrices,
 * against plain loop sums, and then checks threaded runs against serial ones. The loop sums come
 * from a helper that reads the same fixed data set the library call gets. The worker count is
 * global state shared by the tests, so a test that raises it has to bring it back to 1 before the
 * next one starts. Threaded results are held to two standards: bit equality with other threaded
 * runs, and closeness within rounding to the serial result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <omp.h>
#include <algorithm>

#include "core/matrix/crossprod.h"
#include "core/matrix/na.h"
#include "core/matrix/threaded_range.h"

namespace {

// A reproducible regressor set of n rows and k columns.
struct Data {
  DblMatrix m;
  GroupMatrix g;
  // The values come from a formula rather than a random generator. The factor (i + 1)(j + 1) gives
  // every column its own frequency, so the columns are not multiples of each other.
  Data(int n, int k) : m(n, k) {
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < n; ++i) m(i, j) = std::sin(0.37 * (i + 1) * (j + 1)) + 0.01 * j;
    g = GroupMatrix(m);
  }
};

// sum over the rows (through idx) of w^p x_a x_b, by plain loops.
double reference(const Data& d, int a, int b, const std::vector<int>* idx, const std::vector<double>* w, double p) {
  // With an index the sum runs over the index positions, so a row listed twice counts twice.
  // Without one it runs over all rows of the matrix.
  const int n = idx ? static_cast<int>(idx->size()) : d.m.rows;
  double s = 0;
  for (int i = 0; i < n; ++i) {
    const int r = idx ? (*idx)[i] : i;
    // Weights belong to the position i in the sample, not to the row r. If positions 1 and 2 both
    // name row 7, they still use w[1] and w[2].
    const double wt = w ? std::pow((*w)[i], p) : 1.0;
    s += wt * d.m(r, a) * d.m(r, b);
  }
  return s;
}

class CrossProd : public ::testing::Test {
protected:
  // The worker count outlives a test. The framework runs TearDown even after a failed ASSERT, so
  // the next test starts serial in either case.
  void TearDown() override { set_worker_threads(1); }
};

TEST_F(CrossProd, PlainWeightedAndIndexed) {
  set_worker_threads(1);
  Data d(50, 4);
  // The index is unsorted, repeats row 7 and includes the first and last rows, 0 and 49. The two
  // uses of row 7 carry the weights 2 and 0.5.
  std::vector<int> rows = {3, 7, 7, 10, 49, 0, 22};
  std::vector<double> wv = {1, 2, 0.5, 3, 1.5, 2, 4};
  IntVector idx(static_cast<int>(rows.size()));
  DblVector w(static_cast<int>(wv.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    idx[static_cast<int>(i)] = rows[i];
    w[static_cast<int>(i)] = wv[i];
  }
  // Exponent 0 turns every weight into 1, so the total is 7, the number of sampled rows. Exponent
  // 1 gives 14 and exponent 2 gives 36.5.
  for (double p : {1.0, 2.0, 0.0, -0.5}) {
    SymmMatrix out(4);
    double total = 0;
    // The numbers after the exponent p are the columns to skip, alpha and beta. The total receives
    // the sum of w^p over the sample.
    groupmatrix_crossprod(out, d.g, &idx, &w, nullptr, p, 0, 1.0, 0.0, &total, nullptr);
    double wt = 0;
    for (double x : wv) wt += std::pow(x, p);
    EXPECT_NEAR(total, wt, 1e-12) << p;
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b <= a; ++b) EXPECT_NEAR(out(a, b), reference(d, a, b, &rows, &wv, p), 1e-12) << p;
  }
  SymmMatrix all(4);
  double count = 0;
  groupmatrix_crossprod(all, d.g, nullptr, nullptr, nullptr, 1.0, 0, 2.0, 0.0, &count, nullptr);
  // Without weights the total is the row count. Alpha 2 doubles the matrix but leaves the count at
  // 50.
  EXPECT_EQ(count, 50.0);
  EXPECT_NEAR(all(3, 1), 2 * reference(d, 3, 1, nullptr, nullptr, 1), 1e-12);
}

TEST_F(CrossProd, ManyColumnsThroughTheRankUpdate) {
  // 20 columns without weights take the rank-k update path; skip, alpha, beta and the index apply.
  set_worker_threads(1);
  Data d(3000, 20);
  std::vector<int> rows;
  for (int i = 0; i < 3000; i += 3) rows.push_back(i);
  IntVector idx(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) idx[static_cast<int>(i)] = rows[i];
  SymmMatrix out(20);
  // Starting from 1 makes both rules visible: a formed entry gains beta * 1 = 0.5, and a skipped
  // one must still read exactly 1.
  for (long i = 0; i < out.Size(); ++i) out.data[i] = 1.0;
  double count = 0;
  groupmatrix_crossprod(out, d.g, &idx, nullptr, nullptr, 1, 3, 2.0, 0.5, &count, nullptr);
  EXPECT_EQ(count, 1000.0);
  for (int a = 0; a < 20; ++a)
    for (int b = 0; b <= a; ++b) {
      // Only the column decides whether an entry is skipped. With 20 columns and skip 3, out(18,
      // 5) is formed but out(18, 17) is not, and beta is not applied to it either.
      if (b >= 17) {
        EXPECT_EQ(out(a, b), 1.0);  // the skipped trailing triangle is untouched
        continue;
      }
      EXPECT_NEAR(out(a, b), 0.5 + 2.0 * reference(d, a, b, &rows, nullptr, 1), 1e-9);
    }
}

TEST_F(CrossProd, BetaSkipAndEmptySample) {
  set_worker_threads(1);
  Data d(20, 3);
  SymmMatrix out(3);
  // NA times zero is still not a number, so beta 0 has to overwrite the old content instead of
  // multiplying it.
  for (long i = 0; i < out.Size(); ++i) out.data[i] = na_value();
  groupmatrix_crossprod(out, d.g, nullptr, nullptr, nullptr, 1, 0, 1.0, 0.0, nullptr, nullptr);
  EXPECT_FALSE(out.HasNA());  // beta 0 replaces an old NA
  SymmMatrix twice;
  out.Copy(twice);
  // Beta 2 keeps twice the old matrix and the call adds it once more, which gives the factor 3
  // below.
  groupmatrix_crossprod(twice, d.g, nullptr, nullptr, nullptr, 1, 0, 1.0, 2.0, nullptr, nullptr);
  EXPECT_NEAR(twice(2, 0), 3 * out(2, 0), 1e-12);
  // Skip f = k - 1: only column 0 is formed.
  SymmMatrix sk(3);
  for (long i = 0; i < sk.Size(); ++i) sk.data[i] = -7;
  groupmatrix_crossprod(sk, d.g, nullptr, nullptr, nullptr, 1, 2, 1.0, 0.0, nullptr, nullptr);
  EXPECT_NEAR(sk(2, 0), out(2, 0), 1e-12);
  EXPECT_EQ(sk(1, 1), -7.0);
  EXPECT_EQ(sk(2, 2), -7.0);
  // An empty sample gives zeros for beta 0, never the old content.
  IntVector none(0);
  SymmMatrix e(3);
  for (long i = 0; i < e.Size(); ++i) e.data[i] = 99;
  // The start value -1 proves that the total is written even when no row is summed.
  double total = -1;
  groupmatrix_crossprod(e, d.g, &none, nullptr, nullptr, 1, 0, 1.0, 0.0, &total, nullptr);
  for (long i = 0; i < e.Size(); ++i) EXPECT_EQ(e.data[i], 0.0);
  EXPECT_EQ(total, 0.0);
}

TEST_F(CrossProd, ShiftedAndScaled) {
  set_worker_threads(1);
  Data d(30, 2);
  DblVector m(2), s(2), colsum(2);
  m[0] = 0.2;
  m[1] = -0.1;
  s[0] = 2;
  s[1] = 0.5;
  SymmMatrix out(2);
  // Each value enters as (x - m) / s, and the column sums are taken after that step, not from the
  // raw data.
  groupmatrix_crossprod_shift_scale(out, d.g, nullptr, m, s, nullptr, nullptr, 1, 1, 0, nullptr, &colsum, nullptr);
  double c01 = 0, sum1 = 0;
  for (int i = 0; i < 30; ++i) {
    // The second shift is -0.1, so subtracting it becomes + 0.1 here.
    const double a = (d.m(i, 0) - 0.2) / 2, b = (d.m(i, 1) + 0.1) / 0.5;
    c01 += a * b;
    sum1 += b;
  }
  EXPECT_NEAR(out(1, 0), c01, 1e-12);
  EXPECT_NEAR(colsum[1], sum1, 1e-12);
}

TEST_F(CrossProd, DenseWeightedBothPaths) {
  for (int cols : {20, 21}) {
    DblMatrix a(5, cols);
    for (int i = 0; i < 5 * cols; ++i) a.data[i] = std::cos(i * 0.3);
    DblVector w(5);
    for (int i = 0; i < 5; ++i) w[i] = 1 + i;
    SymmMatrix out(cols);
    // Alpha and beta are passed by address, so they need named variables.
    const double alpha = 1, beta = 0;
    dblmatrix_weighted_crossprod(out, a, w, &alpha, &beta);
    // Steps of 7 sample rows 0, 7 and 14 of the lower triangle, at either width.
    for (int x = 0; x < cols; x += 7)
      for (int y = 0; y <= x; ++y) {
        double s = 0;
        for (int i = 0; i < 5; ++i) s += w[i] * a(i, x) * a(i, y);
        EXPECT_NEAR(out(x, y), s, 1e-12);
      }
  }
}

TEST(ThreadedRangeSplit, PartsFollowTheThresholds) {
  set_worker_threads(8);
  // The arguments are the number of positions, the smallest part size and an estimate of the work.
  // An estimate of 5000 is too little to split, even with 8 workers.
  ThreadedRange small(1000, 32, 5000);
  EXPECT_EQ(small.count, 1);
  if (omp_get_max_threads() >= 4) {
    // A larger estimate gives four parts of 250 positions. The bounds are inclusive, so the first
    // part is 0 to 249 and the last one ends at 999.
    ThreadedRange four(1000, 32, 30000);
    ASSERT_EQ(four.count, 4);
    EXPECT_EQ(four.parts[0].first, 0);
    EXPECT_EQ(four.parts[0].last, 249);
    EXPECT_EQ(four.parts[3].last, 999);
  }
  // The part size limits the split here: 100 / 32 allows three parts however large the work is.
  // They hold 34, 33 and 33 positions.
  ThreadedRange hundred(100, 32, 1e9);
  ASSERT_EQ(hundred.count, 3);
  EXPECT_EQ(hundred.parts[0].last, 33);
  EXPECT_EQ(hundred.parts[1].last, 66);
  EXPECT_EQ(hundred.parts[2].last, 99);
  ThreadedRange big(1000000, 32, 1e12);
  EXPECT_LE(big.count, 8);
  int inside = 0;
#pragma omp parallel num_threads(2)
  {
    // Inside a parallel region the range must stay whole, so that a threaded caller does not start
    // further teams.
    ThreadedRange nested(1000, 32, 1e9);
#pragma omp critical
    // Both threads update the shared maximum, so the update needs the critical section. A maximum
    // of 1 means neither thread saw a split.
    inside = std::max(inside, nested.count);
  }
  EXPECT_EQ(inside, 1);
  set_worker_threads(4);
  set_worker_threads(1);
  ThreadedRange single(1000, 32, 1e9);
  EXPECT_EQ(single.count, 1);
  // With one worker the thread mode reads -1, although the earlier calls had raised the count to 8
  // and 4.
  EXPECT_EQ(thread_mode(), -1);
  EXPECT_NE(CurrentMatrixThreadState().tempAllocator, nullptr);  // installed allocators stay
}

// Copying the bits into integers makes the comparison exact. Comparing doubles would treat 0.0 and
// -0.0 as equal and a NaN as different from itself.
std::vector<uint64_t> bits_of(const SymmMatrix& s) {
  std::vector<uint64_t> b(static_cast<size_t>(s.Size()));
  std::memcpy(b.data(), s.data, sizeof(double) * b.size());
  return b;
}

// The parameter holds the number of columns and whether weights are used.
class ThreadedCrossProd : public CrossProd, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(ThreadedCrossProd, RunsAreBitIdenticalAndAddPartsInOrder) {
  const int n = 20000, k = GetParam().first;
  const bool weighted = GetParam().second;
  Data d(n, k);
  DblVector w(n);
  for (int i = 0; i < n; ++i) w[i] = 1 + (i % 7) * 0.25;
  set_worker_threads(1);
  const DblVector* wp = weighted ? &w : nullptr;
  SymmMatrix serial(k);
  groupmatrix_crossprod(serial, d.g, nullptr, wp, nullptr, 1, 0, 1, 0, nullptr, nullptr);
  set_worker_threads(8);
  // This range must be built with the same worker count and work estimate as the threaded call,
  // because its parts are replayed below. For 6 columns the estimate is 21 * 20000 = 420000.
  const ThreadedRange range(n, kMinPartPositions, 0.5 * k * (k + 1) * n);
  // With a single part the threaded run would be the serial one and the checks below would prove
  // nothing.
  ASSERT_GT(range.count, 1);
  SymmMatrix first(k);
  groupmatrix_crossprod(first, d.g, nullptr, wp, nullptr, 1, 0, 1, 0, nullptr, nullptr);
  // A result that depended on which thread finishes first could pass once by luck, so the run is
  // repeated.
  for (int run = 0; run < 5; ++run) {
    SymmMatrix again(k);
    groupmatrix_crossprod(again, d.g, nullptr, wp, nullptr, 1, 0, 1, 0, nullptr, nullptr);
    EXPECT_EQ(bits_of(again), bits_of(first)) << run;
  }
  // The threaded result is the parts' serial results added in ascending part order.
  set_worker_threads(1);
  SymmMatrix expected(k);
  for (long i = 0; i < expected.Size(); ++i) expected.data[i] = 0;
  for (int part = 0; part < range.count; ++part) {
    SymmMatrix mine(k);
    // The last argument limits a call to these rows, both ends included.
    const int bounds[2] = {range.parts[part].first, range.parts[part].last};
    groupmatrix_crossprod(mine, d.g, nullptr, wp, nullptr, 1, 0, 1, 0, nullptr, bounds);
    // Floating-point addition is not associative, so adding the parts in another order could
    // change the last bits and fail the comparison below.
    for (long i = 0; i < expected.Size(); ++i) expected.data[i] += mine.data[i];
  }
  EXPECT_EQ(bits_of(first), bits_of(expected));
  // The serial run adds all rows in one pass, so it agrees with the threaded result only up to
  // rounding.
  for (long i = 0; i < serial.Size(); ++i)
    EXPECT_NEAR(first.data[i], serial.data[i], 1e-9 * (1 + std::fabs(serial.data[i])));
}

// Weighted (one DGEMV per column) and unweighted with many columns (rank-k updates).
INSTANTIATE_TEST_SUITE_P(Paths, ThreadedCrossProd,
                         ::testing::Values(std::make_pair(6, true), std::make_pair(6, false), std::make_pair(24, false)));

}  // namespace

namespace {

TEST(ResidCrossProd, ZeroScoreAtTheLeastSquaresSolution) {
  DblMatrix xm(4, 2), ym(4, 1);
  const double x[] = {1, 2, 3, 4}, y[] = {6, 5, 7, 10};
  for (int i = 0; i < 4; ++i) {
    xm(i, 0) = 1;
    xm(i, 1) = x[i];
    ym(i, 0) = y[i];
  }
  GroupMatrix X(xm), Y(ym);
  DblMatrix B(2, 1), C(2, 1);
  // The means are 2.5 and 7, so the slope is 7 / 5 = 1.4 and the intercept 7 - 1.4 * 2.5 = 3.5.
  // The residuals 1.1, -1.3, -0.7 and 0.9 have squares that add up to 4.2.
  B(0, 0) = 3.5;
  B(1, 0) = 1.4;
  SymmMatrix out(1);
  double total = 0;
  groupmatrix_resid_crossprod(out, X, nullptr, B, &Y, nullptr, nullptr, nullptr, 1, 1, 0, &total, &C, nullptr);
  EXPECT_NEAR(out(0, 0), 4.2, 1e-12);
  // C receives the regressors times the residuals, which is zero exactly when B solves the
  // least-squares problem.
  EXPECT_NEAR(C(0, 0), 0.0, 1e-12);
  EXPECT_NEAR(C(1, 0), 0.0, 1e-12);
  EXPECT_EQ(total, 4.0);
  // Weighted: the weighted least-squares coefficients (58/17, 21.5/17).
  DblVector w(4);
  const double wv[] = {1, 2, 1, 0.5};
  for (int i = 0; i < 4; ++i) w[i] = wv[i];
  // The weighted sums are 4.5 for w, 10 for wx, 26 for wxx, 28 for wy and 67 for wxy. The
  // determinant is 4.5 * 26 - 100 = 17, and the slope is (4.5 * 67 - 280) / 17.
  B(0, 0) = 58.0 / 17.0;
  B(1, 0) = 21.5 / 17.0;
  groupmatrix_resid_crossprod(out, X, nullptr, B, &Y, nullptr, &w, nullptr, 1, 1, 0, &total, &C, nullptr);
  EXPECT_NEAR(out(0, 0), 4.735294117647058, 1e-12);
  EXPECT_NEAR(C(1, 0), 0.0, 1e-12);
  EXPECT_EQ(total, 4.5);
  // Without Z the residual is B'x itself.
  groupmatrix_resid_crossprod(out, X, nullptr, B, nullptr, nullptr, nullptr, nullptr, 1, 1, 0, nullptr, nullptr, nullptr);
  // B still holds the weighted coefficients from the step before, so the loop reads them from B.
  double s = 0;
  for (int i = 0; i < 4; ++i) s += (B(0, 0) + B(1, 0) * x[i]) * (B(0, 0) + B(1, 0) * x[i]);
  EXPECT_NEAR(out(0, 0), s, 1e-10);
}

TEST(ResidCrossProd, ThreadedMatchesSerial) {
  const int n = 30000, k = 4, q = 3;
  DblMatrix xm(n, k), zm(n, q), B(k, q);
  for (int i = 0; i < n * k; ++i) xm.data[i] = std::sin(0.1 * i);
  for (int i = 0; i < n * q; ++i) zm.data[i] = std::cos(0.07 * i);
  for (int i = 0; i < k * q; ++i) B.data[i] = 0.1 * (i + 1);
  GroupMatrix X(xm), Z(zm);
  set_worker_threads(1);
  SymmMatrix serial(q);
  DblMatrix Cs(k, q);
  groupmatrix_resid_crossprod(serial, X, nullptr, B, &Z, nullptr, nullptr, nullptr, 1, 1, 0, nullptr, &Cs, nullptr);
  set_worker_threads(8);
  SymmMatrix a(q), b(q);
  DblMatrix Ca(k, q), Cb(k, q);
  groupmatrix_resid_crossprod(a, X, nullptr, B, &Z, nullptr, nullptr, nullptr, 1, 1, 0, nullptr, &Ca, nullptr);
  groupmatrix_resid_crossprod(b, X, nullptr, B, &Z, nullptr, nullptr, nullptr, 1, 1, 0, nullptr, &Cb, nullptr);
  // This test has no fixture to reset the worker count. The checks below need no threads.
  set_worker_threads(1);
  EXPECT_EQ(std::memcmp(a.data, b.data, sizeof(double) * a.Size()), 0);
  EXPECT_EQ(std::memcmp(Ca.data, Cb.data, sizeof(double) * k * q), 0);
  // The diagonal and cross sums grow with the row count, so the tolerance is relative. Entries of
  // C may lie near zero and get an absolute part as well.
  for (long i = 0; i < a.Size(); ++i) EXPECT_NEAR(a.data[i], serial.data[i], 1e-8 * std::fabs(serial.data[i]));
  for (int i = 0; i < k * q; ++i) EXPECT_NEAR(Ca.data[i], Cs.data[i], 1e-8 * (1 + std::fabs(Cs.data[i])));
}

}  // namespace
