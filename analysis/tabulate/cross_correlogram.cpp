/*
 * Computes and displays how one series correlates with lags and leads of another.
 * compute_cross_correlations reads both members over the sample, takes means and sums of squares
 * from the observations where both have values, then sums the products of deviations for each
 * shift. The table function calls it first and builds nothing if it fails. It then writes one row
 * per shift, with two text bars and the numbers behind them. Bars and band share one scale, which
 * bar_cell maps to character cells.
 */
#include "analysis/tabulate/cross_correlogram.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Caps the automatic choice only; an explicit request is limited just by the number of
// observations.
constexpr int kMaxAutoLags = 36;
constexpr int kBarCells = 21;

// The position of a correlation on the 0 to 254 scale of the bars.
int bar_position(double v) { return static_cast<int>(std::trunc((v + 1) * 122 + 5)); }

int bar_cell(int position) { return static_cast<int>(std::lround(position * (kBarCells - 1) / 254.0)); }

// A text bar: "|" at zero, "*" from zero to the value, ":" at the two-standard-error band.
std::string correlation_bar(double v, int bandLow, int bandHigh) {
  std::string bar(kBarCells, ' ');
  // Both band positions index the string directly. They stay in range because the computation
  // succeeds only with at least 4 observations, where the band is at most 1 and the positions run
  // from 5 to 249, that is cells 0 to 20.
  bar[static_cast<size_t>(bar_cell(bandLow))] = ':';
  bar[static_cast<size_t>(bar_cell(bandHigh))] = ':';
  const int zero = bar_cell(127);
  if (!IsNA(v)) {
    const int end = bar_cell(bar_position(v));
    // For v = 0.5 the position is 188 and the cell 15, so cells 11 to 15 get stars. Stars may
    // cover a band mark, and the zero line is drawn last so that it stays visible.
    for (int c = std::min(zero, end); c <= std::max(zero, end); ++c)
      if (c != zero) bar[static_cast<size_t>(c)] = '*';
  }
  bar[static_cast<size_t>(zero)] = '|';
  return bar;
}

bool numeric_member(const series_list& list, int i) {
  series* s = list.GetMember(i);
  if (!s) return false;
  if (!s->IsNumeric()) {
    // CheckNumeric gets the first chance to report the problem; the general error is set only if
    // it left none pending.
    list.CheckNumeric(true, false);
    if (!ErrorCode()) SetError(kErrNeedsTwoSeries);
    return false;
  }
  return true;
}

// Whether t - i is a partner of t: on the page and, on panel pages, in the same cross-section.
bool valid_partner(const workfile* page, int t, int i) { return page ? page->HasObs(t, -i) : t - i >= 0; }

}  // namespace

int cross_correlogram_lags(int requested, int observations) {
  int k = requested;
  // 50 observations give 12 + 4 * 3 = 24 lags, and 100 would give 44, cut to 36.
  if (k == 0) k = std::min(12 + 4 * ((observations - 20) / 10), kMaxAutoLags);
  k = std::max(k, 1);
  // Applied last, so the result can fall below 1: two observations give 0. The caller has to
  // reject such counts.
  return std::min(k, observations - 2);
}

std::string lag_lead_label(const std::string& name, int direction, bool plain) {
  const char* step = direction <= 0 ? "-i)" : "+i)";
  if (plain) return name + "(" + step;
  std::string base = name;
  long offset = 0;
  const size_t open = name.rfind('(');
  if (!name.empty() && name.back() == ')' && open != std::string::npos && open > 0) {
    const std::string inside = name.substr(open + 1, name.size() - open - 2);
    char* end = nullptr;
    // The whole text between the parentheses must be a number to count as an offset. X(-1) becomes
    // X(-1-i), while LOG(X) stays whole and becomes LOG(X)(-i).
    const long k = std::strtol(inside.c_str(), &end, 10);
    if (!inside.empty() && end && *end == '\0') {
      base = name.substr(0, open);
      offset = k;
    }
  }
  return base + "(" + (offset != 0 ? std::to_string(offset) : std::string()) + step;
}

