/*
 * Extracts the cyclical part of a series between two periods of oscillation with moving-average
 * filters, and computes how such a filter responds at each frequency. bandpass_filter detrends a
 * copy of the data, prepares the ideal weights and the autocovariances of the assumed
 * moving-average process, and hands over to one of four methods. With a single autocovariance the
 * weights come in closed form; otherwise a linear system is solved for them. Observations a method
 * cannot reach keep the missing value set at the start. bandpass_frequency_response reads the
 * fixed or window weights that an earlier filter run left in the result.
 */
#include "analysis/series_procs/bandpass_filter.h"

#include <lapacke.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kResponsePoints = 128;
const char* const kBoundsText = "Frequency bounds not correctly specified.";

void bounds_error() { SetErrorText(kErrInternal, vstring(), vstring(kBoundsText)); }

// The ideal band-pass weights and their convolution with the MA autocovariances.
struct IdealWeights {
  double a, b;
  std::vector<double> gamma;  // gamma_0..gamma_q
  std::vector<double> table;  // B_0.. once computed: the full-sample filters reuse each n times

  // Computing the sines once matters for the full-sample methods, which ask for the same lags at
  // every observation.
  void Tabulate(int count) {
    table.resize(count);
    for (int j = 0; j < count; ++j) table[j] = ideal_bp_weight(j, a, b);
  }
  // Lags beyond the table are computed on the spot, so the table affects speed and not results.
  // The absolute value is taken first because j also serves as the index.
  double B(int j) const {
    j = std::abs(j);
    return j < static_cast<int>(table.size()) ? table[j] : ideal_bp_weight(j, a, b);
  }
  // This is the sum of gamma_|i| * B(j - i) over i from -q to q, with the terms for i and -i
  // paired. With q = 0 it reduces to gamma_0 * B(j).
  double W(int j) const {
    double w = gamma[0] * B(std::abs(j));
    for (size_t i = 1; i < gamma.size(); ++i) w += gamma[i] * (B(std::abs(j - static_cast<int>(i))) + B(std::abs(j + static_cast<int>(i))));
    return w;
  }
  int q() const { return static_cast<int>(gamma.size()) - 1; }
  double G(int i) const { return std::abs(i) <= q() ? gamma[std::abs(i)] : 0.0; }
};

// gamma_i is the sum of theta_(i+j) * theta_j, for unit innovation variance. For theta {1, 0.5} it
// gives gamma_0 = 1.25 and gamma_1 = 0.5. theta needs at least one element, since gamma[0] is read
// later.
std::vector<double> ma_autocovariances(const std::vector<double>& theta) {
  const int q = static_cast<int>(theta.size()) - 1;
  std::vector<double> gamma(q + 1, 0.0);
  for (int i = 0; i <= q; ++i)
    for (int j = 0; j <= q - i; ++j) gamma[i] += theta[i + j] * theta[j];
  return gamma;
}

// The system matrix of order N of the MA case (row-major): the autocovariance band for I(0);
// for I(1) the band shifted right, a row of partial sums and a row of ones.
std::vector<double> band_system_matrix(int N, const IdealWeights& w, bool integrated) {
  std::vector<double> m(static_cast<size_t>(N) * N, 0.0);
  auto at = [&](int i, int k) -> double& { return m[static_cast<size_t>(i) * N + k]; };
  const int q = w.q();
  if (!integrated) {
    for (int i = 0; i < N; ++i)
      for (int k = 0; k < N; ++k)
        if (std::abs(i - k) <= q) at(i, k) = w.G(i - k);
    return m;
  }
  // Row i has its band centred on column i + 1, so N - 2 rows of this form fit and two rows are
  // left for the end conditions.
  for (int i = 0; i + 2 < N; ++i)
    for (int k = 0; k < N; ++k)
      if (std::abs(k - i - 1) <= q) at(i, k) = w.G(k - i - 1);
  double partial = 0.0;
  // Filled from column N - 2 back to column 0, with the last column left at zero. For gamma {1.25,
  // 0.5} and N = 5 the row is -1.75, -1.75, -1.75, -1.25, 0. Beyond lag q the partial sum stops
  // growing.
  for (int s = 0; s <= N - 2; ++s) {
    if (s <= q) partial += w.G(s);
    at(N - 2, N - 2 - s) = -partial;
  }
  // Paired with a right-hand side of 0, the row of ones forces the weights to sum to zero, so a
  // constant level is filtered out.
  for (int k = 0; k < N; ++k) at(N - 1, k) = 1.0;
  return m;
}

