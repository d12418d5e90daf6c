/*
 * Fills destination runs from smooth curves instead of single steps: a natural cubic spline
 * through the source values, or parabolas whose sums or averages over three neighbouring intervals
 * equal them. Both first turn the match table into knots on the axis of destination positions,
 * then evaluate the curve between knots and pass each result to Writer, which maps positions to
 * rows and applies the write mode. The text variant converts its source into numbers by position
 * and then runs the numeric spline. An error code already set makes all three return before they
 * touch the destination.
 */
#include "data/workfile/match_merge/smooth_expansion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/match_merge/merge_walk.h"
#include "platform/tabrixcommon/na.h"

using merge_walk::Walk;

namespace {

constexpr int kUnset = std::numeric_limits<int>::min();

// The stretch of source position p runs from K[p] up to, but not including, K[p + 1], hence the
// extra knot. Both matched indexes stay -1 when no step pairs the two sides.
struct Knots {
  std::vector<int> K;  // one per source position plus one
  int firstMatched = -1;
  int lastMatched = -1;
};

// One knot per matched source group on the destination's position axis.
Knots place_knots(const Walk& walk, int method, bool spline) {
  const MergePlan& plan = walk.plan;
  const MergeSide& d = plan.destination;
  const MergeSide& s = plan.source;
  Knots k;
  k.K.assign(s.positions + 1, kUnset);
  int j = 0, g = 0, gap = 0;
  bool havePrevious = false;
  for (int step = 0; step < walk.steps; ++step) {
    const uint8_t code = walk.Code(step);
    const int kind = Walk::Kind(code);
    if (kind == 3) {
      if (j >= d.positions || g >= s.positions) break;
      const int jEnd = Walk::GroupEnd(d, j), p = Walk::GroupEnd(s, g);
      if (!walk.Excluded(code)) {
        // This must be read before AnchorRow, which sets havePrevious. Unmatched positions ahead
        // of the first knot therefore do not shift it.
        const int gapTerm = havePrevious ? gap : 0;
        // Knots are destination positions (the writer's axis), not rows: a sample or a part of
        // a plan starts its positions at 0 at any row.
        const int w = merge_walk::AnchorRow(method, j, jEnd, walk.H, &havePrevious);
        // Subtracting the gap starts this stretch right after the previous run, so it also covers
        // the unmatched positions between. For the spline with H = 3 and cubicf anchors at 0 and
        // 3, the knots are -2 and 1.
        k.K[p] = spline ? w - gapTerm - walk.H + 1 : w - gapTerm;
        gap = 0;
      }
      // An excluded pair also extends the matched stretch, although it places no knot of its own.
      if (k.firstMatched < 0) k.firstMatched = p;
      k.lastMatched = p;
      j = jEnd + 1;
      g = p + 1;
    } else if (kind == 1) {
      if (j >= d.positions) break;
      const int jEnd = Walk::GroupEnd(d, j);
      gap += jEnd - j + 1;
      j = jEnd + 1;
    } else if (kind == 2) {
      if (g >= s.positions) break;
      g = Walk::GroupEnd(s, g) + 1;
    }
  }
  if (k.firstMatched < 0) return k;
  for (int i = k.firstMatched - 1; i >= 0; --i) k.K[i] = k.K[i + 1] - walk.H;
  // Knots inside the matched stretch that no step placed (excluded steps, positions inside a
  // group) continue from their predecessor, so the curve never reads an unset knot.
  if (k.K[k.firstMatched] == kUnset) k.K[k.firstMatched] = 0;
  // Past the last match the knots go on at the regular spacing: with H = 3 and a last matched knot
  // at 6, the next ones are 9 and 12. Index s.positions closes the final stretch.
  for (int i = k.firstMatched + 1; i <= s.positions; ++i)
    if (i > k.lastMatched || k.K[i] == kUnset) k.K[i] = k.K[i - 1] + walk.H;
  return k;
}

enum class Rule { None, Overwrite, PreferSource, UseSource, PreferDestination };

// Prefer source is tried before use source here, the reverse of StepBranch, which matters when a
// mode has both bits.
Rule smooth_rule(int mode) {
  if (mode & kMergeOverwriteClass) return Rule::Overwrite;
  if (mode & kMergePreferSource) return Rule::PreferSource;
  if (mode & kMergeUseSource) return Rule::UseSource;
  if (mode & kMergePreferDestination) return Rule::PreferDestination;
  return Rule::None;
}

struct Writer {
  double* destination;
  int destRows;
  const MergeSide& d;
  Rule rule;

