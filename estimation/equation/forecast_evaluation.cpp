/*
 * Measures how close a forecast came to the actual values and lays the figures out as a table.
 * ComputeForecastAccuracy gathers all its sums in one pass over the pairs and derives the
 * statistics from them afterwards. MakeForecastEvaluationTable computes none of these itself and
 * prints what the structure holds, so the accuracy has to be computed first.
 */
#include "estimation/equation/forecast_evaluation.h"

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"

bool ComputeForecastAccuracy(const std::vector<double>& actual, const std::vector<double>& forecast,
                             ForecastAccuracy& out) {
  // The result is reset first, so a return of false leaves zeros and not the figures of an earlier
  // call.
  out = ForecastAccuracy();
  const size_t n = std::min(actual.size(), forecast.size());
  double se = 0, ae = 0, pe = 0, spe = 0, sa = 0, sf = 0, saa = 0, sff = 0, saf = 0;
  double u2num = 0, u2den = 0;
  int count = 0;
  double prevActual = na_value();
  for (size_t i = 0; i < n; ++i) {
    const double a = actual[i], f = forecast[i];
    if (is_na(a) || is_na(f)) {
      // A missing value breaks the chain, so Theil U2 never measures a change across a gap.
      prevActual = na_value();
      continue;
    }
    const double e = a - f;
    se += e * e;
    ae += std::fabs(e);
    if (a != 0) pe += std::fabs(e / a);
    // The error is taken relative to the mean size of both values: 100 against 110 adds 10/105. A
    // pair of two zeros adds nothing, which avoids 0/0.
    if (std::fabs(a) + std::fabs(f) != 0) spe += std::fabs(e) / ((std::fabs(a) + std::fabs(f)) / 2);
    sa += a;
    sf += f;
    saa += a * a;
    sff += f * f;
    saf += a * f;
    // With a previous actual of 100, an actual of 110 and a forecast of 105, the numerator gains
    // 0.0025 and the denominator 0.01. On their own these give a U2 of 0.5; a forecast of no
    // change would give 1.
    if (!is_na(prevActual) && prevActual != 0) {
      u2num += ((f - a) / prevActual) * ((f - a) / prevActual);
      u2den += ((a - prevActual) / prevActual) * ((a - prevActual) / prevActual);
    }
    prevActual = a;
    ++count;
  }
  if (count == 0) return false;
  const double c = count;
  const double mse = se / c;
  out.count = count;
  out.rmse = std::sqrt(mse);
  out.mae = ae / c;
  out.mape = 100 * pe / c;
  out.smape = 100 * spe / c;
  out.theil = out.rmse / (std::sqrt(saa / c) + std::sqrt(sff / c));
  const double ma = sa / c, mf = sf / c;
  const double va = saa / c - ma * ma, vf = sff / c - mf * mf, cov = saf / c - ma * mf;
  // Rounding can leave a variance slightly below zero when the values hardly differ; it is then
  // taken as 0, since the square root would not be a number.
  const double sda = va > 0 ? std::sqrt(va) : 0, sdf = vf > 0 ? std::sqrt(vf) : 0;
  // The three proportions split the mean squared error and add up to one. Actual values 1 and 3
  // with forecasts 2 and 6 give an error of 5 and proportions 0.8, 0.2 and 0. A perfect forecast
  // has no error to split, so they are NA.
  if (mse > 0) {
    out.biasProportion = (mf - ma) * (mf - ma) / mse;
    out.varianceProportion = (sdf - sda) * (sdf - sda) / mse;
    out.covarianceProportion = 2 * (sda * sdf - cov) / mse;
  } else {
    out.biasProportion = out.varianceProportion = out.covarianceProportion = na_value();
  }
  out.theilU2 = u2den > 0 ? std::sqrt(u2num / u2den) : na_value();
  return true;
}

std::unique_ptr<nobject> MakeForecastEvaluationTable(const ForecastEvaluationLabels& labels, const ForecastAccuracy& a) {
  if (ErrorCode() != 0) return nullptr;
  auto table = std::make_unique<DenseTable>(2, 14, 110);
  Table& t = *table;
  t.SetTitle("Forecast Evaluation");
  t.SetColWidth(0, 280);
  int row = 0;
  t.PutString(0, row++, "Forecast: " + labels.forecast, 0);
  t.PutString(0, row++, "Actual: " + labels.actual, 0);
  t.PutString(0, row++, "Forecast sample: " + labels.sample, 0);
  if (!labels.adjustedSample.empty()) t.PutString(0, row++, "Adjusted sample: " + labels.adjustedSample, 0);
  t.PutString(0, row++, "Included observations: " + std::to_string(a.count), 0);
  t.SetRowLineFlag(row++, 1);
  // The lambda advances the shared row, so the order of the calls is the order of the lines in the
  // table.
  auto stat = [&](const char* label, double v, float format) {
    t.PutString(0, row, label, 0);
    t.PutNumber(1, row, v, format, 2);
    ++row;
  };
  stat("Root Mean Squared Error", a.rmse, -9.0f);
  stat("Mean Absolute Error     ", a.mae, -9.0f);
  stat("Mean Absolute Percentage Error", a.mape, -9.0f);
  // A single pair has no variance and no earlier pair for U2, so this block is left out.
  if (a.count >= 2) {
    stat("Theil Inequality Coef.", a.theil, -9.0f);
    stat("     Bias Proportion        ", a.biasProportion, 8.6f);
    stat("     Variance Proportion ", a.varianceProportion, 8.6f);
    stat("     Covariance Proportion ", a.covarianceProportion, 8.6f);
    stat("Theil U2 Coefficient        ", a.theilU2, -9.0f);
  }
  stat("Symmetric MAPE            ", a.smape, -9.0f);
  t.SetRowLineFlag(row++, 1);
  // The adjusted sample and the Theil block are optional, so the rows in use vary and the
  // remainder is hidden.
  t.HideRowsFrom(row);
  return table;
}
