/*
 * Reduces a run of doubles to summary numbers. The moments are read from the caller's array in
 * place, while the order-based functions take their vector by value, so sorting or selecting
 * reorders a private copy. The casts to int limit those functions to lengths an int can hold.
 */
#include "lang/expr/rpn_statistics.h"

#include <algorithm>
#include <cmath>

#include "core/matrix/sorting.h"
#include "platform/tabrixcommon/na.h"

SampleMoments sample_moments(const double* x, size_t n) {
  SampleMoments m;
  if (n == 0) return m;
  m.min = x[0];
  m.max = x[0];
  for (size_t i = 0; i < n; ++i) {
    m.sum += x[i];
    m.sumSquares += x[i] * x[i];
    m.min = std::min(m.min, x[i]);
    m.max = std::max(m.max, x[i]);
  }
  const double first = m.sum / static_cast<double>(n);
  double deviation = 0;
  // In exact arithmetic these deviations add up to zero. What is left is the rounding error of the
  // first mean, and its average corrects that mean before the powers are taken.
  for (size_t i = 0; i < n; ++i) deviation += x[i] - first;
  m.mean = first + deviation / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) {
    const double d = x[i] - m.mean;
    const double d2 = d * d;
    m.m2 += d2;
    m.m3 += d2 * d;
    m.m4 += d2 * d2;
  }
  return m;
}

double vector_median(std::vector<double> values) {
  if (values.empty()) return dNA;
  return dmedian(static_cast<int>(values.size()), values.data(), false);
}

double sample_quantile(std::vector<double> values, double q, int definition) {
  if (values.empty()) return dNA;
  return dquantile(static_cast<int>(values.size()), values.data(), q, definition, false, nullptr);
}

double trimmed_mean(std::vector<double> values, double p) {
  if (values.empty()) return dNA;
  std::sort(values.begin(), values.end());
  const int n = static_cast<int>(values.size());
  const double cut = n * p / 100.0;
  const int k = static_cast<int>(std::floor(cut));
  const double f = cut - k;
  auto x = [&](int i) { return values[static_cast<size_t>(i - 1)]; };  // 1-based order statistic
  // A single middle value is left, as with n = 3 and p = 40 (k = 1). The weighting below would
  // count x(2) twice, as both its lower and its upper boundary.
  if (n - 2 * k == 1) return x(k + 1);
  double partial = 0;
  int from = k + 1;
  int to = n - k;
  // With n = 10 and p = 25, cut is 2.5: x(3) and x(8) count half, x(4) to x(7) count whole, and
  // the divisor is 10 - 5 = 5.
  if (f > 0) {
    partial = (x(k + 1) + x(n - k)) * (1 - f);
    from = k + 2;
    to = n - k - 1;
  }
  double whole = 0;
  for (int i = from; i <= to; ++i) whole += x(i);
  const double divisor = n - n * p / 50.0;
  return divisor > 0 ? (partial + whole) / divisor : dNA;
}
