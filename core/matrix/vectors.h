#pragma once
// Strided vectors of doubles, ints and bytes over reference-counted storage. Copying a vector
// makes a view of the same elements; deep copies are explicit (Copy).
#include <cstdint>

#include "core/matrix/block_holder.h"
#include "core/matrix/index_check.h"

class SymmMatrix;
class IntVector;
class DblMatrix;
class GroupMatrix;
class BitVector;
class ByteVector;
#include "libs/common/random/random_generator_fwd.h"
class ILagValidity;

// Arithmetic sequence of positions {first, last, step}.
struct IndexRange {
  int32_t first = 0;
  int32_t last = -1;
  int32_t step = 1;
  int32_t Count() const { return step == 1 ? last - first + 1 : (last - first + step) / step; }
};

class DblVector {
public:
  DblVector() = default;
  explicit DblVector(int n, IAllocator* allocator = DefaultAllocator());
  // A view of foreign data (a series, a matrix column): holds the empty block.
  DblVector(double* foreign, int n, int stride = 1);
  virtual ~DblVector() = default;
  DblVector(const DblVector&) = default;
  DblVector& operator=(const DblVector&) = default;

  double& operator[](int i) const {
    MATRIX_CHECK_INDEX(i, count);
    return data[static_cast<long>(i) * stride];
  }

  bool SetSize(int n, IAllocator* allocator = nullptr);
  void Copy(DblVector& out) const;
  void Tail(DblVector& out, int k) const;
  void Head(DblVector& out, int k) const;
  void MakeRangeView(DblVector& out, const IndexRange& r) const;
  void Seq(DblVector& out, int n, double start, double step) const;
  void AssignInt(const IntVector& v);
  int CountNA() const;
  void Shifted(DblVector& out, const IntVector* idx, int lag) const;

  // Solves A x = this in place from A's pivoted L D L' factor (the vector must be contiguous).
  void SolveLDL(const SymmMatrix& F, const IntVector& ipiv);
  // Cholesky solves with a packed lower factor L of A = L L'.
  void CholSolve(const SymmMatrix& L, bool transposedPair);
  void CholSolveLeading(const SymmMatrix& L, int k);
  // x = A^-1 x and A = A^-1; false (x all NA, A unchanged) when A cannot be inverted safely.
  bool SolveInvertSPD(SymmMatrix& A, DblVector* scale, double minRcond);

  // y = alpha A x + beta y (DGEMV "N") and y = alpha A'x + beta y ("T"); nothing for an empty y.
  void Gemv(const DblMatrix& A, const DblVector& x, double alpha, double beta);
  void GemvT(const DblMatrix& A, const DblVector& x, double alpha, double beta);
  // this[i] = the p-quantile of column i of g.
  void ColumnQuantiles(const GroupMatrix& g, double p, int definition);
  // x[i] = x[i - k] (k > 0 downwards, k < 0 upwards); vacated positions keep their values.
  void ShiftInPlace(int k);
  // The diagonal (this) and first column (col0) that a sweep of S on pivot a would give.
  bool SweepPreview(DblVector& col0, const SymmMatrix& S, int a);
  // Number of positions with v[idx[i]] == value (NA elements when value is NA).
  static double CountEqualAt(const DblVector& v, const IntVector& idx, double value);

  BlockHolder holder;
  double* data = nullptr;
  int32_t stride = 1;
  int32_t count = 0;
};

void GatherOffset(const DblVector& source, DblVector& out, const IntVector& idx, int offset);
// The p-quantile of v by quantile definition 0..5 (NA for other definitions or positions).
double VecQuantile(const DblVector& v, double p, int definition, bool sorted);

class IntVector {
public:
  IntVector() = default;
  explicit IntVector(int n, IAllocator* allocator = DefaultAllocator());
  explicit IntVector(const IndexRange& range, IAllocator* allocator = DefaultAllocator());
  IntVector(int* foreign, int n, int stride = 1);
  IntVector(const IntVector&) = default;
  IntVector& operator=(const IntVector&) = default;

  int& operator[](int i) const {
    MATRIX_CHECK_INDEX(i, count);
    return data[static_cast<long>(i) * stride];
  }

