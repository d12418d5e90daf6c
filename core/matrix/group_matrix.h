#pragma once
// A table of column pointers with a common row count: regressors that live in series, matrix
// columns or other group matrices, read in place. The table may be owned, shared with views, or
// borrowed from someone else's array; every write first detaches it. Column data are never owned.
#include <cstdint>

#include "core/matrix/dbl_matrix.h"

class GroupMatrix;
bool groupmatrix_needs_detach(const GroupMatrix& g);

class GroupMatrix {
public:
  GroupMatrix() = default;
  GroupMatrix(int rows, int cols, IAllocator* allocator = DefaultAllocator());
  explicit GroupMatrix(const DblMatrix& m, IAllocator* allocator = DefaultAllocator());
  // Borrows an array of column pointers (the table of a workfile group).
  GroupMatrix(double* const* borrowed, int rows, int cols);
  virtual ~GroupMatrix() = default;
  GroupMatrix(const GroupMatrix&) = default;
  GroupMatrix& operator=(const GroupMatrix&) = default;

  double& at(int r, int j) const {
    MATRIX_CHECK_INDEX(r, rows);
    MATRIX_CHECK_INDEX(j, cols);
    return colPtrs[j][r];
  }

  void ColSlice(GroupMatrix& out, const IndexRange& r) const;
  void RowRange(GroupMatrix& out, const IndexRange& r) const;
  void SelectColumns(GroupMatrix& out, const IntVector& idx) const;

  void LinkGroupColumns(const IndexRange& r, const GroupMatrix& src, const IntVector* sel);
  void LinkGroupColumnsShifted(const IndexRange& r, const GroupMatrix& src, int shift, const IntVector* sel);
  void LinkMatrixColumns(const IndexRange& r, const DblMatrix& m, const IntVector* sel);
  void LinkMatrixColumnsShifted(const IndexRange& r, const DblMatrix& m, int shift, const IntVector* sel);
  void LinkVectorBlocks(const IndexRange& r, const DblVector& v, int len);
  bool SetSize(int r, int c, IAllocator* allocator = nullptr);
  void AppendColumns(const GroupMatrix& other);
  void Detach();
  bool NeedsDetach() const;  // the table is shared, or borrowed with at least one column

  void GetRow(int row, DblVector& out) const;
  void SetRow(int row, const DblVector& in) const;
  bool RowHasNA(int row) const;
  bool RowHasNaN(int row) const;

  BlockHolder holder;
  double** colPtrs = nullptr;
  int32_t rows = 0;
  int32_t cols = 0;
};