// LU factor of a square row-major matrix with a reciprocal condition check (error 15 below
// machine epsilon), solving any number of right-hand sides.
class DenseSolver {
public:
  // The 1-norm, the largest absolute column sum, has to be taken before dgetrf because the
  // factorisation overwrites the matrix and dgecon needs the norm of the original.
  explicit DenseSolver(std::vector<double> matrix, int n) : lu_(std::move(matrix)), pivots_(n), n_(n) {
    double norm = 0.0;
    for (int c = 0; c < n; ++c) {
      double col = 0.0;
      for (int r = 0; r < n; ++r) col += std::fabs(lu_[static_cast<size_t>(r) * n + c]);
      norm = std::max(norm, col);
    }
    // A positive return reports an exactly zero pivot, so a singular matrix is rejected here and
    // the condition estimate is skipped.
    ok_ = LAPACKE_dgetrf_work(LAPACK_ROW_MAJOR, n, n, lu_.data(), n, pivots_.data()) == 0;
    if (ok_) {
      double rcond = 0.0;
      std::vector<double> work(4 * static_cast<size_t>(n));
      std::vector<lapack_int> iwork(n);
      ok_ = LAPACKE_dgecon_work(LAPACK_ROW_MAJOR, '1', n, lu_.data(), n, norm, &rcond, work.data(), iwork.data()) == 0 &&
            rcond >= 2.220446049250313e-16;
    }
    if (!ok_) SetError(kErrNearSingular);
  }
  bool ok() const { return ok_; }
  // The solution replaces the right-hand side in place. The factor is left unchanged, so one
  // solver can serve many calls.
  bool Solve(std::vector<double>& rhs) const {
    return ok_ && LAPACKE_dgetrs_work(LAPACK_ROW_MAJOR, 'N', n_, 1, lu_.data(), n_, pivots_.data(), rhs.data(), 1) == 0;
  }

private:
  std::vector<double> lu_;
  std::vector<lapack_int> pivots_;
  int n_;
  bool ok_ = false;
};

// w_0 x_t + sum_{j=1..m-1} w_j (x_(t+j) + x_(t-j)).
double symmetric_filter_at(int m, const std::vector<double>& w, int t, const std::vector<double>& x) {
  // The caller must keep t at least m - 1 away from both ends, as no bounds are checked here.
  double c = w[0] * x[t];
  for (int j = 1; j < m; ++j) c += w[j] * (x[t + j] + x[t - j]);
  return c;
}

// w stores the centre and one side, so the lags from 1 upwards count twice.
double symmetric_weight_sum(const std::vector<double>& w) {
  double s = w[0];
  for (size_t j = 1; j < w.size(); ++j) s += 2.0 * w[j];
  return s;
}

// Fills row t of the weights (when kept) with the symmetric weights w centred at t.
void put_symmetric_row(std::vector<double>& rows, int n, int t, const std::vector<double>& w, int m) {
  // An empty matrix means the caller did not ask for the weights.
  if (rows.empty()) return;
  double* row = &rows[static_cast<size_t>(t) * n];
  row[t] = w[0];
  for (int j = 1; j < m; ++j) row[t + j] = row[t - j] = w[j];
}