  // r is a destination position.
  void Put(int r, double v) const {
    // Curves may run past either end of the destination, so positions outside it are dropped here
    // and callers need not clip.
    if (r < 0 || r >= d.positions) return;
    const int row = Walk::Row(d, r);
    if (row < 0 || row >= destRows) return;
    const bool unusable = !std::isfinite(v);
    switch (rule) {
      case Rule::PreferSource:
        if (!unusable) destination[row] = v;
        break;
      case Rule::PreferDestination:
        if (!std::isfinite(destination[row])) destination[row] = unusable ? dNA : v;
        break;
      case Rule::None: break;
      default: destination[row] = unusable ? dNA : v; break;
    }
  }
  void ClearReachable() const {
    if (rule != Rule::Overwrite) return;
    for (int p = 0; p < d.positions; ++p) {
      const int row = Walk::Row(d, p);
      if (row >= 0 && row < destRows) destination[row] = dNA;
    }
  }
};

double source_value(const double* source, const MergeSide& s, int p) { return source[Walk::Row(s, p)]; }

// Natural cubic spline through (x[w], y[w]), w = 0..n; second derivatives into y2.
void natural_spline(int n, const double* x, const double* y, double* y2, double* u) {
  y2[0] = u[0] = 0.0;
  // The forward sweep eliminates the tridiagonal system, keeping its factors in y2 and right-hand
  // sides in u; the backward loop turns y2 into the second derivatives. The x values must rise
  // strictly, since their differences are divisors. With n = 1 both derivatives are zero and the
  // curve is a straight line.
  for (int w = 1; w < n; ++w) {
    const double sig = (x[w] - x[w - 1]) / (x[w + 1] - x[w - 1]);
    const double p = sig * y2[w - 1] + 2.0;
    y2[w] = (sig - 1.0) / p;
    u[w] = (y[w + 1] - y[w]) / (x[w + 1] - x[w]) - (y[w] - y[w - 1]) / (x[w] - x[w - 1]);
    u[w] = (6.0 * u[w] / (x[w + 1] - x[w - 1]) - sig * u[w - 1]) / p;
  }
  y2[n] = 0.0;
  for (int w = n - 1; w >= 0; --w) y2[w] = y2[w] * y2[w + 1] + u[w];
}

// Solves M c = y for a 3 x 3 system by elimination with partial pivoting; false when singular.
bool solve3(double M[3][3], double y[3], double c[3]) {
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(M[r][col]) > std::fabs(M[pivot][col])) pivot = r;
    // Written as a negated comparison so that a NaN pivot is refused along with a zero one. Only
    // the matrix is tested: a NaN in y passes through into c.
    if (!(std::fabs(M[pivot][col]) > 0.0) || !std::isfinite(M[pivot][col])) return false;
    std::swap(M[pivot], M[col]);
    std::swap(y[pivot], y[col]);
    for (int r = col + 1; r < 3; ++r) {
      const double f = M[r][col] / M[col][col];
      for (int k = col; k < 3; ++k) M[r][k] -= f * M[col][k];
      y[r] -= f * y[col];
    }
  }
  for (int r = 2; r >= 0; --r) {
    double acc = y[r];
    for (int k = r + 1; k < 3; ++k) acc -= M[r][k] * c[k];
    c[r] = acc / M[r][r];
  }
  return true;
}

}  // namespace

void SplineExpandNumeric(double* destination, int destRows, const double* source, const MergePlan& plan,
                         int method) {
  if (ErrorCode() != 0) return;
  const Walk walk(plan);
  const Writer out{destination, destRows, plan.destination, smooth_rule(walk.mode)};
  if (out.rule == Rule::None) return;
  const Knots k = place_knots(walk, method, true);
  // Clearing comes before the test for matches, so overwriting leaves NA even where no curve is
  // drawn.
  out.ClearReachable();
  if (k.firstMatched < 0) return;
  const MergeSide& s = plan.source;
  const int N = s.positions;
  std::vector<double> x(N + 1), y(N + 1), y2(N + 1), u(N + 1);
  int j = 0;
  while (j < N) {
    if (!std::isfinite(source_value(source, s, j))) {
      ++j;
      continue;
    }
    int e = j;
    while (e + 1 < N && std::isfinite(source_value(source, s, e + 1))) ++e;
    const int n = e - j;
    // Each unbroken run of finite values gets its own spline, and missing values are not bridged.
    // A run needs two values and must touch the matched stretch; a lone value between two NAs is
    // not written at all.
    if (n >= 1 && e >= k.firstMatched && j <= k.lastMatched) {
      for (int w = 0; w <= n; ++w) {
        // The value of source position p sits at the knot that ends its stretch, and position r is
        // read at x = r + 1. With the knots -2 and 1, the first value has x = 1 and lands on
        // position 0.
        x[w] = k.K[j + 1 + w];
        y[w] = source_value(source, s, j + w);
      }
      natural_spline(n, x.data(), y.data(), y2.data(), u.data());
      out.Put(static_cast<int>(x[0]) - 1, y[0]);
      for (int w = 1; w <= n; ++w) {
        const double h = x[w] - x[w - 1];
        // Between x = 1 and x = 4 this visits positions 1, 2 and 3 with B = 1/3, 2/3 and 1, so the
        // last one takes y[w] itself. The first value of a run has no interval before it and is
        // put separately above.
        for (int r = static_cast<int>(x[w - 1]); r < static_cast<int>(x[w]); ++r) {
          const double A = (x[w] - (r + 1)) / h, B = (r + 1 - x[w - 1]) / h;
          out.Put(r, A * y[w - 1] + B * y[w] + ((A * A * A - A) * y2[w - 1] + (B * B * B - B) * y2[w]) * h * h / 6.0);
        }
      }
    }
    j = e + 1;
  }
}

