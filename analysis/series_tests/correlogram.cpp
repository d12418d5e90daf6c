/*
 * Computes the autocorrelations, partial autocorrelations and Q-statistics of one series and lays
 * them out as a table with text bars. make_correlogram_table removes missing observations from a
 * copy of the sample, settles the lag count on what is left, runs compute_correlogram and writes
 * one row per lag. compute_correlogram sums the lagged products once, and the partial
 * autocorrelations are solved from those same sums. Failures travel through the shared error
 * state: both functions stop at once when an error is already pending.
 */
#include "analysis/series_tests/correlogram.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kMaxDefaultLags = 36;
// Odd, so that the zero line sits in the middle character.
constexpr int kBarChars = 15;
constexpr int kBarScale = 253;
// The scale position of a zero correlation, equal to bar_position(0) = 1 * 122 + 5; the two must
// change together.
constexpr int kBarZero = 127;
constexpr double kPivotTolerance = 1e-11;

// Correlations from -1 to 1 land on 5 to 249, cut to a whole position: 0.822 gives 1.822 * 122 + 5
// = 227.28, so 227.
int bar_position(double v) { return static_cast<int>((v + 1) * 122 + 5); }

// The character of the bar text that holds a scale position; each covers 254 / kBarChars positions.
int bar_char(int position) { return std::min(kBarChars - 1, position * kBarChars / (kBarScale + 1)); }

// Character 7 has its centre at 7.5 * 254 / 15 = 127, exactly kBarZero, so the strict comparisons
// in correlogram_bar never put a star on the zero line.
double bar_char_centre(int c) { return (c + 0.5) * (kBarScale + 1) / kBarChars; }

// Panel-aware count: the longest cross-section of a panel page.
int section_count(const sample& smpl) { return smpl.MaxSectionCount(); }

std::string plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n > 1 ? "s" : "");
}

std::string adjustment_note(const CorrelogramAdjustments& a) {
  std::string note = "Q-statistic probabilities adjusted for ";
  if (a.armaTerms != 0) note += plural(a.armaTerms, "ARMA term");
  if (a.armaTerms != 0 && a.dynamicRegressors != 0) note += " and ";
  if (a.dynamicRegressors != 0) note += plural(a.dynamicRegressors, "dynamic regressor");
  return note;
}

// Partial autocorrelations from the Cholesky factor G of the Toeplitz matrix of s_0 .. s_(L-1):
// G u = (s_1 .. s_L) by forward substitution, pac_j = u_j / G_jj.
bool partial_autocorrelations(const std::vector<double>& s, int lags, std::vector<double>& pac) {
  const size_t L = static_cast<size_t>(lags);
  std::vector<double> g(L * L, 0.0), u(L, 0.0);
  auto at = [&](size_t i, size_t k) -> double& { return g[i * L + k]; };
  // Row j of G depends only on the rows above it and its own earlier entries, so each leading
  // block of G is the factor for a shorter lag count. That is why one factorisation serves all
  // lags.
  for (size_t j = 0; j < L; ++j) {
    for (size_t i = 0; i <= j; ++i) {
      double v = s[j - i];
      for (size_t k = 0; k < i; ++k) v -= at(j, k) * at(i, k);
      if (i == j) {
        // The pivot is judged relative to s_0, so the test does not depend on the units of the
        // series; the negated comparison also catches a NaN.
        if (!(v > 0) || v <= kPivotTolerance * s[0]) {
          SetError(kErrNearSingular);
          return false;
        }
        at(j, j) = std::sqrt(v);
      } else {
        at(j, i) = v / at(i, i);
      }
    }
  }
  pac.assign(L, 0.0);
  for (size_t j = 0; j < L; ++j) {
    double v = s[j + 1];
    for (size_t k = 0; k < j; ++k) v -= at(j, k) * u[k];
    u[j] = v / at(j, j);
    // This is the first step of back substitution, which yields the last coefficient of the
    // autoregression of order j + 1. At lag 1 it is s_1 / s_0, the autocorrelation itself; at lag
    // 2 with r_1 = 0.8223 and r_2 = 0.7667 it is (0.7667 - 0.6762) / (1 - 0.6762) = 0.28.
    pac[j] = u[j] / at(j, j);
  }
  return true;
}

}  // namespace