bool compute_cross_correlations(const series_list& list, const sample* smpl, int requested, CrossCorrelations& out) {
  if (ErrorCode()) return false;
  if (list.Count() < 2) {
    SetErrorText(kErrNeedsTwoSeries, vstring("Cross Correlogram"), vstring());
    return false;
  }
  if (!numeric_member(list, 0) || !numeric_member(list, 1)) return false;
  workfile* page = list.Page();
  const sample* base = smpl ? smpl : page ? page->CurrentSample() : nullptr;
  if (!base) return false;
  const int n = page ? page->ObsCount() : 0;
  // B: x available; A: y available; C: both (the common sample).
  std::vector<double> x(static_cast<size_t>(n), dNA), y(static_cast<size_t>(n), dNA);
  std::vector<char> inA(static_cast<size_t>(n), 0), inB(static_cast<size_t>(n), 0);
  int first = -1, last = -1, count = 0;
  double sx = 0, sy = 0;
  for (int t = 0; t < n; ++t) {
    // Skipped observations keep NA values and cleared flags, so no later sum uses them.
    if (!base->IsIncluded(t)) continue;
    x[t] = list.ValueAt(0, t);
    y[t] = list.ValueAt(1, t);
    inB[t] = !IsNA(x[t]);
    inA[t] = !IsNA(y[t]);
    // Means, count and the range first to last come from the common sample alone, though x and y
    // keep separate flags for the pairs below.
    if (!inA[t] || !inB[t]) continue;
    if (first < 0) first = t;
    last = t;
    ++count;
    sx += x[t];
    sy += y[t];
  }
  out.observations = count;
  // An empty common sample fails without an error of its own.
  if (count < 1) return false;
  const int k = cross_correlogram_lags(requested, count);
  if (k <= 1) {
    SetError(kErrTooFewObservations);
    return false;
  }
  const double mx = sx / count, my = sy / count;
  std::vector<double> dx(static_cast<size_t>(n), dNA), dy(static_cast<size_t>(n), dNA);
  double sxx = 0, syy = 0;
  // Deviations are filled between first and last only, which is enough because the pair loop never
  // reads outside that range.
  for (int t = first; t <= last; ++t) {
    dx[t] = inB[t] ? x[t] - mx : dNA;
    dy[t] = inA[t] ? y[t] - my : dNA;
    if (inA[t] && inB[t]) {
      sxx += dx[t] * dx[t];
      syy += dy[t] * dy[t];
    }
  }
  const double d = std::sqrt(sxx * syy);
  out.lags.assign(static_cast<size_t>(k + 1), 0.0);
  out.leads.assign(static_cast<size_t>(k + 1), 0.0);
  for (int i = 0; i <= k; ++i) {
    double lag = 0, lead = 0;
    // Starting at first + i keeps t - i at or after first. When x and y are both 1, 2, 3, 4 in one
    // cross-section, lag 1 sums 0.75 - 0.25 + 0.75 = 1.25, and dividing by 5 gives 0.25.
    for (int t = first + i; t <= last; ++t) {
      if (!valid_partner(page, t, i)) continue;
      if (inB[t] && inA[t - i]) lag += dx[t] * dy[t - i];
      if (inB[t - i] && inA[t]) lead += dx[t - i] * dy[t];
    }
    out.lags[i] = lag / d;
    out.leads[i] = lead / d;
  }
  return !ErrorCode();
}

std::unique_ptr<DenseTable> series_list_cross_correlogram(const series_list& list, const sample* smpl, int requested,
                                                          vstring* nameOut) {
  // The command text is set before anything can fail, so the caller gets it even when no table is
  // returned.
  if (nameOut) {
    *nameOut = list.CommandName() + ".cross";
    if (requested != 0) *nameOut = *nameOut + "(" + vstring(std::to_string(requested)) + ")";
  }
  CrossCorrelations c;
  if (!compute_cross_correlations(list, smpl, requested, c)) return nullptr;
  // The lag count is read back from the result, as it may be smaller than the one requested.
  const int k = static_cast<int>(c.lags.size()) - 1;
  const std::string xName = list.ItemName(0).str(), yName = list.ItemName(1).str();
  const nobject* yMember = list.Member(1);
  const bool plain = yMember && yMember->IsFormula() && yMember->GetName().isNull();

  auto table = std::make_unique<DenseTable>(5, k + 10, 70);
  table->SetTitle("Cross Correlogram of " + xName + " and " + yName);
  table->SetColWidth(0, 220);
  table->SetColWidth(1, 220);
  table->SetColWidth(2, 30);
  // Room for a blank before a correlation of seven characters in the text form.
  table->SetColWidth(3, 80);
  table->SetColWidth(4, 80);
  int row = 0;
  table->PutString(0, row++, table_date_stamp(), 0);
  workfile* page = list.Page();
  const sample* base = smpl ? smpl : page ? page->CurrentSample() : nullptr;
  // base cannot be null here: the computation above picks its sample the same way and fails
  // without one.
  sample shown(*base);
  table->PutWrappedText(row, "Sample: " + shown.DisplaySpec(false, vstring()).str());
  ++row;
  table->PutString(0, row++, "Included observations: " + std::to_string(c.observations), 0);
  table->PutString(0, row++, "Correlations are asymptotically consistent approximations", 0);
  const int r = row;
  using namespace cellflag;
  table->SetRowLineFlag(r, 1);
  table->PutString(0, r + 1, xName + "," + lag_lead_label(yName, -1, plain), kJustCentre);
  table->PutString(1, r + 1, xName + "," + lag_lead_label(yName, +1, plain), kJustCentre);
  table->PutString(2, r + 1, "i ", kJustRight);
  table->PutString(3, r + 1, " lag", kJustRight);
  table->PutString(4, r + 1, " lead", kJustRight);
  table->SetRowLineFlag(r + 2, 1);
  const double band = 2 / std::sqrt(static_cast<double>(c.observations));
  // With 100 observations the band is 0.2, which gives positions 102 and 151, or cells 8 and 12
  // around the zero line in cell 10.
  const int bandLow = static_cast<int>(std::trunc((1 - band) * 122 + 5));
  const int bandHigh = static_cast<int>(std::trunc((1 + band) * 122 + 5));
  for (int i = 0; i <= k; ++i) {
    const int at = r + 3 + i;
    table->PutString(0, at, correlation_bar(c.lags[i], bandLow, bandHigh), 0);
    table->PutString(1, at, correlation_bar(c.leads[i], bandLow, bandHigh), 0);
    table->PutNumber(2, at, i, 3.0f, kJustRight);
    table->PutNumber(3, at, c.lags[i], 7.4f, kJustRight);
    table->PutNumber(4, at, c.leads[i], 7.4f, kJustRight);
  }
  table->SetRowLineFlag(r + 4 + k, 1);
  table->HideRowsFrom(r + 5 + k);
  // An error raised while the table was being filled discards it.
  if (ErrorCode()) return nullptr;
  return table;
}
