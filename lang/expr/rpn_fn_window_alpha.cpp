/*
 * Scans a window of texts once, gathering the extreme text, the number present and the number of
 * matches, then returns what the opcode asks for. Whole-window forms give up at the first missing
 * text, while partial forms skip it. The return value says whether text or number holds the
 * result, even when that result is missing.
 */
#include "lang/expr/rpn_fn_window_alpha.h"

#include <cmath>

#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::equal_ignoring_case;

namespace {

// A partial form's opcode is its whole form's plus this, so 25327 pairs with 25310. The value
// counts do not follow the pattern and are tested by name.
constexpr int32_t kPartialShift = 17;
constexpr int32_t kMovMax = 25310, kMovMin = 25311, kMovObs = 25315, kMovNas = 25316;
constexpr int32_t kLastWhole = 25317;
constexpr int32_t kValCount = 25422, kPartialValCount = 25423;

}  // namespace

bool rpn_window_alpha_gives_text(int32_t op) {
  return op == kMovMax || op == kMovMin || op == kMovMax + kPartialShift || op == kMovMin + kPartialShift;
}

bool rpn_window_alpha(int32_t op, const ExprPage& page, void* handle, int lag, int obs, double n,
                      const std::string& counted, std::string& text, double& number) {
  text.clear();
  number = dNA;
  const bool partial = op == kPartialValCount || (op > kLastWhole && op != kValCount);
  const int32_t base = op == kValCount || op == kPartialValCount ? kValCount : partial ? op - kPartialShift : op;
  const bool gives = rpn_window_alpha_gives_text(op);
  if (IsNA(n) || n < 1 || !handle) return gives;
  // The cap keeps the conversion to long in range for huge n.
  const long rows = static_cast<long>(std::min(n, 1e9));
  const long last = lag;
  const long first = static_cast<long>(lag) - rows + 1;
  if (first < -2147483647L) return gives;
  // Checking both ends rejects most short windows before the scan. With a negative lag the current
  // row has to exist as well, as last is raised to 0.
  if (!partial && (!page.HasObs(obs, static_cast<int>(std::max(last, 0L))) || !page.HasObs(obs, static_cast<int>(first)))) {
    return gives;
  }
  long present = 0;
  long matches = 0;
  std::string best;
  for (long k = first; k <= last; ++k) {
    // Rows before the page start are skipped but still count as missing, because kMovNas subtracts
    // present from the full window length.
    if (obs + k < 0) continue;
    const std::string s = page.HasObs(obs, static_cast<int>(k)) ? page.AlphaAt(handle, static_cast<int>(obs + k)) : std::string();
    if (s.empty()) {
      if (!partial) return gives;
      continue;
    }
    // The comparison is strict, so the earliest of equal texts is kept.
    if (present == 0 || (base == kMovMax ? series_fn::CompareText(s, best) > 0 : series_fn::CompareText(s, best) < 0)) {
      best = s;
    }
    ++present;
    // An empty counted text matches nothing.
    if (!counted.empty() && equal_ignoring_case(s, counted)) ++matches;
  }
  switch (base) {
    case kMovMax:
    case kMovMin: text = best; return true;
    case kMovObs: number = static_cast<double>(present); return false;
    case kMovNas: number = static_cast<double>(rows - present); return false;
    case kValCount: number = static_cast<double>(matches); return false;
    default: return false;
  }
}
