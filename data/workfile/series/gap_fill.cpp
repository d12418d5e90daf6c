/*
 * Fills gaps in a vector in place, working from the known values on either side of each gap.
 * fill_gaps collects the positions of the known values and turns them into knots, either all at
 * once or, in log form, one run of equal sign at a time. fill_between then prepares the slopes or
 * second derivatives for the whole knot set and evaluates the chosen curve at each position
 * between neighbouring knots. Nothing is kept between calls, and a known value is never
 * overwritten.
 */
#include "data/workfile/series/gap_fill.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/tabrixcommon/na.h"

namespace {

// A missing value whose low word is 999 marks an observation that must stay missing.
bool never_filled(double v) { return (std::bit_cast<uint64_t>(v) & 0xFFFFFFFFu) == 999u; }

// Positions (t, strictly increasing) and the values or logarithms at them (y); both vectors have
// the same length.
struct Knots {
  std::vector<double> t, y;
};

// Cubic Hermite segment: s runs from 0 at t0 to 1 at t1 and u is 1 - s. The slopes m0 and m1 are
// per observation, so they are multiplied by the segment length d.
double hermite(double t, double t0, double t1, double y0, double y1, double m0, double m1) {
  const double d = t1 - t0, s = (t - t0) / d, u = (t1 - t) / d;
  return (2 * s + 1) * u * u * y0 + u * u * s * d * m0 + s * s * (3 - 2 * s) * y1 - s * s * u * d * m1;
}

// Needs at least two knots, which fill_between ensures. With exactly two, both slopes equal the
// chord, so the curve is a straight line whatever the tension.
std::vector<double> cardinal_slopes(const Knots& k, double tension) {
  const size_t n = k.t.size();
  const double c = IsNA(tension) ? 0.0 : tension;
  std::vector<double> m(n, 0.0);
  if (n == 2) {
    m[0] = m[1] = (k.y[1] - k.y[0]) / (k.t[1] - k.t[0]);
    return m;
  }
  for (size_t i = 1; i + 1 < n; ++i) m[i] = (1 - c) * (k.y[i + 1] - k.y[i - 1]) / (k.t[i + 1] - k.t[i - 1]);
  const double g0 = (k.y[1] - k.y[0]) / (k.t[1] - k.t[0]);
  const double g1 = (k.y[n - 1] - k.y[n - 2]) / (k.t[n - 1] - k.t[n - 2]);
  // The end slopes make the second derivative zero at both ends. They read m[1] and m[n - 2], so
  // the interior slopes must be computed first. For knots (0,0), (1,2), (3,2) and tension 0, m[1]
  // is 2/3 and m[0] is 3 - 1/3.
  m[0] = 1.5 * g0 - 0.5 * m[1];
  m[n - 1] = 1.5 * g1 - 0.5 * m[n - 2];
  return m;
}

// Second derivatives of the natural cubic spline (zero at both ends), by the Thomas algorithm.
std::vector<double> natural_second_derivatives(const Knots& k) {
  const size_t n = k.t.size();
  std::vector<double> M(n, 0.0);
  // Without an interior knot the curve is a straight line; returning here also keeps n - 2 from
  // wrapping around.
  if (n < 3) return M;
  const size_t m = n - 2;
  std::vector<double> diag(m), upper(m), rhs(m);
  for (size_t i = 1; i + 1 < n; ++i) {
    const double h0 = k.t[i] - k.t[i - 1], h1 = k.t[i + 1] - k.t[i];
    diag[i - 1] = (h0 + h1) / 3;
    upper[i - 1] = h1 / 6;
    rhs[i - 1] = (k.y[i + 1] - k.y[i]) / h1 - (k.y[i] - k.y[i - 1]) / h0;
  }
  // Row i belongs to knot i + 1. The diagonal outweighs its neighbours because positions increase,
  // so no pivoting is needed.
  for (size_t i = 1; i < m; ++i) {
    const double lower = (k.t[i + 1] - k.t[i]) / 6;  // h of the row's left neighbour
    const double f = lower / diag[i - 1];
    diag[i] -= f * upper[i - 1];
    rhs[i] -= f * rhs[i - 1];
  }
  // Back substitution from the last row, which has no right neighbour; the two end entries stay
  // zero.
  for (size_t i = m; i-- > 0;) M[i + 1] = (rhs[i] - (i + 1 < m ? upper[i] * M[i + 2] : 0.0)) / diag[i];
  return M;
}

// Linear interpolation plus a curvature term that vanishes at both knots. With h = 2 and M0 = M1 =
// 1, the midpoint lies 0.5 below the chord.
double cubic_value(double t, double t0, double t1, double y0, double y1, double M0, double M1) {
  const double h = t1 - t0, a = (t1 - t) / h, b = (t - t0) / h;
  return a * y0 + b * y1 + ((a * a * a - a) * M0 + (b * b * b - b) * M1) * h * h / 6;
}

// Fills the positions between the knots; value maps a filled number back (identity or exp).
template <class Back>
void fill_between(double* y, const std::vector<size_t>& pos, const Knots& k, GapFillMethod method, double tension,
                  Back back) {
  if (k.t.size() < 2) return;
  std::vector<double> slopes, second;
  if (method == GapFillMethod::Cardinal) slopes = cardinal_slopes(k, tension);
  if (method == GapFillMethod::Cubic) second = natural_second_derivatives(k);
  for (size_t j = 0; j + 1 < k.t.size(); ++j) {
    for (size_t p = pos[j] + 1; p < pos[j + 1]; ++p) {
      if (never_filled(y[p])) continue;
      const double t = static_cast<double>(p);
      const double t0 = k.t[j], t1 = k.t[j + 1], y0 = k.y[j], y1 = k.y[j + 1];
      double v = 0;
      switch (method) {
        // Knots at 2 and 5 with values 10 and 16 give 16/3 + 20/3 = 12 at position 3.
        case GapFillMethod::Linear: v = (t - t0) / (t1 - t0) * y1 + (t1 - t) / (t1 - t0) * y0; break;
        case GapFillMethod::Cardinal: v = hermite(t, t0, t1, y0, y1, slopes[j], slopes[j + 1]); break;
        case GapFillMethod::Cubic: v = cubic_value(t, t0, t1, y0, y1, second[j], second[j + 1]); break;
      }
      y[p] = back(v);
    }
  }
}

}  // namespace

