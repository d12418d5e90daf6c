/*
 * Carries a lag beside each column pointer, so that lagged versions of a series are read in place.
 * The factories move a pointer and add the same offset to its lag, which keeps the two in step,
 * and pass on the source's row test in workfile. SetLag only widens minLag and maxLag, so after a
 * lag is replaced they may be looser than the lags now held. The table and the lag array have
 * separate holders, so resizing and relinking must deal with both.
 */
#include "core/matrix/group_matrix_l.h"

#include <algorithm>

GroupMatrixL::GroupMatrixL(int r, int c, IAllocator* allocator) : GroupMatrix(r, c, allocator) {
  // The base constructor has already reported a negative c, so here it only needs to become size
  // 0.
  shared_block_reset(lagHolder.slot(), c < 0 ? 0 : sizeof(int32_t) * static_cast<uint64_t>(c), DefaultAllocator());
  lags = static_cast<int32_t*>(refbuf_data(lagHolder.block()));
}

void GroupMatrixL::SetLag(int j, int lag) {
  lags[j] = lag;
  maxLag = std::max(maxLag, lag);
  minLag = std::min(minLag, lag);
}

bool GroupMatrixL::RowAvailable(int r, int L) const {
  if (L == 0) return true;
  if (workfile) return workfile->Accepts(r, L);
  // r is taken to lie inside the rows, so only the side that L points to is tested: with 10 rows
  // and L = -2, row 1 fails and row 2 passes.
  return L > 0 ? r + static_cast<long>(L) < rows : r + static_cast<long>(L) >= 0;
}

GroupMatrixL GroupMatrixL::FromLaggedVector(const DblVectorL& v, const LagSpan& s, IAllocator* allocator) {
  const int cols = s.high < s.low ? 0 : s.high - s.low + 1;
  GroupMatrixL g(v.count, cols, allocator);
  for (int k = 0; k < cols && g.colPtrs; ++k) {
    // The pointer moves by the offset alone, while the stored lag also counts v.lag. A span with
    // high = 0 and low = -2 gives the offsets 0, -1, -2.
    g.colPtrs[k] = v.data + (s.high - k);
    g.SetLag(k, v.lag + s.high - k);
  }
  // For an empty span high is below low, so maxLag ends up below minLag and HasLags is false.
  g.maxLag = v.lag + s.high;
  g.minLag = v.lag + s.low;
  g.workfile = v.validity;
  return g;
}

GroupMatrixL GroupMatrixL::FromLagList(const DblVectorL& v, const IntVector& offsets, IAllocator* allocator) {
  GroupMatrixL g(v.count, offsets.count, allocator);
  for (int i = 0; i < offsets.count && g.colPtrs; ++i) {
    g.colPtrs[i] = v.data + offsets[i];
    g.SetLag(i, offsets[i] + v.lag);
  }
  g.workfile = v.validity;
  return g;
}

GroupMatrixL GroupMatrixL::ShiftedSelection(const GroupMatrixL& src, const IntVector& sel, int shift,
                                            IAllocator* allocator) {
  GroupMatrixL g(src.rows, sel.count, allocator);
  for (int i = 0; i < sel.count && g.colPtrs; ++i) {
    MATRIX_CHECK_INDEX(sel[i], src.cols);
    g.colPtrs[i] = src.colPtrs[sel[i]] + shift;
    // SetLag sees just the chosen columns, so the bounds can be tighter than those of src.
    g.SetLag(i, shift + src.lags[sel[i]]);
  }
  g.workfile = src.workfile;
  return g;
}

GroupMatrixL GroupMatrixL::Pair(const GroupMatrixL& src, int c0, int c1, int shift, IAllocator* allocator) {
  IntVector sel(2, thread_temp_allocator());
  sel[0] = c0;
  sel[1] = c1;
  return ShiftedSelection(src, sel, shift, allocator);
}

GroupMatrixL GroupMatrixL::Shifted(const GroupMatrixL& src, int shift, IAllocator* allocator) {
  GroupMatrixL g(src.rows, src.cols, allocator);
  for (int j = 0; j < src.cols && g.colPtrs; ++j) {
    g.colPtrs[j] = src.colPtrs[j] + shift;
    g.lags[j] = src.lags[j] + shift;
  }
  // Without lags the bounds are still INT_MIN and INT_MAX; adding a shift to them could overflow,
  // so they are copied unchanged.
  g.maxLag = src.HasLags() ? src.maxLag + shift : src.maxLag;
  g.minLag = src.HasLags() ? src.minLag + shift : src.minLag;
  g.workfile = src.workfile;
  return g;
}

