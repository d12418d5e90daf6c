/*
 * Computes one statistic across the members of a group at a single row. The numeric form first
 * gathers the present values along with their positions in the group, then answers the counts, and
 * then the statistics that need at least one value. The text form makes a single pass that tracks
 * first, last, lowest and highest together and picks the answer afterwards. Both forms share the
 * opcodes, and rpn_row_group_is_alpha distinguishes the groups made up wholly of texts.
 */
#include "lang/expr/rpn_fn_rows.h"

#include <cmath>
#include <limits>

#include "core/errors/error_state.h"
#include "lang/expr/expr_page.h"
#include "lang/expr/rpn_series_families.h"
#include "lang/expr/rpn_statistics.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::equal_ignoring_case;

namespace {

constexpr int32_t kColumns = 25162, kRNas = 25163, kRObs = 25164, kRFirst = 25165, kRLast = 25166, kRSum = 25167,
                  kRMean = 25168, kRMin = 25169, kRMax = 25170, kRMinI = 25171, kRMaxI = 25172, kRIMin = 25173,
                  kRIMax = 25174, kRIFirst = 25175, kRILast = 25176, kRStdev = 25177, kRStdevP = 25178,
                  kRStdevS = 25179, kRVar = 25180, kRVarP = 25181, kRVarS = 25182, kRSumSq = 25183, kRMedian = 25184,
                  kRProd = 25185, kRValCount = 25298, kRQuantile = 25299;

// Variance with the given divisor offset by two passes (mean, then the corrected sum of squared
// deviations); NA when the divisor is not above 0 or an error is pending.
double Spread(const std::vector<double>& x, int d, bool root) {
  const double k = static_cast<double>(x.size());
  // A divisor offset of 1 needs at least two values, so a single value gives NA there but 0 with
  // offset 0.
  if (k - d <= 0 || ErrorCode() != 0) return dNA;
  double sum = 0;
  for (double v : x) sum += v;
  const double mean = sum / k;
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double e = v - mean;
    s1 += e;
    s2 += e * e;
  }
  // In exact arithmetic s1 is 0; subtracting its square over k removes the rounding error left in
  // the mean. For 1 2 3 4, s2 is 5, giving 1.25 with d = 0 and about 1.67 with d = 1.
  const double variance = (s2 - s1 * s1 / k) / (k - d);
  return root ? std::sqrt(variance) : variance;
}

}  // namespace

bool rpn_is_row_opcode(int32_t op) { return (op >= kColumns && op <= kRProd) || op == kRValCount || op == kRQuantile; }

double rpn_row_value(int32_t op, const ExprPage& page, const std::vector<ExprGroupMember>& members, int groupLag,
                     int obs, double extra) {
  const int n = static_cast<int>(members.size());
  // Counts every member, missing or not, so no value is read.
  if (op == kColumns) return n;
  std::vector<double> x;
  std::vector<int> at;
  long missing = 0;
  for (int i = 0; i < n; ++i) {
    const ExprGroupMember& m = members[static_cast<size_t>(i)];
    const int lag = groupLag + m.lag;
    // The row test guards the array index. With a group lag of -1, a member lag of -2 and obs 10,
    // row 7 is read.
    const double v = m.values && page.HasObs(obs, lag) ? m.values[obs + lag] : dNA;
    if (IsNA(v)) {
      ++missing;
      continue;
    }
    x.push_back(v);
    // Runs parallel to x and holds 1-based positions in the whole group: for NA 5 8, x is 5 8 and
    // at is 2 3.
    at.push_back(i + 1);
  }
  const size_t k = x.size();
  // Counts are answered before the empty test below, so a row with nothing present gives 0 rather
  // than NA.
  switch (op) {
    case kRObs: return static_cast<double>(k);
    case kRNas: return static_cast<double>(n - static_cast<long>(k));
    case kRValCount: {
      // An NA to count means counting the missing members, since no comparison with NA would find
      // them.
      if (IsNA(extra)) return static_cast<double>(missing);
      double c = 0;
      for (double v : x) c += v == extra ? 1 : 0;
      return c;
    }
    default:
      break;
  }
  if (k == 0) return dNA;
  switch (op) {
    case kRFirst: return x.front();
    case kRLast: return x.back();
    case kRIFirst: return at.front();
    case kRILast: return at.back();
    case kRSum:
    case kRSumSq:
    case kRProd: {
      double s = op == kRProd ? 1 : 0;
      for (double v : x) s = op == kRProd ? s * v : (op == kRSum ? s + v : s + v * v);
      return s;
    }
    case kRMean: {
      double m = 0;
      // Updates a running mean instead of dividing a total, which avoids a large intermediate sum:
      // 2 4 9 goes through 2, 3 and 5.
      for (size_t j = 0; j < k; ++j) m += (x[j] - m) / static_cast<double>(j + 1);
      return m;
    }
    case kRMin:
    case kRMax:
    case kRMinI:
    case kRMaxI:
    case kRIMin:
    case kRIMax: {
      const bool wantMax = op == kRMax || op == kRMaxI || op == kRIMax;
      double best = wantMax ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
      int where = 0;
      for (size_t j = 0; j < k; ++j) {
        // The strict comparison keeps the first of equal extremes, so the position returned is the
        // leftmost.
        if (wantMax ? x[j] > best : x[j] < best) {
          best = x[j];
          where = at[j];
        }
      }
      return (op == kRMin || op == kRMax) ? best : where;
    }
    // The plain standard deviation divides by k - 1 while the plain variance below divides by k,
    // so one is not the square of the other.
    case kRStdev:
    case kRStdevS: return Spread(x, 1, true);
    case kRVarS: return Spread(x, 1, false);
    case kRStdevP: return Spread(x, 0, true);
    case kRVar:
    case kRVarP: return Spread(x, 0, false);
    case kRMedian: return vector_median(x);
    case kRQuantile: return IsNA(extra) ? dNA : sample_quantile(x, extra, 0);
    default: return dNA;
  }
}