int correlogram_default_lags(const sample& smpl) {
  const int n = section_count(smpl);
  // Four more lags for each full ten observations beyond 20: 29 give 12, 30 give 16. The division
  // drops the remainder.
  const int d = 12 + 4 * ((n - 20) / 10);
  return std::min({kMaxDefaultLags, n - 1, std::max(12, d)});
}

int correlogram_lag_count(int requested, const sample& smpl) {
  int m = smpl.Count();
  if (requested != 0)
    m = section_count(smpl);
  else
    requested = correlogram_default_lags(smpl);
  const int lags = std::min(std::max(requested, 1), m - 1);
  // The 1 returned here is no usable count; callers must look at the error state, as
  // make_correlogram_table does.
  if (lags < 1) {
    SetError(kErrTooFewObservations);
    return 1;
  }
  return lags;
}

std::string correlogram_bar(double value, int observations) {
  std::string bar(kBarChars, ' ');
  if (observations > 0) {
    // The band is written first, so stars and axis characters may overwrite it. With 30
    // observations e is 0.365 and the dots fall on characters 4 and 10.
    const double e = 2 / std::sqrt(static_cast<double>(observations));
    bar[static_cast<size_t>(bar_char(static_cast<int>((1 - e) * 122 + 5)))] = '.';
    bar[static_cast<size_t>(bar_char(static_cast<int>((1 + e) * 122 + 5)))] = '.';
  }
  if (!IsNA(value)) {
    // A character is part of the bar when its middle lies between zero and the value, so that a
    // correlation near zero draws nothing on either side.
    const int end = bar_position(value);
    const int low = std::min(kBarZero, end), high = std::max(kBarZero, end);
    for (int c = 0; c < kBarChars; ++c)
      if (bar_char_centre(c) > low && bar_char_centre(c) < high) bar[static_cast<size_t>(c)] = '*';
  }
  bar[static_cast<size_t>(bar_char(kBarZero))] = '|';
  bar[static_cast<size_t>(bar_char(kBarScale))] = '|';
  return bar;
}

// lags must stay below the number of usable observations, because the Q-statistic divides by n -
// j; for the table, correlogram_lag_count sees to that.
bool compute_correlogram(const std::vector<double>& values, const sample& trimmed, const workfile* page, int lags,
                         int armaTerms, CorrelogramValues& out) {
  if (ErrorCode()) return false;
  const int obs = static_cast<int>(values.size());
  std::vector<int> rows;
  double sum = 0;
  for (int t = 0; t < obs; ++t)
    if (trimmed.IsIncluded(t) && !IsNA(values[t])) {
      rows.push_back(t);
      sum += values[t];
    }
  const int n = static_cast<int>(rows.size());
  out.observations = n;
  // With no usable row the sum is 0 and the divisor 1, so the mean is 0 and the check at lag 0
  // reports the lack of variation.
  const double mean = sum / (n < 2 ? 1 : n);
  // Rows outside the sample keep NA, so one look at x covers both the sample and the missing
  // values.
  std::vector<double> x(static_cast<size_t>(obs), dNA);
  for (int t : rows) x[t] = values[t] - mean;
  auto included = [&](int t) { return t >= 0 && t < obs && !IsNA(x[t]); };
  std::vector<double> s(static_cast<size_t>(lags) + 1, 0.0);
  for (int j = 0; j <= lags && !ErrorCode(); ++j) {
    double v = 0;
    for (int t : rows) {
      const int p = t - j;
      if (!included(p)) continue;
      // Both rows of a pair can be usable and still lie in different cross-sections; HasObs is
      // asked so that such a product is left out.
      if (page ? !page->HasObs(t, -j) : p < 0) continue;
      v += x[t] * x[p];
    }
    s[j] = v;
    if (j == 0 && v < 1e-30) {
      SetError(kErrCorrelogramNoVariation);
      return false;
    }
  }
  if (ErrorCode()) return false;
  out.ac.assign(static_cast<size_t>(lags), 0.0);
  out.q.assign(static_cast<size_t>(lags), 0.0);
  out.prob.assign(static_cast<size_t>(lags), dNA);
  double acc = 0;
  for (int j = 1; j <= lags; ++j) {
    const double r = s[j] / s[0];
    out.ac[j - 1] = r;
    acc += r * r / (n - j);
    // acc is a running sum, so Q at lag j includes the lags before it. With 30 observations and
    // r_1 = 0.8223 it starts at 30 * 32 * 0.6762 / 29 = 22.38.
    out.q[j - 1] = static_cast<double>(n) * (n + 2) * acc;
    // With two ARMA terms, lags 1 and 2 keep NA and lag 3 has one degree of freedom.
    if (j > armaTerms) out.prob[j - 1] = chisq_pvalue(out.q[j - 1], j - armaTerms);
  }
  return partial_autocorrelations(s, lags, out.pac) && !ErrorCode();
}