// The ideal weights are cut off at lag K and then shifted by an equal amount, so that the whole
// window of 2K + 1 weights has the exact sum the filter needs at frequency zero. That sum is 0 for
// the band and high-pass filters and 1 for the low-pass filter.
bool baxter_king_weights(const BandPassSpec& spec, double a, double b, std::vector<double>& w) {
  const int K = spec.lag;
  w.assign(K + 1, 0.0);
  switch (spec.kind) {
    case BandPassKind::kBand: {
      for (int j = 0; j <= K; ++j) w[j] = ideal_bp_weight(j, a, b);
      const double shift = symmetric_weight_sum(w) / (2 * K + 1);
      for (double& v : w) v -= shift;
      return true;
    }
    case BandPassKind::kLowPass: {
      for (int j = 0; j <= K; ++j) w[j] = ideal_lp_weight(j, kTwoPi / spec.lowPeriod);
      // Spreading the shortfall over 2K + 1 weights brings the sum to 1: with K = 12, a raw sum of
      // 0.95 adds 0.05 / 25 = 0.002 to each.
      const double shift = (1.0 - symmetric_weight_sum(w)) / (2 * K + 1);
      for (double& v : w) v += shift;
      return true;
    }
    case BandPassKind::kHighPass: {
      // The high-pass filter is the identity minus a low-pass filter at the other cutoff, hence
      // the negated weights and the 1 added at the centre.
      for (int j = 0; j <= K; ++j) w[j] = -ideal_lp_weight(j, kTwoPi / spec.highPeriod);
      w[0] += 1.0;
      const double shift = symmetric_weight_sum(w) / (2 * K + 1);
      for (double& v : w) v -= shift;
      return true;
    }
  }
  bounds_error();
  return false;
}

// The window of half-width h of the MA case: 2h + 1 weights solving the system of order 2h + 1.
// endTerm is the I(1) right-hand side at 2h - 1.
bool ma_window_weights(const IdealWeights& iw, bool integrated, int h, double endTerm, std::vector<double>& v) {
  // v goes into the solver as the right-hand side and comes out as the weights, with index h at
  // the centre of the window.
  const int N = 2 * h + 1;
  v.assign(N, 0.0);
  if (!integrated) {
    for (int l = 0; l < N; ++l) v[l] = iw.W(h - l);
  } else {
    // The lag is shifted by one to match the shifted band in the system matrix.
    for (int l = 0; l + 2 < N; ++l) v[l] = iw.W(h - l - 1);
    v[N - 2] = endTerm;
    v[N - 1] = 0.0;
  }
  // The order of the system grows with h, so the factor cannot be shared between windows of
  // different widths.
  DenseSolver solver(band_system_matrix(N, iw, integrated), N);
  return solver.Solve(v);
}

double window_filter_at(const std::vector<double>& v, int h, int t, const std::vector<double>& x) {
  double c = 0.0;
  for (int l = 0; l <= 2 * h; ++l) c += v[l] * x[t + l - h];
  return c;
}

void put_window_row(std::vector<double>& rows, int n, int t, const std::vector<double>& v, int h, bool mirrored) {
  if (rows.empty()) return;
  double* row = &rows[static_cast<size_t>(t) * n];
  for (int l = 0; l <= 2 * h; ++l) row[t + l - h] = mirrored ? v[2 * h - l] : v[l];
}

bool fixed_length_cf(const BandPassSpec& spec, const IdealWeights& iw, const std::vector<double>& x,
                     BandPassResult& out) {
  const int K = spec.lag, n = static_cast<int>(x.size());
  if (iw.q() == 0) {
    std::vector<double>& w = out.fixedWeights;
    w.assign(K + 1, 0.0);
    for (int j = 0; j <= K; ++j) w[j] = iw.B(j);
    if (spec.integrated) {
      double partial = 0.0;
      for (int j = 0; j < K; ++j) partial += iw.B(j);
      // The last weight replaces B(K) so that the whole window sums to zero. Counted twice, it
      // contributes B(0) - 2 * (B(0) + ... + B(K-1)), which cancels the centre and the other lags.
      w[K] = iw.B(0) / 2 - partial;
    }
    // The first and last K observations lack a full window and stay missing; with n <= 2K the loop
    // does not run at all.
    for (int t = K; t < n - K; ++t) out.cycle[t] = symmetric_filter_at(K + 1, w, t, x);
    return true;
  }
  double endTerm = iw.W(0) / 2;
  for (int j = 0; j < K; ++j) endTerm -= iw.W(j);
  std::vector<double>& v = out.windowWeights;
  if (!ma_window_weights(iw, spec.integrated, K, endTerm, v)) return false;
  // The centre and the right half are copied, so fixedWeights has the same layout as in the
  // closed-form case, with lag 0 first.
  out.fixedWeights.assign(v.begin() + K, v.end());
  for (int t = K; t < n - K; ++t) out.cycle[t] = window_filter_at(v, K, t, x);
  return true;
}

