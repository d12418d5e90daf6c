/*
 * Computes descriptive statistics of a series and copies its values into vectors. Both start from
 * the same helper, which reads the values over the given sample, or over the page's current one
 * when none is given, and keeps NA in place. Each caller then decides what to do with the missing
 * values.
 */
#include "data/workfile/series/series_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/series_conversions.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

const sample* sample_or_current(const series& s, const sample* smpl) {
  if (smpl) return smpl;
  return s.Page() ? s.Page()->CurrentSample() : nullptr;
}

// The lagged values at the sample's observations, NA included.
std::vector<double> sample_values(const series& s, const sample* smpl, int lag) {
  workfile* page = s.Page();
  smpl = sample_or_current(s, smpl);
  std::vector<double> out;
  // A series without a page yields no values, so its observation count is 0 and its mean is NA.
  if (!page) return out;
  // A one-member list reads the series at its lag, as lists of estimation do.
  series_list list(page);
  list.Add(const_cast<series*>(&s), lag, vstring(), true, -1, false);
  for (int i = 0; i < page->ObsCount(); ++i) {
    if (smpl && (i >= smpl->Obs() || !smpl->IsIncluded(i))) continue;
    // On panel pages a lag does not reach into another cross-section.
    out.push_back(lag == 0 || page->HasObs(i, lag) ? list.ValueAt(0, i) : dNA);
  }
  return out;
}

double central_moment(const std::vector<double>& x, double mean, int power) {
  double sum = 0;
  for (double v : x) sum += std::pow(v - mean, power);
  // Needs at least one value, as it divides by the count; StatisticOf returns NA for an empty list
  // before calling it.
  return sum / static_cast<double>(x.size());
}

class SeriesVectorConversions final : public SeriesConversions {
public:
  BaseMatrix* SeriesToVector(object& source, bool dropNA) override {
    auto* s = dynamic_cast<series*>(&source);
    if (!s || s->IsAlpha()) return SeriesConversions::SeriesToVector(source, dropNA);
    return s->ToVector(nullptr, dropNA ? 1 : 0, 0).release();
  }
};

}  // namespace

double series::StatisticOf(int statistic, const sample* smpl) const {
  const std::vector<double> all = sample_values(*this, smpl, 0);
  std::vector<double> x;
  for (double v : all)
    if (!IsNA(v)) x.push_back(v);
  const double m = static_cast<double>(x.size());
  // Both counts are answered ahead of the range test and the empty check, so they give a number
  // even when every value is missing.
  if (statistic == kStatObs) return m;
  if (statistic == kStatNAs) return static_cast<double>(all.size() - x.size());
  if (statistic < kStatMean || statistic > kStatKurtosis) {
    SetError(kErrUnknownStatistic);
    return dNA;
  }
  if (x.empty()) return dNA;
  double sum = 0, squares = 0;
  for (double v : x) {
    sum += v;
    squares += v * v;
  }
  const double mean = sum / m;
  switch (statistic) {
    case kStatMean: return mean;
    case kStatSum: return sum;
    case kStatSumSquares: return squares;
    case kStatMax: return *std::max_element(x.begin(), x.end());
    case kStatMin: return *std::min_element(x.begin(), x.end());
    case kStatMedian: {
      std::sort(x.begin(), x.end());
      const size_t h = x.size() / 2;
      return x.size() % 2 ? x[h] : (x[h - 1] + x[h]) / 2;
    }
    case kStatVariance: return central_moment(x, mean, 2);
    // The variance divides by m, but the standard deviation by m - 1, so one is not the square of
    // the other. For 1, 2, 3, 4 the variance is 5 / 4 = 1.25 and the standard deviation is the
    // root of 5 / 3, about 1.29.
    case kStatStdDev: return x.size() < 2 ? dNA : std::sqrt(central_moment(x, mean, 2) * m / (m - 1));
    default: break;
  }
  const double m2 = central_moment(x, mean, 2);
  // A constant series has no spread, and the ratios below would divide by zero.
  if (m2 == 0) return dNA;
  if (statistic == kStatSkewness) return central_moment(x, mean, 3) / std::pow(m2, 1.5);
  // Whatever passed the range test without a case above ends up here, so a new statistic numbered
  // inside that range needs its own case. The result is not reduced by 3.
  return central_moment(x, mean, 4) / (m2 * m2);
}

std::unique_ptr<Vector> series::ToVector(const sample* smpl, int option, int lag) const {
  std::vector<double> values = sample_values(*this, smpl, lag);
  // Once NA values are dropped, positions in the vector no longer match the sample's observations.
  if (option == 1) values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return IsNA(v); }),
                                values.end());
  auto v = std::make_unique<Vector>(static_cast<int>(values.size()), true);
  for (size_t i = 0; i < values.size(); ++i) (*v)[static_cast<int>(i)] = values[i];
  return v;
}

void install_series_vector_conversions() {
  // Static, because the registered pointer has to stay valid after this function returns.
  static SeriesVectorConversions conversions;
  set_series_conversions(&conversions);
}
