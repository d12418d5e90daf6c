/*
 * Allocates lower band storage, writes scaled symmetric blocks into it and passes it to LAPACK for
 * a norm and a condition estimate. The estimate expects the Cholesky factor in data but the norm
 * of the unfactored matrix, so Norm1 has to be taken before factoring.
 */
#include "core/matrix/symm_band_matrix.h"

#include "core/matrix/blas.h"
#include "core/matrix/symm_matrix.h"

SymmBandMatrix::SymmBandMatrix(int order, int subdiagonals, IAllocator* allocator) : n(order), kd(subdiagonals) {
  shared_block_reset(holder.slot(), bytes_of_matrix(kd + 1, n, 8), allocator);
  data = static_cast<double*>(refbuf_data(holder.block()));
}

double SymmBandMatrix::Norm1() const {
  if (n == 0) return 0.0;
  TempBlock work(sizeof(double) * static_cast<size_t>(n));
  if (!work.get()) return 0.0;
  return lapack_dlansb('1', 'L', n, kd, data, kd + 1, work.as<double>());
}

double SymmBandMatrix::RCondChol(double norm1) const {
  if (n == 0) return 1.0;
  TempBlock work(sizeof(double) * 3 * static_cast<size_t>(n));
  TempBlock iwork(sizeof(lapack_int) * static_cast<size_t>(n));
  // A failed workspace allocation gives 0, which reads as singular.
  if (!work.get() || !iwork.get()) return 0.0;
  double rcond = 0.0;
  if (LAPACKE_dpbcon_work(LAPACK_COL_MAJOR, 'L', n, kd, data, kd + 1, norm1, &rcond, work.as<double>(),
                          iwork.as<lapack_int>()) != 0)
    return 0.0;
  return rcond;
}

void SymmBandMatrix::PutSymmBlock(int a, int b, const SymmMatrix& src, double s) {
  const int m = src.order;
  for (int j = 0; j < m; ++j)
    for (int i = j; i < m; ++i) at(a + i, b + j) = s * src(i, j);
  // The mirror's topmost element is (a, b + m - 1), so this test keeps it within the stored
  // triangle.
  if (a >= b + m - 1)
    for (int j = 0; j < m; ++j)
      for (int i = j + 1; i < m; ++i) at(a + j, b + i) = at(a + i, b + j);
}

void SymmBandMatrix::AddSymmBlock(int a, int b, const SymmMatrix& src, double s) {
  const int m = src.order;
  for (int j = 0; j < m; ++j)
    for (int i = j; i < m; ++i) at(a + i, b + j) += s * src(i, j);
  // The mirror adds from src, since the target elements already include earlier contents.
  if (a >= b + m - 1)
    for (int j = 0; j < m; ++j)
      for (int i = j + 1; i < m; ++i) at(a + j, b + i) += s * src(i, j);
}