bool full_sample_asymmetric(const BandPassSpec& spec, const IdealWeights& iw, const std::vector<double>& x,
                            BandPassResult& out) {
  const int n = static_cast<int>(x.size());
  std::unique_ptr<DenseSolver> solver;
  if (iw.q() > 0) {
    // The matrix depends on n but not on t, so it is factored once and each observation needs just
    // a solve.
    solver = std::make_unique<DenseSolver>(band_system_matrix(n, iw, spec.integrated), n);
    if (!solver->ok()) return false;
  }
  std::vector<double> r(n);
  double endTerm = iw.q() > 0 ? iw.W(0) / 2 : iw.B(0) / 2;
  // Only the upper half is computed, because observation n - 1 - t uses the same weights in
  // reverse. For n = 5 the loop visits 4, 3, 2 and also fills 0, 1, 2. It must run downwards,
  // since endTerm loses one more lag at each step.
  for (int t = n - 1; t >= n / 2; --t) {
    if (ErrorCode()) return false;
    if (iw.q() == 0) {
      for (int i = 0; i < n; ++i) r[i] = iw.B(std::abs(t - i));
      if (spec.integrated) {
        // The last weight stands in for all the ideal weights beyond the end of the sample, and
        // the first is then set to make the sum zero. At t = n - 1 the last weight is B(0) / 2.
        r[n - 1] = endTerm;
        double sum = 0.0;
        for (int i = 1; i < n; ++i) sum += r[i];
        r[0] = -sum;
        endTerm -= iw.B(n - 1 - t);
      }
    } else {
      if (!spec.integrated) {
        for (int i = 0; i < n; ++i) r[i] = iw.W(t - i);
      } else {
        for (int i = 0; i + 2 < n; ++i) r[i] = iw.W(t - i - 1);
        // The end condition belongs to row n - 2 and the zero sum to row n - 1, in the order
        // band_system_matrix lays them out.
        r[n - 2] = endTerm;
        r[n - 1] = 0.0;
        endTerm -= iw.W(n - 1 - t);
      }
      // Solve reports failure without setting an error, so it is set here.
      if (!solver->Solve(r)) {
        SetError(kErrNearSingular);
        return false;
      }
    }
    double c = 0.0, mirrored = 0.0;
    for (int i = 0; i < n; ++i) {
      c += r[i] * x[i];
      mirrored += r[n - 1 - i] * x[i];
    }
    out.cycle[t] = c;
    out.cycle[n - 1 - t] = mirrored;
    if (!out.weightRows.empty())
      for (int i = 0; i < n; ++i) {
        out.weightRows[static_cast<size_t>(t) * n + i] = r[i];
        out.weightRows[static_cast<size_t>(n - 1 - t) * n + i] = r[n - 1 - i];
      }
  }
  return true;
}

bool full_sample_symmetric(const BandPassSpec& spec, const IdealWeights& iw, const std::vector<double>& x,
                           BandPassResult& out) {
  const int n = static_cast<int>(x.size()), q = iw.q();
  // The widest half-width that still fits around a centre: 2 for both n = 5 and n = 6.
  const int last = (n + 1) / 2 - 1;
  if (q == 0) {
    std::vector<double> w;
    double endTerm = iw.B(0) / 2;
    // Observation t has t neighbours before it, so its half-width is t and the window covers 0 to
    // 2t. The two end observations have no neighbours on one side and stay missing.
    for (int t = 1; t <= last; ++t) {
      w.assign(t + 1, 0.0);
      for (int j = 0; j <= t; ++j) w[j] = iw.B(j);
      if (spec.integrated) {
        // By step t this has become B(0) / 2 - (B(0) + ... + B(t-1)), the end weight of the
        // fixed-length filter with K = t. The loop therefore has to start at 1 and go up one at a
        // time.
        endTerm -= iw.B(t - 1);
        w[t] = endTerm;
      }
      out.cycle[t] = symmetric_filter_at(t + 1, w, t, x);
      out.cycle[n - 1 - t] = symmetric_filter_at(t + 1, w, n - 1 - t, x);
      put_symmetric_row(out.weightRows, n, t, w, t + 1);
      put_symmetric_row(out.weightRows, n, n - 1 - t, w, t + 1);
    }
    return true;
  }
  double endTerm = iw.W(0) / 2;
  // The windows start at half-width q, so the lags below q are taken off beforehand; the loop then
  // subtracts W(h) after each solve, ready for h + 1. The first and last q observations stay
  // missing.
  for (int j = 0; j < q; ++j) endTerm -= iw.W(j);
  std::vector<double> v;
  for (int h = q; h <= last; ++h) {
    if (ErrorCode()) return false;
    if (!ma_window_weights(iw, spec.integrated, h, endTerm, v)) return false;
    endTerm -= iw.W(h);
    out.cycle[h] = window_filter_at(v, h, h, x);
    put_window_row(out.weightRows, n, h, v, h, false);
    // The mirrored observation takes the window reversed.
    std::vector<double> reversed(v.rbegin(), v.rend());
    out.cycle[n - 1 - h] = window_filter_at(reversed, h, n - 1 - h, x);
    // put_window_row does its own reversal, so it takes v and not the reversed copy.
    put_window_row(out.weightRows, n, n - 1 - h, v, h, true);
  }
  return true;
}

}  // namespace

