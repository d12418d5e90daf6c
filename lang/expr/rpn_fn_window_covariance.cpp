/*
 * Computes covariance, correlation or the inner product of two series over a moving window, each
 * read at its own lag. Values are first gathered in pairs, then the means and the sums of products
 * are formed from the pairs kept. Whole-window forms give NA as soon as a pair is incomplete;
 * partial forms drop that pair from both series.
 */
#include "lang/expr/rpn_fn_window_covariance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int32_t kFirstWhole = 25424;   // @MOVCOV
constexpr int32_t kLastPartial = 25433;  // @MINNER
// The five whole-window opcodes are followed by their partial forms in the same order, so
// subtracting 5 maps 25432 to 25427.
constexpr int32_t kPartialShift = 5;
constexpr int32_t kCov = 25424, kCovP = 25425, kCovS = 25426, kCor = 25427;

}  // namespace

bool rpn_is_window_covariance_opcode(int32_t op) { return op >= kFirstWhole && op <= kLastPartial; }

double rpn_window_covariance(int32_t op, const ExprPage& page, const double* x, int xLag, const double* y, int yLag,
                             int obs, double n) {
  if (IsNA(n) || n < 1 || !x || !y || ErrorCode() != 0) return dNA;
  const bool partial = op >= kFirstWhole + kPartialShift;
  const int32_t base = partial ? op - kPartialShift : op;
  const long rows = static_cast<long>(std::min(n, 1e9));
  if (!partial) {
    const long last = std::max(xLag, yLag);
    // The span covers both lags: with lags 0 and -2 and n = 3 it runs from 0 back to -4.
    const long first = static_cast<long>(std::min(xLag, yLag)) - rows + 1;
    if (first < -2147483647L || !page.HasObs(obs, static_cast<int>(last)) || !page.HasObs(obs, static_cast<int>(first))) {
      return dNA;
    }
  }
  std::vector<double> a;
  std::vector<double> b;
  for (long j = 0; j < rows; ++j) {
    const long kx = xLag - j;
    const long ky = yLag - j;
    if (kx < -2147483647L || ky < -2147483647L) break;
    const bool present = page.HasObs(obs, static_cast<int>(kx)) && page.HasObs(obs, static_cast<int>(ky));
    const double u = present ? x[obs + kx] : dNA;
    const double v = present ? y[obs + ky] : dNA;
    if (IsNA(u) || IsNA(v)) {
      if (!partial) return dNA;
      // Going further back cannot return to the page, so this ends the loop early even for a huge
      // n.
      if (obs + std::min(kx, ky) < 0) break;
      continue;
    }
    a.push_back(u);
    b.push_back(v);
  }
  const double c = static_cast<double>(a.size());
  // Without this the inner product of no pairs would be 0 instead of NA.
  if (a.empty()) return dNA;
  double sx = 0, sy = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sx += a[i];
    sy += b[i];
  }
  const double mx = sx / c;
  const double my = sy / c;
  double sxy = 0, sxx = 0, syy = 0, inner = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sxy += (a[i] - mx) * (b[i] - my);
    sxx += (a[i] - mx) * (a[i] - mx);
    syy += (b[i] - my) * (b[i] - my);
    inner += a[i] * b[i];
  }
  // For x = 1, 2, 3 and y = 2, 4, 6, sxy is 4, so the results are 4/3 by count, 2 by count less
  // one, correlation 4 / sqrt(2 * 8) = 1 and inner product 28.
  switch (base) {
    case kCov:
    case kCovP: return sxy / c;
    case kCovS: return c < 2 ? dNA : sxy / (c - 1);
    case kCor: return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : dNA;
    default: return inner;
  }
}