void QuadraticExpandNumeric(double* destination, int destRows, const double* source, const MergePlan& plan,
                            int method) {
  if (ErrorCode() != 0) return;
  const MergeSide& s = plan.source;
  const int N = s.positions;
  // A parabola needs three source values; with fewer this returns before any clearing.
  if (N < 3) return;
  const Walk walk(plan);
  const Writer out{destination, destRows, plan.destination, smooth_rule(walk.mode)};
  if (out.rule == Rule::None) return;
  const Knots k = place_knots(walk, method, false);
  out.ClearReachable();
  if (k.firstMatched < 0) return;
  const bool sums = method == kExpandQuadraticSum;
  const auto unusable = [&](int p) { return !std::isfinite(source_value(source, s, p)); };
  // Closed forms of the sums of x and x squared over x = 0 .. n - 1.
  const auto T1 = [](double n) { return (n - 1.0) * n / 2.0; };
  const auto T2 = [](double n) { return (n - 1.0) * n * (2.0 * n - 1.0) / 6.0; };
  // The three values used are those at q - 1, q and q + 1, normally centred on j. The window
  // shifts at the ends, and away from a missing neighbour when two positions remain on the other
  // side: with N = 6, j = 3 and position 2 missing, it covers 3, 4 and 5.
  for (int j = k.firstMatched; j <= k.lastMatched; ++j) {
    int f = 0;
    if (j == 0)
      f = 1;
    else if (j == N - 1)
      f = -1;
    else if (j < N - 2 && unusable(j - 1))
      f = 1;
    else if (j >= 2 && unusable(j + 1))
      f = -1;
    const int q = j + f;
    const int origin = k.K[q - 1];
    double M[3][3], y[3], c[3];
    for (int i = 0; i < 3; ++i) {
      const double lo = k.K[q - 1 + i] - origin, hi = k.K[q + i] - origin;
      const double m = hi - lo;
      // Sums over the positions lo to hi - 1. For lo = 3 and hi = 6, S1 is 15 - 3 = 12, that is 3
      // + 4 + 5, and S2 is 55 - 5 = 50.
      const double S1 = T1(hi) - T1(lo), S2 = T2(hi) - T2(lo);
      if (sums) {
        M[i][0] = m, M[i][1] = S1, M[i][2] = S2;
      } else {
        M[i][0] = 1.0, M[i][1] = S1 / m, M[i][2] = S2 / m;
      }
      y[i] = source_value(source, s, q - 1 + i);
    }
    const bool solved = solve3(M, y, c);
    // Only the stretch of j is written from this fit; the next j solves its own system. If a value
    // in the window is missing, the coefficients are NaN and Put handles the results as unusable.
    for (int r = k.K[j]; r < k.K[j + 1]; ++r) {
      const double x = r - origin;
      out.Put(r, solved ? c[0] + c[1] * x + c[2] * x * x : dNA);
    }
  }
}

void SplineExpandAlphaToNumeric(double* destination, int destRows, const StrnVector& source, const MergePlan& plan,
                                int method, const IAlphaToNumericConverter& converter) {
  if (ErrorCode() != 0) return;
  const MergeSide& s = plan.source;
  std::vector<double> converted(std::max(s.positions, 1), dNA);
  for (int g = 0; g < s.positions;) {
    const int end = Walk::GroupEnd(s, g);
    // The text of the group's first row supplies the number, stored at the group's last position
    // because place_knots indexes its knots by group end.
    converter.Convert(converted.data(), end, source, Walk::Row(s, g));
    g = end + 1;
  }
  // The converted values are indexed by position, so the spline reads them without a row index.
  MergePlan byPosition = plan;
  // Only the row index is dropped. The group flags stay, so the knots fall on the same group ends
  // as in the loop above.
  byPosition.source.rowIndex = nullptr;
  SplineExpandNumeric(destination, destRows, converted.data(), byPosition, method);
}
