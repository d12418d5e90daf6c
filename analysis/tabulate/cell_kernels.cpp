/*
 * Reduces slots to weighted statistics per cell. One shared scan, for_each_slot, drops unusable
 * slots and applies the shift, and the mean and sum functions accumulate through it.
 * CellSumsOfSquares builds on both: it takes rough means, turns the values into deviations from
 * them, and uses the sums of those and of their squares to correct the mean and the sum of
 * squares. AbsDeviations stands apart and works on positions instead of cells.
 */
#include "analysis/tabulate/cell_kernels.h"

#include <cmath>

#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/na.h"

namespace {

void fill_na(DblVector& v, int n) {
  if (v.count != n) v.SetSize(n);
  for (int i = 0; i < n; ++i) v[i] = dNA;
}

// Calls f(cell, value, weight) for every usable slot.
template <class F>
void for_each_slot(const DblVector& x, const ObsMeshView& mesh, const DblVector* w, double s, F f) {
  const int n = x.count;
  for (int i = 0; i < n; ++i) {
    // Without a cell array all slots fall into cell 0.
    const int c = mesh.cells ? mesh.cells[i] : 0;
    if (c < 0 || c >= mesh.cellCount) continue;
    const double v = x[i];
    const double weight = w ? (*w)[i] : 1.0;
    if (IsNA(v) || IsNA(weight)) continue;
    f(c, s == 0 ? v : v - s, weight);
  }
}

void copy_into(DblVector* out, const DblVector& v) {
  if (!out) return;
  if (out->count != v.count) out->SetSize(v.count);
  for (int i = 0; i < v.count; ++i) (*out)[i] = v[i];
}

}  // namespace

// means must not be the same vector as x: it is overwritten before the refining scan reads x
// again.
void CellWeightedMeans(DblVector& means, const DblVector& x, const ObsMeshView& mesh, const DblVector* w,
                       DblVector* W, bool noRefine, double s) {
  const int k = mesh.cellCount;
  DblVector total(k), sum(k);
  for (int c = 0; c < k; ++c) total[c] = sum[c] = 0;
  for_each_slot(x, mesh, w, s, [&](int c, double v, double weight) {
    total[c] += weight;
    sum[c] += weight * v;
  });
  fill_na(means, k);
  for (int c = 0; c < k; ++c)
    if (total[c] > 0) means[c] = sum[c] / total[c];
  // In exact arithmetic these deviations sum to zero, so what the second scan adds back is the
  // rounding error of the first mean.
  if (!noRefine) {
    DblVector deviation(k);
    for (int c = 0; c < k; ++c) deviation[c] = 0;
    for_each_slot(x, mesh, w, s, [&](int c, double v, double weight) {
      if (!IsNA(means[c])) deviation[c] += weight * (v - means[c]);
    });
    for (int c = 0; c < k; ++c) {
      if (IsNA(means[c])) continue;
      means[c] = IsNA(deviation[c]) || !(total[c] > 0) ? dNA : means[c] + deviation[c] / total[c];
    }
  }
  // A cell without usable slots reports a weight of 0 here, while its mean is NA.
  copy_into(W, total);
}

void CellWeightedSums(DblVector& sums, const DblVector& x, const ObsMeshView& mesh, const DblVector* w,
                      DblVector* W, double s) {
  const int k = mesh.cellCount;
  DblVector total(k);
  for (int c = 0; c < k; ++c) total[c] = 0;
  fill_na(sums, k);
  for_each_slot(x, mesh, w, s, [&](int c, double v, double weight) {
    total[c] += weight;
    // The first usable slot turns NA into 0, which keeps an empty cell (NA) distinct from one
    // whose values sum to 0.
    sums[c] = (IsNA(sums[c]) ? 0.0 : sums[c]) + weight * v;
  });
  copy_into(W, total);
}

void CellSumsOfSquares(DblVector& ss, const DblVector& x, const ObsMeshView& mesh, const DblVector* w,
                       DblVector* W, DblVector* means, double s) {
  const int k = mesh.cellCount;
  DblVector m, total;
  CellWeightedMeans(m, x, mesh, w, &total, true, s);
  // Deviations from the first means, in the units of the shifted values.
  DblVector d(x.count), d2(x.count);
  for (int i = 0; i < x.count; ++i) {
    const int c = mesh.cells ? mesh.cells[i] : 0;
    // The range test on c must come first, since m[c] is read in the same expression.
    const bool usable = c >= 0 && c < k && !IsNA(x[i]) && !IsNA(m[c]);
    const double y = usable ? (s == 0 ? x[i] : x[i] - s) - m[c] : dNA;
    d[i] = y;
    d2[i] = usable ? y * y : dNA;
  }
  DblVector sumD, sumQ;
  // The shift is already inside the deviations, so 0 is passed here.
  CellWeightedSums(sumD, d, mesh, w, nullptr, 0);
  CellWeightedSums(sumQ, d2, mesh, w, nullptr, 0);
  fill_na(ss, k);
  for (int c = 0; c < k; ++c) {
    if (!(total[c] > 0) || IsNA(sumD[c])) continue;
    m[c] += sumD[c] / total[c];
    // Removes the error of a rough mean. For 1, 2, 3 with a rough mean of 1.5, sumD is 1.5 and
    // sumQ 2.75, giving 2.75 - 2.25 / 3 = 2, the exact value.
    ss[c] = sumQ[c] - sumD[c] * sumD[c] / total[c];
    if (!W) ss[c] = total[c] > 1 ? ss[c] / (total[c] - 1) : dNA;
  }
  copy_into(W, total);
  copy_into(means, m);
}

void AbsDeviations(DblVector& out, const DblVector& x, double centre, const IntVector* index, double s) {
  fill_na(out, x.count);
  const int n = index ? index->count : x.count;
  for (int i = 0; i < n; ++i) {
    // Results stay at the position they came from and are not packed in index order.
    const int at = index ? (*index)[i] : i;
    if (at < 0 || at >= x.count) continue;
    out[at] = std::fabs(x[at] - s - centre);
  }
}
