/*
 * Creates, resizes, views and fills the strided vectors, with storage held by a BlockHolder and
 * elements reached through a separate data pointer, stride and count. View methods copy the vector
 * object and then adjust those three fields, so a write through a view changes the source. Methods
 * that produce new elements fill a local vector and assign it to the output last, which lets the
 * output be the vector being read. Lagged reads turn positions outside the source into NA, while
 * unshifted index reads must be in range.
 */
#include "core/matrix/vectors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors/error_state.h"
#include "core/matrix/sorting.h"
#include "core/matrix/blas.h"
#include "core/matrix/na.h"
#include "core/matrix/vector_kernels.h"

namespace {
// The returned pointer belongs to the block in h, so it must not be used after that holder lets
// the block go.
template <class T>
T* allocate(BlockHolder& h, uint64_t bytes, IAllocator* allocator) {
  shared_block_reset(h.slot(), bytes, allocator);
  return static_cast<T*>(refbuf_data(h.block()));
}

// Gives an owning vector a fresh block of n elements (byte count precomputed by the caller).
template <class Vec>
bool resize_owned(Vec& v, int n, uint64_t bytes, IAllocator* allocator) {
  // An unchanged count returns at once and keeps the present data, stride and sharing, so a view
  // of the right length stays a view.
  if (n == v.count) return true;
  // Zero bytes for a non-empty vector counts as failure, even if the reset itself succeeds.
  const bool ok = shared_block_reset(v.holder.slot(), bytes, allocator) && (n == 0 || bytes > 0);
  v.data = static_cast<decltype(v.data)>(refbuf_data(v.holder.block()));
  v.stride = 1;
  // The count is set even when ok is false, so the caller has to test the result before touching
  // elements.
  v.count = n;
  return ok;
}
}  // namespace

DblVector::DblVector(int n, IAllocator* allocator) : count(n) {
  data = allocate<double>(holder, bytes_of_doubles(n), allocator);
}

// The holder stays empty, so the caller must keep the foreign memory alive as long as this vector
// or a view of it is in use.
DblVector::DblVector(double* foreign, int n, int stride_) : data(foreign), stride(stride_), count(n) {}

bool DblVector::SetSize(int n, IAllocator* allocator) {
  return resize_owned(*this, n, bytes_of_doubles(n), allocator);
}

void DblVector::Copy(DblVector& out) const {
  DblVector fresh(count);
  if (fresh.data && count > 0) cblas_dcopy(count, data, stride, fresh.data, 1);
  out = fresh;
}

// A negative k counts from the end: with 10 elements, k = -3 starts at 7 and leaves the last
// three.
void DblVector::Tail(DblVector& out, int k) const {
  DblVector v(*this);
  const int start = k >= 0 ? k : count + k;
  // The limit is count + 1 so that start may equal count, which gives an empty view.
  MATRIX_CHECK_INDEX(start, count + 1);
  v.data = data ? data + static_cast<long>(start) * stride : nullptr;
  v.count = count - start;
  out = v;
}

// A negative k drops elements from the end: with 10 elements, k = -3 keeps the first seven.
void DblVector::Head(DblVector& out, int k) const {
  DblVector v(*this);
  v.count = k >= 0 ? k : count + k;
  MATRIX_CHECK_INDEX(v.count, count + 1);
  out = v;
}

// Only r.first is checked, so the caller must make sure the rest of the range lies inside the
// vector. A negative step walks backwards: {8, 2, -2} has count (2 - 8 - 2) / -2 = 4 and views
// elements 8, 6, 4, 2.
void DblVector::MakeRangeView(DblVector& out, const IndexRange& r) const {
  DblVector v(*this);
  MATRIX_CHECK_INDEX(r.first, count + 1);
  v.data = data ? data + static_cast<long>(r.first) * stride : nullptr;
  v.count = r.Count();
  v.stride = r.step * stride;
  out = v;
}

// Takes nothing from this vector. Values come from repeated addition, so rounding builds up along
// the sequence.
void DblVector::Seq(DblVector& out, int n, double start, double step) const {
  DblVector v(n);
  double x = start;
  for (int i = 0; i < n; ++i) {
    v.data[i] = x;
    x += step;
  }
  out = v;
}

// Fills only the first v.count positions; later ones keep their values.
void DblVector::AssignInt(const IntVector& v) {
  MATRIX_CHECK_INDEX(v.count, count + 1);
  for (int i = 0; i < v.count; ++i) data[static_cast<long>(i) * stride] = v.data[static_cast<long>(i) * v.stride];
}

int DblVector::CountNA() const {
  int c = 0;
  for (int i = 0; i < count; ++i) c += is_na(data[static_cast<long>(i) * stride]) ? 1 : 0;
  return c;
}