// These are the Fourier coefficients of a response equal to 1 between frequencies a and b, in
// radians, and 0 elsewhere. Lag 0 is handled apart because the general formula would divide by
// zero.
double ideal_bp_weight(int j, double a, double b) {
  if (j == 0) return (b - a) / kPi;
  return (std::sin(j * b) - std::sin(j * a)) / (kPi * std::abs(j));
}

double ideal_lp_weight(int j, double c) {
  if (j == 0) return c / kPi;
  return std::sin(std::abs(j) * c) / (kPi * std::abs(j));
}

// Works in place: 0 leaves the data alone, 1 removes the mean, 2 the mean and a linear trend, 3
// the drift between the end points. Other codes are an internal error.
bool bandpass_detrend(std::vector<double>& x, int detrend) {
  if (ErrorCode()) return false;
  const int n = static_cast<int>(x.size());
  switch (detrend) {
    case 0:
      return true;
    case 1:
    case 2: {
      double mean = 0.0;
      for (double v : x) mean += v;
      mean /= n;
      for (double& v : x) v -= mean;
      if (detrend == 1) return true;
      // Time is measured from its midpoint, so it sums to zero and the slope can be fitted on its
      // own after the mean. With one observation sxx is 0 and the slope is taken as 0.
      const double c = (n - 1) / 2.0;
      double sxy = 0.0, sxx = 0.0;
      for (int t = 0; t < n; ++t) {
        sxy += (t - c) * x[t];
        sxx += (t - c) * (t - c);
      }
      const double slope = sxx > 0 ? sxy / sxx : 0.0;
      for (int t = 0; t < n; ++t) x[t] -= slope * (t - c);
      return true;
    }
    case 3: {
      // The drift is the average step from first to last value, and removing it makes the two ends
      // equal. The values 2, 4, 8 have drift 3 and become 2, 1, 2.
      const double drift = n > 1 ? (x[n - 1] - x[0]) / (n - 1) : 0.0;
      for (int t = 0; t < n; ++t) x[t] -= t * drift;
      return true;
    }
    default:
      SetError(kErrInternal);
      return false;
  }
}

