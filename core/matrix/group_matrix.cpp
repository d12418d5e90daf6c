/*
 * Builds and edits tables of column pointers, so that columns can be selected, shifted and joined
 * without copying their data. A column slice shares the table through holder and only moves
 * colPtrs, while row ranges and selections fill a new table because their pointers differ.
 * Relinking columns or changing their number goes through Detach first, which copies a shared or
 * borrowed table. SetRow instead writes through the pointers and so changes the source columns
 * themselves. The storage behind the pointers must outlive the table.
 */
#include "core/matrix/group_matrix.h"

#include <cstring>

#include "core/matrix/na.h"

namespace {
double** allocate_table(BlockHolder& h, int cols, IAllocator* allocator) {
  // A negative count is reported and then treated as size 0; the constructors test the returned
  // pointer before they fill the table.
  shared_block_reset(h.slot(), cols < 0 ? (matpack_error(kMatrixSizeOverflow), 0) : sizeof(double*) * static_cast<uint64_t>(cols),
                     allocator);
  return static_cast<double**>(refbuf_data(h.block()));
}

// Points the columns of r at source columns (the i-th through sel, or the i-th itself); column s
// of the source starts at column(s).
template <class Column>
void link_columns(GroupMatrix& g, const IndexRange& r, const IntVector* sel, int sourceCols, Column column) {
  if (r.last < r.first) return;
  // This must come before the first write, or views that share the table would see their columns
  // change.
  g.Detach();
  const int n = r.Count();
  for (int i = 0; i < n; ++i) {
    // With first = 2 and step = 2, i = 0, 1, 2 fill columns 2, 4, 6 from sel[0], sel[1], sel[2].
    const int p = r.first + i * r.step;
    MATRIX_CHECK_INDEX(p, g.cols);
    const int s = sel ? (*sel)[i] : i;
    MATRIX_CHECK_INDEX(s, sourceCols);
    g.colPtrs[p] = column(s);
  }
}
}  // namespace

GroupMatrix::GroupMatrix(int r, int c, IAllocator* allocator) : rows(r), cols(c) {
  colPtrs = allocate_table(holder, c, allocator);
  for (int j = 0; j < c && colPtrs; ++j) colPtrs[j] = nullptr;
}

GroupMatrix::GroupMatrix(const DblMatrix& m, IAllocator* allocator) : rows(m.rows), cols(m.cols) {
  colPtrs = allocate_table(holder, cols, allocator);
  for (int j = 0; j < cols && colPtrs; ++j) colPtrs[j] = m.data + static_cast<long>(j) * m.ld;
}

GroupMatrix::GroupMatrix(double* const* borrowed, int r, int c)
    : colPtrs(const_cast<double**>(borrowed)), rows(r), cols(c) {}

bool GroupMatrix::NeedsDetach() const {
  RefBuf* b = holder.block();
  // The empty block means that no table is held here, so any columns present are borrowed.
  if (b == thread_empty_block()) return cols > 0;
  RefBuf* const slot = b;
  return refbuf_is_shared(&slot);
}

bool groupmatrix_needs_detach(const GroupMatrix& g) { return g.NeedsDetach(); }

void GroupMatrix::Detach() {
  if (!NeedsDetach()) return;
  double** old = colPtrs;
  BlockHolder keep(holder);  // the old table stays alive until it is copied
  IAllocator* a = holder.block()->allocator;
  shared_block_reset(holder.slot(), sizeof(double*) * static_cast<uint64_t>(cols), a);
  colPtrs = static_cast<double**>(refbuf_data(holder.block()));
  // Copies from the old colPtrs rather than from the start of the block, since a slice may begin
  // inside the table.
  if (colPtrs) std::memcpy(colPtrs, old, sizeof(double*) * cols);
}

void GroupMatrix::ColSlice(GroupMatrix& out, const IndexRange& r) const {
  // first may equal cols, which allows an empty slice at the end.
  MATRIX_CHECK_INDEX(r.first, cols + 1);
  GroupMatrix v(*this);
  v.colPtrs = colPtrs + r.first;
  v.cols = r.Count();
  out = v;
}