void fill_gaps(double* y, size_t n, GapFillMethod method, bool logForm, double tension) {
  std::vector<size_t> known;
  for (size_t i = 0; i < n; ++i)
    if (!IsNA(y[i])) known.push_back(i);
  if (!logForm) {
    Knots k;
    for (size_t p : known) {
      k.t.push_back(static_cast<double>(p));
      k.y.push_back(y[p]);
    }
    fill_between(y, known, k, method, tension, [](double v) { return v; });
    return;
  }
  // Runs of known values of one strict sign; a zero stands alone and fills nothing.
  size_t start = 0;
  while (start < known.size()) {
    const double first = y[known[start]];
    size_t end = start + 1;
    if (first != 0)
      while (end < known.size() && (y[known[end]] > 0) == (first > 0) && y[known[end]] != 0) ++end;
    // A run needs two knots to enclose a gap. The sign makes the logarithm's argument positive and
    // is put back after exp: -2 and -8 at positions 0 and 2 give -4 between them by the linear
    // method.
    if (first != 0 && end - start >= 2) {
      const double sign = first > 0 ? 1.0 : -1.0;
      std::vector<size_t> pos(known.begin() + static_cast<std::ptrdiff_t>(start),
                              known.begin() + static_cast<std::ptrdiff_t>(end));
      Knots k;
      for (size_t p : pos) {
        k.t.push_back(static_cast<double>(p));
        k.y.push_back(std::log(sign * y[p]));
      }
      fill_between(y, pos, k, method, tension, [sign](double v) { return sign * std::exp(v); });
    }
    // The next run begins at the value that ended this one, so the gap between two runs belongs to
    // neither and is left alone.
    start = end;
  }
}
