// Moving-window functions: the window is gathered once (values present with their weights), then
// reduced by the statistic the opcode names.
#include "lang/expr/rpn_fn_windows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int32_t kFirstWhole = 25301;   // @MOVAV
constexpr int32_t kLastWhole = 25317;    // @MOVMEDIAN
constexpr int32_t kPartialShift = 17;    // @MAV = @MOVAV + 17 ... @MMEDIAN = @MOVMEDIAN + 17
constexpr int32_t kValCount = 25422;     // @MOVVALCOUNT
constexpr int32_t kPartialValCount = 25423;
constexpr int32_t kCentred = 25302;      // @MOVAVC / @MAVC
constexpr int32_t kMedian = 25317;

// The values present in a window, with their weights (one half only at the ends of an even
// centred window).
struct WindowValues {
  std::vector<double> x;
  std::vector<double> w;
};

// Gathers the window of `rows` rows ending at row `last`; false when the result is NA for want
// of a window (whole kind: an end outside the page or a missing value; partial kind: no row left).
bool Gather(const ExprPage& page, const double* values, int obs, long long first, long long last, bool partial,
            bool halfEnds, WindowValues& out) {
  out.x.clear();
  out.w.clear();
  auto passes = [&](long long row) {
    const long long k = row - obs;
    return k >= -2147483647LL && k <= 2147483647LL && page.HasObs(obs, static_cast<int>(k));
  };
  bool firstHalf = halfEnds;
  bool lastHalf = halfEnds;
  if (!partial) {
    if (!passes(std::max<long long>(last, obs)) || !passes(first)) return false;
  } else {
    // Rows outside the page never pass, so the cut starts at the page's bounds.
    const long long lastRow = page.ObsCount() - 1;
    if (last > obs && last > lastRow) {
      last = std::max<long long>(lastRow, obs);
      lastHalf = false;
    }
    while (last > obs && last >= first && !passes(last)) {
      --last;
      lastHalf = false;
    }
    if (first < 0) {
      first = 0;
      firstHalf = false;
    }
    while (first <= last && !passes(first)) {
      ++first;
      firstHalf = false;
    }
    if (first > last) return false;
  }
  for (long long r = first; r <= last; ++r) {
    const double v = values[r];
    if (IsNA(v)) {
      if (!partial) return false;
      continue;
    }
    double weight = 1.0;
    if ((r == first && firstHalf) || (r == last && lastHalf)) weight = 0.5;
    out.x.push_back(v);
    out.w.push_back(weight);
  }
  return true;
}

double Median(std::vector<double>& x) {
  const size_t m = x.size();
  if (m == 0) return dNA;
  const size_t mid = (m - 1) / 2;
  std::nth_element(x.begin(), x.begin() + static_cast<long>(mid), x.end());
  const double low = x[mid];
  if (m % 2 == 1) return low;
  const double high = *std::min_element(x.begin() + static_cast<long>(mid) + 1, x.end());
  return (low + high) / 2.0;
}

// Sum of squared deviations about the mean, by two passes.
double SquaredDeviations(const std::vector<double>& x, double mean) {
  double s = 0.0;
  for (double v : x) s += (v - mean) * (v - mean);
  return s;
}

double Reduce(int32_t base, WindowValues& win, double requested, double value) {
  const std::vector<double>& x = win.x;
  const double c = static_cast<double>(x.size());
  double sum = 0.0;
  for (double v : x) sum += v;
  switch (base) {
    case 25301: return c > 0 ? sum / c : dNA;
    case kCentred: {
      double ws = 0.0;
      double wc = 0.0;
      for (size_t i = 0; i < x.size(); ++i) {
        ws += x[i] * win.w[i];
        wc += win.w[i];
      }
      return wc > 0 ? ws / wc : dNA;
    }
    case 25303: return sum;
    case 25304:
    case 25305:
    case 25306:
    case 25307:
    case 25308:
    case 25309: {
      const bool sample = base == 25304 || base == 25306 || base == 25309;
      const double divisor = sample ? c - 1 : c;
      if (divisor <= 0 || ErrorCode() != 0) return dNA;
      const double var = SquaredDeviations(x, sum / c) / divisor;
      return base <= 25306 ? std::sqrt(var) : var;
    }
    case 25310: return x.empty() ? dNA : *std::max_element(x.begin(), x.end());
    case 25311: return x.empty() ? dNA : *std::min_element(x.begin(), x.end());
    case 25312: {
      double s = 0.0;
      for (double v : x) s += v * v;
      return s;
    }
    case 25313:
    case 25314: {
      if (c <= 0 || ErrorCode() != 0) return dNA;
      const double mean = sum / c;
      const double s = std::sqrt(SquaredDeviations(x, mean) / c);
      if (!(s > 0)) return dNA;
      double m = 0.0;
      for (double v : x) {
        const double z = (v - mean) / s;
        m += base == 25313 ? z * z * z : z * z * z * z;
      }
      return m / c;
    }
    case 25315: return c;
    case 25316: return requested - c;
    case kMedian: return Median(win.x);
    case kValCount: {
      if (IsNA(value)) return 0.0;
      return static_cast<double>(std::count(x.begin(), x.end(), value));
    }
    default: return dNA;
  }
}

}  // namespace

bool rpn_is_window_opcode(int32_t op) {
  return (op >= kFirstWhole && op <= kLastWhole + kPartialShift) || op == kValCount || op == kPartialValCount;
}

double rpn_window_value(int32_t op, const ExprPage& page, const double* values, int lag, int obs, double n,
                        double value) {
  if (!values || IsNA(n)) return dNA;
  const double length = std::trunc(n);
  if (length < 1) return dNA;
  const bool counts = op == kValCount || op == kPartialValCount;
  const bool partial = counts ? op == kPartialValCount : op > kLastWhole;
  const int32_t base = counts ? kValCount : (partial ? op - kPartialShift : op);
  // A window longer than the page behaves as one reaching before its first row.
  const long long rows = static_cast<long long>(std::min(length, 4.0e9));
  long long last = static_cast<long long>(obs) + lag;
  long long span = rows;
  bool halfEnds = false;
  if (base == kCentred) {
    last += rows / 2;
    if (rows % 2 == 0) {
      span = rows + 1;
      halfEnds = true;
    }
  }
  const long long first = last - span + 1;
  thread_local WindowValues window;
  if (!Gather(page, values, obs, first, last, partial, halfEnds, window)) return dNA;
  return Reduce(base, window, length, value);
}
