/*
 * Turns element counts into byte counts for allocation, reporting the size error and returning 0
 * for a count that is negative or, in checked, above 2147483647.
 */
#include "core/matrix/block_holder.h"

namespace {
constexpr int64_t kMaxElements = 2147483647;
uint64_t checked(int64_t n, int elementBytes) {
  if (n < 0 || n > kMaxElements) {
    matpack_error(kMatrixSizeOverflow);
    return 0;
  }
  return static_cast<uint64_t>(n) * static_cast<uint64_t>(elementBytes);
}
}  // namespace

uint64_t bytes_of_doubles(int64_t n) { return checked(n, 8); }
uint64_t bytes_of_ints(int64_t n) { return checked(n, 4); }
uint64_t bytes_of_matrix(int64_t rows, int64_t cols, int elementBytes) {
  // Tested before multiplying, since two negative sizes would give a positive product and pass
  // checked.
  if (rows < 0 || cols < 0) {
    matpack_error(kMatrixSizeOverflow);
    return 0;
  }
  return checked(rows * cols, elementBytes);
}
uint64_t bytes_of_symm(int64_t n) {
  if (n < 0) {
    matpack_error(kMatrixSizeOverflow);
    return 0;
  }
  return static_cast<uint64_t>(n) * static_cast<uint64_t>(n + 1) / 2 * 8;
}