void GroupMatrix::RowRange(GroupMatrix& out, const IndexRange& r) const {
  GroupMatrix v(r.Count(), cols);
  for (int j = 0; j < cols && v.colPtrs; ++j) v.colPtrs[j] = colPtrs[j] + r.first;
  out = v;
}

void GroupMatrix::SelectColumns(GroupMatrix& out, const IntVector& idx) const {
  GroupMatrix v(rows, idx.count);
  for (int i = 0; i < idx.count && v.colPtrs; ++i) {
    MATRIX_CHECK_INDEX(idx[i], cols);
    v.colPtrs[i] = colPtrs[idx[i]];
  }
  out = v;
}

void GroupMatrix::LinkGroupColumnsShifted(const IndexRange& r, const GroupMatrix& src, int shift,
                                          const IntVector* sel) {
  link_columns(*this, r, sel, src.cols, [&](int s) { return src.colPtrs[s] + shift; });
}

void GroupMatrix::LinkGroupColumns(const IndexRange& r, const GroupMatrix& src, const IntVector* sel) {
  LinkGroupColumnsShifted(r, src, 0, sel);
}

void GroupMatrix::LinkMatrixColumnsShifted(const IndexRange& r, const DblMatrix& m, int shift,
                                           const IntVector* sel) {
  link_columns(*this, r, sel, m.cols, [&](int s) { return m.data + shift + static_cast<long>(s) * m.ld; });
}

void GroupMatrix::LinkMatrixColumns(const IndexRange& r, const DblMatrix& m, const IntVector* sel) {
  LinkMatrixColumnsShifted(r, m, 0, sel);
}

void GroupMatrix::LinkVectorBlocks(const IndexRange& r, const DblVector& v, int len) {
  if (r.last < r.first) return;
  Detach();
  const int n = r.Count();
  for (int i = 0; i < n; ++i) colPtrs[r.first + i * r.step] = v.data + static_cast<long>(i) * len;
}

bool GroupMatrix::SetSize(int r, int c, IAllocator* allocator) {
  rows = r;
  if (c == cols) return true;
  // Detached first so that the resize works on a table no view shares. cols changes only after
  // success, but rows is already set even if the resize fails.
  Detach();
  if (!shared_block_realloc(holder.slot(), colPtrs, sizeof(double*) * static_cast<uint64_t>(cols),
                            sizeof(double*) * static_cast<uint64_t>(c), 0, allocator))
    return false;
  colPtrs = static_cast<double**>(refbuf_data(holder.block()));
  cols = c;
  return true;
}

void GroupMatrix::AppendColumns(const GroupMatrix& other) {
  if (other.cols == 0) return;
  const int old = cols;
  GroupMatrix keep(other);  // other may be a view of this table
  if (!SetSize(rows, cols + other.cols)) return;
  // Uses keep.cols because other may be this object: when 3 columns are appended to themselves,
  // other.cols is 6 by now while keep still has 3.
  LinkGroupColumns(IndexRange{old, old + keep.cols - 1, 1}, keep, nullptr);
}

void GroupMatrix::GetRow(int row, DblVector& out) const {
  MATRIX_CHECK_INDEX(row, rows);
  // out is not resized here, so it must already have room for cols elements.
  for (int i = 0; i < cols; ++i) out[i] = colPtrs[i][row];
}

void GroupMatrix::SetRow(int row, const DblVector& in) const {
  MATRIX_CHECK_INDEX(row, rows);
  for (int i = 0; i < cols; ++i) colPtrs[i][row] = in[i];
}

bool GroupMatrix::RowHasNA(int row) const {
  for (int i = 0; i < cols; ++i)
    if (is_na(colPtrs[i][row])) return true;
  return false;
}

bool GroupMatrix::RowHasNaN(int row) const {
  for (int i = 0; i < cols; ++i)
    if (is_nan_value(colPtrs[i][row])) return true;
  return false;
}