std::unique_ptr<DenseTable> make_correlogram_table(const std::string& name, const std::vector<double>& values,
                                                   const sample& base, int requestedLags,
                                                   const CorrelogramAdjustments& adjust) {
  if (ErrorCode()) return nullptr;
  // The lag count, the statistics and the header lines all come from this trimmed copy, so they
  // speak of the same observations. Rows beyond the end of values count as missing.
  sample trimmed(base);
  uint8_t* mask = trimmed.MutableMask();
  for (int t = 0; t < trimmed.Obs(); ++t)
    if (t >= static_cast<int>(values.size()) || IsNA(values[t])) mask[t] = 0;
  trimmed.ClearMask(true, true);
  const int lags = correlogram_lag_count(requestedLags, trimmed);
  if (ErrorCode()) return nullptr;
  CorrelogramValues c;
  if (!compute_correlogram(values, trimmed, trimmed.Page(), lags, adjust.armaTerms, c)) return nullptr;

  using namespace cellflag;
  // Room in the text form for a blank before each number.
  auto table = std::make_unique<DenseTable>(7, lags + 10, 80);
  table->SetTitle("Correlogram of " + name);
  table->SetColWidth(0, 165);
  table->SetColWidth(1, 165);
  table->SetColWidth(2, 30);
  table->SetColWidth(5, 90);
  vstring line1, line2;
  trimmed.DescribeHeader(&line1, &line2, false);
  int row = 0;
  table->PutHeaderLines({line1.str(), line2.str()}, row, false, true);
  if (adjust.armaTerms != 0 || adjust.dynamicRegressors != 0) {
    // Under the header lines rather than over the last of them, which gives the observations.
    const int first = row;
    table->PutWrappedText(row, adjustment_note(adjust));
    for (int r = first; r <= row; ++r) table->SetRowFlagWords(r, 0);
    ++row;
    table->SetRowLineFlag(row, 1);
    ++row;
  }
  // Layout from here on: titles in row R - 1, a line flag on row R, lag j in row R + j, another
  // line flag after the last lag, and the footnote below that.
  const int R = ++row;
  table->PutString(0, R - 1, "Autocorrelation", kJustCentre);
  table->PutString(1, R - 1, "Partial Correlation", kJustCentre);
  table->PutString(3, R - 1, "AC ", kJustCentre);
  table->PutString(4, R - 1, " PAC", kJustCentre);
  table->PutString(5, R - 1, " Q-Stat", kJustCentre);
  table->PutString(6, R - 1, adjust.probabilitiesValid ? " Prob" : " Prob*", kJustCentre);
  table->SetRowLineFlag(R, 1);
  for (int j = 1; j <= lags; ++j) {
    const int r = R + j;
    table->PutString(0, r, correlogram_bar(c.ac[j - 1], c.observations), kJustLeft);
    table->PutString(1, r, correlogram_bar(c.pac[j - 1], c.observations), kJustLeft);
    table->PutNumber(2, r, j, 3.0f, kJustRight);
    table->PutNumber(3, r, c.ac[j - 1], 6.3f, kJustRight);
    table->PutNumber(4, r, c.pac[j - 1], 6.3f, kJustRight);
    table->PutNumber(5, r, c.q[j - 1], -9.0f, kJustRight);
    if (!IsNA(c.prob[j - 1])) table->PutNumber(6, r, c.prob[j - 1], 6.3f, kJustRight);
  }
  table->SetRowLineFlag(R + lags + 1, 1);
  int last = R + lags + 1;
  if (!adjust.probabilitiesValid) {
    last = R + lags + 2;
    table->PutWrappedText(last, "*Probabilities may not be valid for this equation specification.");
  }
  table->HideRowsFrom(last + 1);
  if (ErrorCode()) return nullptr;
  return table;
}