bool rpn_row_group_is_alpha(const std::vector<ExprGroupMember>& members) {
  // An empty group would pass the loop, so it is ruled out here and counts as numeric.
  if (members.empty()) return false;
  for (const ExprGroupMember& m : members) {
    if (!m.alpha) return false;
  }
  return true;
}

bool rpn_row_gives_text(int32_t op) { return op == kRFirst || op == kRLast || op == kRMin || op == kRMax; }

bool rpn_row_alpha(int32_t op, const ExprPage& page, const std::vector<ExprGroupMember>& members, int groupLag, int obs,
                   const std::string& counted, std::string& text, double& number) {
  text.clear();
  number = dNA;
  const int n = static_cast<int>(members.size());
  long present = 0;
  long matches = 0;
  int first = 0, last = 0, low = 0, high = 0;
  std::string firstText, lastText, lowText, highText;
  for (int i = 0; i < n; ++i) {
    const ExprGroupMember& m = members[static_cast<size_t>(i)];
    const int lag = groupLag + m.lag;
    const std::string s = m.alpha && page.HasObs(obs, lag) ? page.AlphaAt(m.alpha, obs + lag) : std::string();
    if (s.empty()) continue;
    ++present;
    if (equal_ignoring_case(s, counted)) ++matches;
    // The first text present seeds both extremes; comparing against the initial empty strings
    // would make the lowest wrong.
    if (present == 1) {
      first = low = high = i + 1;
      firstText = lowText = highText = s;
    } else {
      // Strict comparisons again keep the earliest member among equal texts.
      if (series_fn::CompareText(s, lowText) < 0) {
        low = i + 1;
        lowText = s;
      }
      if (series_fn::CompareText(s, highText) > 0) {
        high = i + 1;
        highText = s;
      }
    }
    last = i + 1;
    lastText = s;
  }
  switch (op) {
    // With no text present the result is an empty text, still reported as text.
    case kRFirst: text = firstText; return true;
    case kRLast: text = lastText; return true;
    case kRMin: text = lowText; return true;
    case kRMax: text = highText; return true;
    case kRIFirst: number = present ? first : dNA; return false;
    case kRILast: number = present ? last : dNA; return false;
    case kRMinI:
    case kRIMin: number = present ? low : dNA; return false;
    case kRMaxI:
    case kRIMax: number = present ? high : dNA; return false;
    case kRObs: number = static_cast<double>(present); return false;
    case kRNas: number = static_cast<double>(n - present); return false;
    // Empty texts were skipped in the loop, so unlike the numeric form this cannot count missing
    // members.
    case kRValCount: number = counted.empty() ? 0.0 : static_cast<double>(matches); return false;
    case kColumns: number = n; return false;
    // Statistics without a meaning for texts, such as sums, give 0 when some text is present and
    // NA otherwise.
    default: number = present ? 0.0 : dNA; return false;
  }
}
