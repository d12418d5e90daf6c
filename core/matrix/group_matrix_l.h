#pragma once
// A group matrix with a lag per column: column j's pointer is already moved by lags[j], so
// element t of column j is the underlying element t + lags[j]. minLag and maxLag bound the lags
// (INT_MAX and INT_MIN while no column is set); `workfile` is the page's lag test, or null.
#include <climits>

#include "core/matrix/str_vector.h"
#include "core/matrix/group_matrix.h"

// The offsets high, high - 1, ..., low (none when high < low).
struct LagSpan {
  int32_t high = 0;
  int32_t low = 0;
};

class GroupMatrixL : public GroupMatrix {
public:
  GroupMatrixL() = default;
  GroupMatrixL(const GroupMatrixL&) = default;
  GroupMatrixL& operator=(const GroupMatrixL&) = default;

  static GroupMatrixL FromLaggedVector(const DblVectorL& v, const LagSpan& s, IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL FromLagList(const DblVectorL& v, const IntVector& offsets, IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL ShiftedSelection(const GroupMatrixL& src, const IntVector& sel, int shift,
                                       IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL Pair(const GroupMatrixL& src, int c0, int c1, int shift, IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL Shifted(const GroupMatrixL& src, int shift, IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL ExpandLagList(const GroupMatrixL& src, const IntVector& offsets, bool byVariable,
                                    IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL ExpandLags(const GroupMatrixL& src, const LagSpan& s, bool byVariable,
                                 IAllocator* allocator = DefaultAllocator());
  static GroupMatrixL RangeView(const GroupMatrixL& src, const IndexRange& r);

  // Resizes the table and the lag array together (new entries not initialised).
  bool SetSize(int r, int c, IAllocator* allocator = nullptr);
  void LinkGroupColumns(const IndexRange& r, const GroupMatrixL& src, const IntVector* sel);
  // Whether row r can be read at lag L (the page's lag test, else the row bounds).
  bool RowAvailable(int r, int L) const;
  bool HasLags() const { return maxLag >= minLag; }

  BlockHolder lagHolder;
  int32_t* lags = nullptr;
  int32_t maxLag = INT_MIN;
  int32_t minLag = INT_MAX;
  const ILagValidity* workfile = nullptr;

private:
  GroupMatrixL(int rows, int cols, IAllocator* allocator);
  void SetLag(int j, int lag);
};
