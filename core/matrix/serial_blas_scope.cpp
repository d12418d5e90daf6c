/*
 * Holds OpenBLAS to one thread during a small job, then restores the former count.
 */
#include "core/matrix/blas.h"

SerialBlasScope::SerialBlasScope(bool small) {
  if (!small) return;
  saved_ = openblas_get_num_threads();
  openblas_set_num_threads(1);
}

SerialBlasScope::~SerialBlasScope() {
  if (saved_ > 0) openblas_set_num_threads(saved_);
}
