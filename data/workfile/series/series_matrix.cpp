#include "data/workfile/series/series_matrix.h"

#include <algorithm>
#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

int list_rows(const series_list& list) { return list.Page() ? list.Page()->ObsCount() : 0; }

// The columns are read in place; the matrix types hold non-const pointers but these views are
// only ever read.
double* column_of(const series& s) { return const_cast<double*>(s.Values()); }

}  // namespace

DblVector series_dbl_vector(const series& s) { return DblVector(column_of(s), s.Length(), 1); }

GroupMatrix group_matrix_from_list(const series_list& list, IAllocator* allocator) {
  if (!list.CheckNumeric(true, false)) return GroupMatrix();
  const int cols = list.Count();
  GroupMatrix g(list_rows(list), cols, allocator);
  for (int j = 0; j < cols && g.colPtrs; ++j) g.colPtrs[j] = column_of(*list.GetMember(j));
  return g;
}

GroupMatrixL group_matrix_l_from_list(const series_list& list, IAllocator* allocator) {
  GroupMatrixL g;
  if (!list.CheckNumeric(true, false)) return g;
  const int cols = list.Count();
  if (!g.SetSize(list_rows(list), cols, allocator)) return g;
  for (int j = 0; j < cols; ++j) {
    const int lag = list.Lag(j);
    // Moved pointers are only dereferenced at rows the lag test admits.
    g.colPtrs[j] = column_of(*list.GetMember(j)) + lag;
    g.lags[j] = lag;
    g.maxLag = std::max(g.maxLag, lag);
    g.minLag = std::min(g.minLag, lag);
  }
  g.workfile = list.Page();
  return g;
}

int restrict_to_list_lags(IntVector& out, const IntVector& in, bool invert, const series_list& list,
                          const int extra[2], const workfile* page, bool mask) {
  // Without members there are no lags (the int extremes would overflow with extra added).
  int hi = 0, lo = 0;
  for (int i = 0; i < list.Count(); ++i) {
    hi = i == 0 ? list.Lag(i) : std::max(hi, list.Lag(i));
    lo = i == 0 ? list.Lag(i) : std::min(lo, list.Lag(i));
  }
  const int offsets[2] = {hi + extra[0], lo + extra[1]};
  if (list.Page() && !page) return 0;
  // The row filters write in place; a separate out needs room for every row of in.
  if (out.data != in.data && out.count < in.count && !out.SetSize(in.count)) return 0;
  if (list.Page()) return out.RestrictToWorkfileRange(in, invert, *page, offsets, mask);
  return out.RestrictToRange(in, invert, list_rows(list), offsets, mask);
}

int filter_list_lags(IntVector& out, const IntVector& in, const series_list& list, const int window[2],
                     const workfile* page) {
  // The window is added to the lags so that every row the NA test reads lies in the data.
  const int restricted = restrict_to_list_lags(out, in, false, list, window, page, false);
  if (ErrorCode()) return restricted;
  GroupMatrixL g = group_matrix_l_from_list(list);
  if (ErrorCode()) return restricted;
  return restricted + groupmatrix_filter_na_window(out, out, g, window, false);
}

int int_vector_from_sample(IntVector& out, const sample& smpl, const int range[2]) {
  const int first = std::max(range[0], smpl.First());
  const int last = std::min(range[1], smpl.Last());
  if (first > last || smpl.Count() == 0) {
    out.SetSize(0);
    return 0;
  }
  if (!out.SetSize(last - first + 1)) return 0;
  int c = 0;
  for (int t = first; t <= last; ++t)
    if (smpl.IsIncluded(t)) out[c++] = t;
  out.count = c;
  return c;
}

int obs_of_object(IntVector& out, int rows, bool pageData, const sample* smpl, int unit) {
  if (!smpl && pageData && current_workfile()) smpl = current_workfile()->CurrentSample();
  if (!smpl) {
    out = IntVector(IndexRange{0, rows - 1});
    return out.count;
  }
  std::unique_ptr<sample> section;
  if (unit >= 0) {
    section = smpl->SectionCopy(unit);
    smpl = section.get();
  }
  const int range[2] = {smpl->First(), smpl->Last()};
  IntVector filled;
  const int c = int_vector_from_sample(filled, *smpl, range);
  // filled holds the whole first..last range; a sparse sample keeps only what it uses.
  const int allocated = std::max(range[1] - range[0] + 1, 0);
  if (c < 2 * allocated / 3) {
    out = IntVector(c);
    for (int i = 0; i < c; ++i) out[i] = filled[i];
  } else {
    out = filled;
  }
  out.count = c;
  return c;
}