bool bandpass_filter(const BandPassSpec& spec, const std::vector<double>& values, bool wantRows, BandPassResult& out) {
  if (ErrorCode()) return false;
  if (spec.type == 4) {
    SetError(kErrNotImplemented);
    return false;
  }
  if (spec.type < 0 || spec.type > 3) {
    SetError(kErrInternal);
    return false;
  }
  std::vector<double> x = values;
  if (!bandpass_detrend(x, spec.detrend)) return false;
  const int n = static_cast<int>(x.size());
  // Starting from missing values lets the methods write just the observations they can compute.
  out.cycle.assign(n, dNA);
  out.fixedWeights.clear();
  out.windowWeights.clear();
  out.weightRows.clear();
  const bool fullSample = spec.type >= 2;
  // The n by n matrix is allocated for the full-sample methods, where the weights change with the
  // observation; the fixed-length methods have one set for all.
  if (wantRows && fullSample) out.weightRows.assign(static_cast<size_t>(n) * n, 0.0);
  // Long periods are low frequencies, so highPeriod gives the lower bound. Periods 6 to 32 give a
  // = 0.196 and b = 1.047 radians.
  IdealWeights iw{kTwoPi / spec.highPeriod, kTwoPi / spec.lowPeriod, ma_autocovariances(spec.theta), {}};
  // W reaches up to q lags past its argument, so the extra q + 1 entries keep the full-sample
  // loops inside the table.
  iw.Tabulate(n + iw.q() + 1);
  bool ok = false;
  switch (static_cast<BandPassType>(spec.type)) {
    case BandPassType::kBaxterKing:
      ok = baxter_king_weights(spec, iw.a, iw.b, out.fixedWeights);
      if (ok)
        for (int t = spec.lag; t < n - spec.lag; ++t) out.cycle[t] = symmetric_filter_at(spec.lag + 1, out.fixedWeights, t, x);
      break;
    case BandPassType::kFixedLength:
      ok = fixed_length_cf(spec, iw, x, out);
      break;
    case BandPassType::kAsymmetric:
      ok = full_sample_asymmetric(spec, iw, x, out);
      break;
    case BandPassType::kSymmetric:
      ok = full_sample_symmetric(spec, iw, x, out);
      break;
  }
  // Observations without a symmetric window would otherwise show a row of zeros, which reads as
  // real weights.
  if (ok && spec.type == 3 && !out.weightRows.empty())
    for (int t = 0; t < n; ++t)
      if (IsNA(out.cycle[t]))
        for (int i = 0; i < n; ++i) out.weightRows[static_cast<size_t>(t) * n + i] = dNA;
  return ok && !ErrorCode();
}

// The result has four columns for each of the 128 points: the response, its frequency, the ideal
// level and the ideal frequency. The ideal outline has at most six corners, so the rest of the
// last two columns stays missing.
bool bandpass_frequency_response(const BandPassSpec& spec, const BandPassResult& weights, bool radians,
                                 std::vector<double>& out) {
  if (ErrorCode()) return false;
  out.assign(kResponsePoints * 4, dNA);
  const double step = radians ? kPi / (kResponsePoints - 1) : 0.5 / (kResponsePoints - 1);
  const int K = spec.lag;
  for (int j = 0; j < kResponsePoints; ++j) {
    // The cosines need radians whatever unit is reported; step is the same grid in the unit the
    // caller chose, ending at pi or at 0.5 cycles.
    const double omega = j * kPi / (kResponsePoints - 1);
    double r = 0.0;
    // windowWeights is filled by the fixed-length method when a system was solved. Lags k and -k
    // are read separately there, and the sum is the real part of the response.
    if (!weights.windowWeights.empty()) {
      const std::vector<double>& v = weights.windowWeights;
      r = v[K];
      for (int k = 1; k <= K; ++k) r += (v[K - k] + v[K + k]) * std::cos(k * omega);
    } else {
      const std::vector<double>& w = weights.fixedWeights;
      r = w.empty() ? 0.0 : w[0];
      for (size_t l = 1; l < w.size(); ++l) r += 2.0 * w[l] * std::cos(l * omega);
    }
    out[j * 4 + 0] = r;
    out[j * 4 + 1] = j * step;
  }
  const double f = radians ? kTwoPi : 1.0, end = radians ? kPi : 0.5;
  const double lo = f / spec.highPeriod, hi = f / spec.lowPeriod;
  std::vector<std::pair<double, double>> corners;
  switch (spec.kind) {
    case BandPassKind::kBand:
      // A cutoff appears twice, with levels 0 and 1, so that the line joining the corners rises or
      // falls vertically there.
      corners = {{0, 0}, {lo, 0}, {lo, 1}, {hi, 1}, {hi, 0}, {end, 0}};
      break;
    case BandPassKind::kLowPass:
      corners = {{0, 1}, {hi, 1}, {hi, 0}, {end, 0}};
      break;
    case BandPassKind::kHighPass:
      corners = {{0, 0}, {lo, 0}, {lo, 1}, {end, 1}};
      break;
    default:
      bounds_error();
      return false;
  }
  for (size_t i = 0; i < corners.size(); ++i) {
    out[i * 4 + 3] = corners[i].first;
    out[i * 4 + 2] = corners[i].second;
  }
  return true;
}
