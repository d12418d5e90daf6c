/*
 * Computes statistics for series, matrices and list members, and medians and quantiles for groups
 * of observations. The object functions reduce their input to a flat run of doubles and pass it to
 * one helper, which either uses every value or counts the NA values and indexes past them. The
 * group functions instead copy the listed observations out and call the index-based median and
 * quantile routines. All of them return early while an error is pending, so results are meaningful
 * only if the error state is checked afterwards.
 */
#include "analysis/tabulate/object_stats.h"

#include <memory>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/obs_index_list.h"
#include "core/matrix/sorting.h"
#include "core/matrix/vectors.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The positions of x whose value is not NA.
IntVector valid_positions(const DblVector& x) {
  // Counting first lets the index be allocated once at its exact length.
  int valid = 0;
  for (int i = 0; i < x.count; ++i)
    if (!IsNA(x[i])) ++valid;
  IntVector index(valid);
  for (int i = 0, k = 0; i < x.count; ++i)
    if (!IsNA(x[i])) index[k++] = i;
  return index;
}

void values_stats(const DblVector& x, uint32_t flags, DescStats& stats, bool useAll) {
  if (useAll) {
    ComputeDescStats(flags, stats, x, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
    return;
  }
  // The counts must be taken before the filter, since a pass over the index alone would see no NA.
  // For 2, NA, 5 this records obs 2 and nas 1, the index becomes 0, 2, and the driver leaves the
  // known counts alone.
  CountValidAndNA(flags, stats, x, nullptr, nullptr, nullptr);
  const IntVector index = valid_positions(x);
  ComputeDescStats(flags, stats, x, &index, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
}

// The values of the list's entries start .. start + count - 1, or false with error 33.
bool group_values(const DblVector& values, const ObsIndexList& list, int start, int count, int rows,
                  std::vector<double>& out) {
  // An empty range is an error here, as is a list with more entries than there are values.
  if (start < 0 || count <= 0 || start + count > list.count || list.count > rows) {
    SetError(kErrBadIndex);
    return false;
  }
  out.clear();
  for (int i = start; i < start + count; ++i) {
    const int obs = list.entries[i];
    // An entry pointing outside the values reads as NA rather than raising an error, and is later
    // set aside with the other NA values.
    out.push_back(obs >= 0 && obs < values.count ? values[obs] : dNA);
  }
  return true;
}

}  // namespace

void series_compute_stats(const series& s, uint32_t flags, DescStats& stats, const sample* smpl, int lag,
                          bool useAll) {
  if (ErrorCode()) return;
  // If no vector comes back, the record is left as the caller passed it.
  std::unique_ptr<Vector> v = s.ToVector(smpl, 0, lag);
  if (!v || ErrorCode()) return;
  const DblVector x(v->Payload(), v->Length());
  values_stats(x, flags, stats, useAll);
}

void matrix_compute_stats(const BaseMatrix& m, uint32_t flags, DescStats& stats, int column, bool useAll) {
  if (ErrorCode()) return;
  if (column < -1 || column >= m.Cols()) {
    SetError(kErrBadIndex);
    return;
  }
  const int rows = m.Rows();
  // Columns -1 and 0 both select everything, so the first column cannot be requested alone. With
  // three columns, 0 covers offsets 0 to 2, while 2 covers only offset 2.
  const int first = column <= 0 ? 0 : column;
  const int last = column <= 0 ? m.Cols() - 1 : column;
  // A symmetric matrix keeps only a triangle: read element by element, column after column.
  std::vector<double> elements;
  elements.reserve(static_cast<size_t>(rows) * static_cast<size_t>(last - first + 1));
  for (int c = first; c <= last; ++c)
    for (int r = 0; r < rows; ++r) {
      // The column comes first in this call; a missing element is stored as NA, which keeps the
      // length at rows times columns.
      const double* e = m.Element(c, r);
      elements.push_back(e ? *e : dNA);
    }
  const DblVector x(elements.data(), static_cast<int>(elements.size()));
  values_stats(x, flags, stats, useAll);
}

void member_compute_stats(const series_list& list, int member, uint32_t flags, DescStats& stats,
                          const sample* smpl, bool useAll) {
  if (ErrorCode()) return;
  if (member < 0 || member >= list.Count()) {
    SetError(kErrBadIndex);
    return;
  }
  series* s = list.GetMember(member);
  if (!s || ErrorCode()) return;
  series_compute_stats(*s, flags, stats, smpl, list.Lag(member), useAll);
}

void object_compute_stats(const nobject& obj, uint32_t flags, DescStats& stats, const sample* smpl, int lag,
                          int column, bool useAll) {
  if (ErrorCode()) return;
  if (const auto* list = dynamic_cast<const series_list*>(&obj)) {
    // For a list, column selects the member and the lag argument is ignored in favour of the
    // member's own lag.
    member_compute_stats(*list, column, flags, stats, smpl, useAll);
  } else if (const auto* s = dynamic_cast<const series*>(&obj)) {
    series_compute_stats(*s, flags, stats, smpl, lag, useAll);
  } else if (const auto* m = dynamic_cast<const BaseMatrix*>(&obj)) {
    matrix_compute_stats(*m, flags, stats, column, useAll);
  } else {
    SetError(kErrNotForThisType);
  }
}

void object_min_max(const nobject& obj, double& min, double& max, const sample* smpl, int lag, bool useAll) {
  DescStats stats;
  // Column 0 means every element of a matrix but only member 0 of a list. Both outputs are written
  // even on failure.
  object_compute_stats(obj, DS_MIN | DS_MAX, stats, smpl, lag, 0, useAll);
  min = stats.min;
  max = stats.max;
}

double group_median(const DblVector& values, const ObsIndexList& list, int start, int count) {
  if (ErrorCode()) return dNA;
  // Must precede the range check, which would turn an empty group into an error.
  if (count == 0) return dNA;
  std::vector<double> x;
  if (!group_values(values, list, start, count, values.count, x)) return dNA;
  std::vector<int> order(x.size());
  // The group is already copied into x, so the positions simply run from 0 upwards.
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  int nas = 0;
  return index_median_na(static_cast<int>(x.size()), order.data(), x.data(), nullptr, &nas);
}

double group_quantile(const DblVector& values, double q, int definition, const ObsIndexList& list, int start,
                      int count) {
  if (ErrorCode()) return dNA;
  std::vector<double> x;
  if (!group_values(values, list, start, count, values.count, x)) return dNA;
  std::vector<int> order(x.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  int nas = 0;
  return index_quantile_na(static_cast<int>(x.size()), order.data(), x.data(), q, definition, nullptr, &nas);
}

void series_quantile_cuts(const series& s, DblVector& out, int n, int definition, const ObsIndexList& list,
                          int start, int count) {
  if (ErrorCode()) return;
  if (n <= 1) {
    SetErrorText(kErrIllegalSpecification, vstring(), vstring("(number of quantiles must be greater than 1)"));
    return;
  }
  if (out.count != n - 1) out.SetSize(n - 1);
  const DblVector values(const_cast<double*>(s.Values()), s.Length());
  // For n = 4 the cuts are at 0.25, 0.5 and 0.75 in out[0] to out[2]; the cast prevents integer
  // division from making every q zero.
  for (int k = 1; k < n; ++k) {
    // A break or an error in an earlier cut ends the loop and leaves the remaining entries of out
    // unassigned.
    if (CheckBreak() != 0 || ErrorCode()) return;
    out[k - 1] = group_quantile(values, static_cast<double>(k) / n, definition, list, start, count);
  }
}