GroupMatrixL GroupMatrixL::ExpandLagList(const GroupMatrixL& src, const IntVector& offsets, bool byVariable,
                                         IAllocator* allocator) {
  const long cols = static_cast<long>(src.cols) * offsets.count;
  if (cols > 2147483647L) {
    matpack_error(kMatrixSizeOverflow);
    return GroupMatrixL();
  }
  GroupMatrixL g(src.rows, static_cast<int>(cols), allocator);
  for (int i = 0; i < src.cols && g.colPtrs; ++i)
    for (int k = 0; k < offsets.count; ++k) {
      // With 2 source columns and 3 offsets, column 1 at the first offset lands at 3 when
      // byVariable keeps a variable's lags together, and at 1 when the columns are grouped by
      // offset.
      const int pos = byVariable ? i * offsets.count + k : k * src.cols + i;
      g.colPtrs[pos] = src.colPtrs[i] + offsets[k];
      g.SetLag(pos, offsets[k] + src.lags[i]);
    }
  g.workfile = src.workfile;
  return g;
}

GroupMatrixL GroupMatrixL::ExpandLags(const GroupMatrixL& src, const LagSpan& s, bool byVariable,
                                      IAllocator* allocator) {
  const int n = s.high < s.low ? 0 : s.high - s.low + 1;
  IntVector offsets(n, thread_temp_allocator());
  for (int k = 0; k < n; ++k) offsets[k] = s.high - k;
  GroupMatrixL g = ExpandLagList(src, offsets, byVariable, allocator);
  if (src.HasLags()) {
    g.maxLag = src.maxLag + s.high;
    g.minLag = src.minLag + s.low;
  } else {
    g.maxLag = src.maxLag;
    g.minLag = src.minLag;
  }
  return g;
}

GroupMatrixL GroupMatrixL::RangeView(const GroupMatrixL& src, const IndexRange& r) {
  GroupMatrixL g(src);
  const int n = r.Count();
  g.colPtrs = src.colPtrs + r.first;
  g.lags = src.lags + r.first;
  g.cols = n;
  g.maxLag = INT_MIN;
  g.minLag = INT_MAX;
  // The bounds of src may be wider than this range needs, so they are found afresh; an empty range
  // leaves HasLags false.
  for (int j = 0; j < n; ++j) {
    g.maxLag = std::max(g.maxLag, g.lags[j]);
    g.minLag = std::min(g.minLag, g.lags[j]);
  }
  return g;
}

bool GroupMatrixL::SetSize(int r, int c, IAllocator* allocator) {
  // Saved because the base call overwrites cols while the lag array still has the old length.
  const int old = cols;
  if (!GroupMatrix::SetSize(r, c, allocator)) return false;
  if (c == old) return true;
  if (!shared_block_realloc(lagHolder.slot(), lags, sizeof(int32_t) * static_cast<uint64_t>(std::max(old, 0)),
                            sizeof(int32_t) * static_cast<uint64_t>(c), 0, DefaultAllocator()))
    return false;
  lags = static_cast<int32_t*>(refbuf_data(lagHolder.block()));
  return true;
}

void GroupMatrixL::LinkGroupColumns(const IndexRange& r, const GroupMatrixL& src, const IntVector* sel) {
  if (r.last < r.first) return;
  GroupMatrix::LinkGroupColumns(r, src, sel);
  // Lags of a shared lag array are copied before they change.
  if (refbuf_is_shared(lagHolder.slot()) || !refbuf_data(lagHolder.block())) {
    int32_t* old = lags;
    BlockHolder keep(lagHolder);
    shared_block_reset(lagHolder.slot(), sizeof(int32_t) * static_cast<uint64_t>(cols), DefaultAllocator());
    lags = static_cast<int32_t*>(refbuf_data(lagHolder.block()));
    // After RangeView lags may point inside a shared array, so the copy starts at old, and keep
    // holds that array alive until it is done.
    if (old && lags) std::copy(old, old + cols, lags);
  }
  const int n = sel ? sel->count : src.cols;
  // If the bounds of src already fit, no selected lag can widen them and the test per lag is
  // skipped. The bounds only grow here, so replaced lags still count.
  const bool inside = src.minLag >= minLag && src.maxLag <= maxLag;
  for (int i = 0; i < std::min(n, r.Count()); ++i) {
    const int p = r.first + i * r.step;
    const int lag = src.lags[sel ? (*sel)[i] : i];
    lags[p] = lag;
    if (sel && !inside) {
      maxLag = std::max(maxLag, lag);
      minLag = std::min(minLag, lag);
    }
  }
  if (!sel) {
    minLag = std::min(minLag, src.minLag);
    maxLag = std::max(maxLag, src.maxLag);
  }
  // One row test serves the whole table, so columns that were already present are judged by the
  // test of src from now on.
  workfile = src.workfile;
}