// With a non-zero offset, a position outside the source yields NA: offset -1 over idx {0, 3} gives
// NA and source[2].
void GatherOffset(const DblVector& source, DblVector& out, const IntVector& idx, int offset) {
  DblVector v(idx.count);
  for (int i = 0; i < idx.count; ++i) {
    const int k = idx.data[static_cast<long>(i) * idx.stride];
    if (offset != 0) {
      // The sum is formed in long so that, where long is 64 bits, a large index plus the offset
      // cannot wrap back into range.
      const long p = static_cast<long>(k) + offset;
      // An integer NA entry is never used as an offset.
      v.data[i] = (k != kIntNA && p >= 0 && p < source.count) ? source.data[p * source.stride] : na_value();
    } else {
      // Without an offset an index outside the source is a caller error and is checked, not turned
      // into NA.
      MATRIX_CHECK_INDEX(k, source.count);
      v.data[i] = source.data[static_cast<long>(k) * source.stride];
    }
  }
  out = v;
}

// A positive lag reads ahead: {1,2,3,4} with lag 1 gives {2,3,4,NA}.
void DblVector::Shifted(DblVector& out, const IntVector* idx, int lag) const {
  if (idx) {
    GatherOffset(*this, out, *idx, lag);
    return;
  }
  if (lag == 0) {
    Copy(out);
    return;
  }
  // A lag of count or more already gives all NA, so clamping leaves the result unchanged while
  // keeping i + lag bounded.
  lag = std::clamp(lag, -count, count);
  DblVector v(count);
  for (int i = 0; i < count; ++i) {
    const int p = i + lag;
    v.data[i] = (p >= 0 && p < count) ? data[static_cast<long>(p) * stride] : na_value();
  }
  out = v;
}

IntVector::IntVector(int n, IAllocator* allocator) : count(n) {
  data = allocate<int32_t>(holder, bytes_of_ints(n), allocator);
}

IntVector::IntVector(const IndexRange& range, IAllocator* allocator) : IntVector(range.Count(), allocator) {
  FillRange(range);
}

IntVector::IntVector(int* foreign, int n, int stride_) : data(foreign), stride(stride_), count(n) {}

bool IntVector::SetSize(int n, IAllocator* allocator) {
  return resize_owned(*this, n, bytes_of_ints(n), allocator);
}

void IntVector::Copy(IntVector& out) const {
  IntVector fresh(count);
  if (fresh.data) vicopy(count, data, stride, fresh.data, 1);
  out = fresh;
}

void IntVector::Tail(IntVector& out, int k) const {
  IntVector v(*this);
  const int start = k >= 0 ? k : count + k;
  MATRIX_CHECK_INDEX(start, count + 1);
  v.data = data ? data + static_cast<long>(start) * stride : nullptr;
  v.count = count - start;
  out = v;
}

void IntVector::Slice(IntVector& out, const IndexRange& r) const {
  IntVector v(*this);
  MATRIX_CHECK_INDEX(r.first, count + 1);
  v.data = data ? data + static_cast<long>(r.first) * stride : nullptr;
  v.count = r.Count();
  v.stride = r.step * stride;
  out = v;
}

// Stops at the shorter of the vector and the range, and surplus positions keep their values. {3,
// 9, 2} yields 3, 5, 7, 9.
void IntVector::FillRange(const IndexRange& r) {
  const int n = std::min(count, r.Count());
  for (int k = 0; k < n; ++k) data[static_cast<long>(k) * stride] = r.first + k * r.step;
}

// Rounds towards minus infinity, so -2.5 becomes -3. v must have at least as many elements as this
// vector.
void IntVector::AssignFloor(const DblVector& v) {
  for (int i = 0; i < count; ++i) {
    const double x = v.data[static_cast<long>(i) * v.stride];
    const double f = std::floor(x);
    int r = kIntNA;
    // The range test must precede the cast, because converting a double that does not fit in int
    // is undefined. Values that fail it become the int NA.
    if (!is_na(x) && f >= -2147483648.0 && f <= 2147483647.0) r = static_cast<int>(f);
    data[static_cast<long>(i) * stride] = r;
  }
}

void IntVector_Select(const IntVector& source, IntVector& out, const IntVector& idx) {
  IntVector v(idx.count);
  for (int i = 0; i < idx.count; ++i) v.data[i] = source[idx.data[static_cast<long>(i) * idx.stride]];
  out = v;
}

ByteVector::ByteVector(int n, IAllocator* allocator) : count(n) {
  // A negative n raises the size error and then, through the comma operator, requests zero bytes
  // instead of a huge converted count.
  shared_block_reset(holder.slot(), n < 0 ? (matpack_error(kMatrixSizeOverflow), 0) : static_cast<uint64_t>(n), allocator);
  data = static_cast<uint8_t*>(refbuf_data(holder.block()));
}

// dquantile receives no stride, so only a contiguous, sorted vector is passed directly. Otherwise
// a packed copy is used, which keeps the element order, so the sorted flag still holds for it.
double VecQuantile(const DblVector& v, double p, int definition, bool sorted) {
  if (sorted && v.stride == 1) return dquantile(v.count, v.data, p, definition, true, nullptr);
  DblVector copy;
  v.Copy(copy);
  return dquantile(copy.count, copy.data, p, definition, sorted, nullptr);
}