  bool SetSize(int n, IAllocator* allocator = nullptr);
  void Copy(IntVector& out) const;
  void Tail(IntVector& out, int k) const;
  void Slice(IntVector& out, const IndexRange& r) const;
  void Share(const IntVector& other) { *this = other; }
  void FillRange(const IndexRange& r);
  void AssignFloor(const DblVector& v);
  // Permutation that lists the zero-diagonal columns of S in [first, last] first (ascending),
  // then the others; returns the number of zero-diagonal columns in the range.
  int ZeroDiagRangeFirst(const SymmMatrix& S, int first, int last);

  // Row-index selection (this is the output; it may be the input itself). Relation codes: 0 NA,
  // 1 NaN, 2 ==, 3 !=, 4 <, 5 >=, 6 >, 7 <=. Rows passing the test are removed (filter form:
  // kept rows compacted, returns the number removed) or masked with the int NA (mask form:
  // returns the number newly masked); invert keeps the passing rows instead. Negative entries
  // (the int NA) are never used as offsets: filter forms drop them, mask forms pass them through.
  int FilterByIntValue(const IntVector& in, bool invert, const IntVector& column, int code, int a, int offset);
  int FilterByDblValue(const IntVector& in, bool invert, const DblVector& column, int code, double a, int offset,
                       bool mask);
  int FilterByGroupValue(const IntVector& in, bool invert, const GroupMatrix& group, int code, double a, int offset,
                         bool mask);
  int FilterByBits(const IntVector& in, bool keepSet, const BitVector& bits);
  int FilterByRange(const IntVector& in, bool inside, const IndexRange& range);
  int FilterByMembership(const IntVector& other, bool removeMembers, bool sorted);
  // Keeps the rows r whose shifted rows r + lo and r + hi (offsets {hi, lo}) lie in 0..n-1.
  int RestrictToRange(const IntVector& in, bool invert, int n, const int offsets[2], bool mask);
  // The same with validity decided by the page's observation-shift test.
  int RestrictToWorkfileRange(const IntVector& in, bool invert, const ILagValidity& shiftTest, const int offsets[2],
                              bool mask);
  int DropNA(IntVector* companion1, IntVector* companion2);

  // Lag-window NA filters (window = {hi, lo}): row t is dropped when the column is NA at any row
  // t + lo .. t + hi. markOnly writes the int NA over dropped rows (returns the number marked);
  // otherwise kept rows are compacted (returns the number removed).
  int FilterNAWindow(const IntVector& in, const DblVector& column, const int window[2], bool markOnly);
  // Removes the elements found in set (sorted ascending, or ordered through sortIndex).
  int RemoveMembersOf(const IntVector& set, IntVector* sortIndex, bool indexSorted, bool indexFilled);
  // this = positions of the set (or clear) bits in increasing order; returns how many.
  int FromBits(const BitVector& bits, bool set);
  // Moves positions r.first..r.last so that they start at `to` (stride 1).
  void MoveRange(const IndexRange& r, int to);

  // Grouped index sorts. Groups end at a set bit (or a non-zero mark byte).
  void SortByDoubles(const DblVector& keys, int flags);
  void ShuffleWithinGroups(const ByteVector& marks, RndGen& rng);
  void SortGroupsByInt(BitVector& groupEnds, const IntVector& keys, int flags);
  void SortGroupsByDouble(BitVector& groupEnds, const DblVector& keys, int flags);
  void SortValuesInGroups(const BitVector& groupEnds, bool descending);
  void SortWithinGroups(const ByteVector& marks, bool descending);
  void PartitionByBits(const BitVector& bits, int flags);
  void CountByteCodes(const ByteVector& codes, int base, int mask, int exclude);

  BlockHolder holder;
  int32_t* data = nullptr;
  int32_t stride = 1;
  int32_t count = 0;
};

void IntVector_Select(const IntVector& source, IntVector& out, const IntVector& idx);
// The lag-window NA filter over every column of X; chunk = {first, last} positions of in (no
// threading decision), else large inputs are split among threads in mark mode.
int groupmatrix_filter_na_window(IntVector& out, const IntVector& in, const GroupMatrix& X, const int window[2],
                                 bool markOnly, const int* chunk = nullptr);

class ByteVector {
public:
  ByteVector() = default;
  explicit ByteVector(int n, IAllocator* allocator = DefaultAllocator());
  uint8_t& operator[](int i) const {
    MATRIX_CHECK_INDEX(i, count);
    return data[static_cast<long>(i) * stride];
  }

  BlockHolder holder;
  uint8_t* data = nullptr;
  int32_t stride = 1;
  int32_t count = 0;
};
