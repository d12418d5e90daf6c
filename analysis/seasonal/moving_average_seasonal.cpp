/*
 * Splits a quarterly or monthly series into a repeating within-year pattern and the series with
 * that pattern removed. seas_adjust gets the calendar period of the page's observations from
 * observation_periods, gathers the sample's values beside their periods and passes both to
 * seasonal_factors. The factors that come back are applied to the series, optionally spread over a
 * factor series, and listed in a table. Failures go through the shared error state, which
 * seas_adjust tests on entry and again before it returns.
 */
#include "analysis/seasonal/moving_average_seasonal.h"

#include <cmath>

#include "core/base/date_pair.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

bool seasonal_factors(const std::vector<double>& y, const std::vector<int>& period, int cycle, bool additive,
                      std::vector<double>& factors) {
  const int n = static_cast<int>(y.size());
  // The loop below drops half a cycle at both ends, so four full cycles leave at least three; with
  // consecutive periods no count is then zero in the division further down.
  if (n < 4 * cycle) {
    SetError(kErrSeasTooShort);
    return false;
  }
  const int d = cycle / 2;
  std::vector<double> sum(static_cast<size_t>(cycle), 0.0);
  std::vector<int> count(static_cast<size_t>(cycle), 0);
  for (int j = d; j < n - d; ++j) {
    // An even cycle has no middle observation, so the window spans cycle + 1 values with the two
    // ends at half weight. For cycle 4 the weights are 0.5, 1, 1, 1, 0.5, which sum to 4.
    double m = 0.5 * (y[j - d] + y[j + d]);
    for (int k = j - d + 1; k < j + d; ++k) m += y[k];
    m /= cycle;
    double r = 0;
    if (additive) {
      r = y[j] - m;
    } else {
      // The negated comparison also rejects NaN, which a plain test for y <= 0 would let through.
      if (!(y[j] > 0)) {
        SetError(kErrSeasNotPositive);
        return false;
      }
      r = y[j] / m;
    }
    sum[period[j] - 1] += r;
    ++count[period[j] - 1];
  }
  factors.assign(static_cast<size_t>(cycle), 0.0);
  double mean = 0, logSum = 0;
  for (int p = 0; p < cycle; ++p) {
    factors[p] = sum[p] / count[p];
    mean += factors[p] / cycle;
    logSum += std::log(factors[p]);
  }
  const double geometric = std::exp(logSum / cycle);
  // Additive means may be negative and turn the log sum into NaN; that does no harm, as the
  // geometric mean is used under the ratio method alone.
  for (double& f : factors) f = additive ? f - mean : f / geometric;
  return true;
}

std::vector<int> observation_periods(const sample& smpl, int cycle) {
  std::vector<int> out;
  if (cycle != 4 && cycle != 12) return out;
  out.reserve(static_cast<size_t>(smpl.Obs()));
  for (int i = 0; i < smpl.Obs(); ++i) {
    int year = 0, month = 0, day = 0;
    date_ymd(smpl.ObsDate(i, false).day, year, month, day);
    // Months 7 to 9 give (month - 1) / 3 = 2 and so quarter 3.
    out.push_back(cycle == 12 ? month : (month - 1) / 3 + 1);
  }
  return out;
}

std::unique_ptr<DenseTable> seas_adjust(const series& s, series& adjusted, series* factors, bool additive,
                                        const sample& smpl) {
  if (ErrorCode()) return nullptr;
  const int cycle = smpl.FreqCode() == 12 ? 4 : 12;
  const std::vector<int> periods = observation_periods(smpl, cycle);
  std::vector<double> y;
  std::vector<int> yPeriods;
  for (int i = smpl.First(); i <= smpl.Last(); ++i) {
    y.push_back(s.Value(i));
    // periods is indexed by position on the page while y starts at the sample's first observation,
    // hence a second vector aligned with y.
    yPeriods.push_back(periods[i]);
  }
  std::vector<double> F;
  // The factors are complete before the first SetValue, so a series that is too short or not
  // positive leaves the outputs untouched.
  if (!seasonal_factors(y, yPeriods, cycle, additive, F)) return nullptr;
  for (int i = smpl.First(); i <= smpl.Last(); ++i) {
    const double f = F[periods[i] - 1];
    adjusted.SetValue(i, additive ? s.Value(i) - f : s.Value(i) / f);
  }
  if (factors)
    for (int i = 0; i < factors->Length() && i < static_cast<int>(periods.size()); ++i)
      factors->SetValue(i, F[periods[i] - 1]);

  using namespace cellflag;
  auto table = std::make_unique<DenseTable>(3, cycle + 12, 100);
  table->SetTitle("Seasonal Adjustment of " + s.GetName().str());
  table->SetColWidth(0, 90);
  sample header(smpl);
  vstring line1, line2;
  header.DescribeHeader(&line1, &line2, false);
  int row = 0;
  table->PutHeaderLines({line1.str(), line2.str()}, row, false, false);
  table->PutString(0, row++, additive ? "Difference from Moving Average" : "Ratio to Moving Average", kJustLeft);
  table->PutString(0, row++, "Original Series: " + s.GetName().str(), kJustLeft);
  table->PutString(0, row++, "Adjusted Series: " + adjusted.GetName().str(), kJustLeft);
  table->SetRowLineFlag(row++, 1);
  table->PutString(0, row++, "Scaling Factors:", kJustLeft);
  table->SetRowLineFlag(row++, 1);
  for (int p = 1; p <= cycle; ++p, ++row) {
    table->PutNumber(0, row, p, 5.0f, kJustLeft);
    table->PutNumber(2, row, F[p - 1], -9.0f, kJustCentre);
  }
  table->SetRowLineFlag(row, 1);
  table->HideRowsFrom(row + 1);
  if (ErrorCode()) return nullptr;
  return table;
}
