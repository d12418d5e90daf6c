/*
 * Computes the Wald statistics of a set of restrictions and lays them out as a table. WaldTest
 * evaluates the restriction text, passes the result to ComputeWaldStatistics, and then writes from
 * top to bottom with one running row counter, leaving out the rows of statistics that do not
 * exist. Restrictions that repeat each other are not an error: their statistics become NA and the
 * table says why. A pending error, before or during the work, gives a null table.
 */
#include "estimation/diagnostics/wald_test.h"

#include <cmath>

#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/dense_table.h"
#include "output/tables/table_flags.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::trim_white_space;

namespace {

// Relative to the largest diagonal entry, so multiplying the whole matrix by a constant does not
// change the verdict.
constexpr double kSingularTolerance = 1e-12;

// x' A^-1 x by Gauss-Jordan elimination with partial pivoting; false when A is singular.
bool inverse_quadratic_form(std::vector<double> a, std::vector<double> x, int q, double& out) {
  double scale = 0;
  for (int i = 0; i < q; ++i) scale = std::max(scale, std::fabs(a[i * q + i]));
  if (!(scale > 0)) return false;
  std::vector<double> y(x);
  for (int c = 0; c < q; ++c) {
    int p = c;
    for (int r = c + 1; r < q; ++r)
      if (std::fabs(a[r * q + c]) > std::fabs(a[p * q + c])) p = r;
    // Written as a negated comparison so that a NaN pivot also counts as singular.
    if (!(std::fabs(a[p * q + c]) > kSingularTolerance * scale)) return false;
    if (p != c) {
      for (int j = 0; j < q; ++j) std::swap(a[c * q + j], a[p * q + j]);
      // Swapping rows reorders the equations, not the unknowns, so y follows and x does not.
      std::swap(y[c], y[p]);
    }
    // Clears the column above the pivot as well as below, which leaves a diagonal matrix and needs
    // no back substitution.
    for (int r = 0; r < q; ++r) {
      if (r == c) continue;
      const double m = a[r * q + c] / a[c * q + c];
      for (int j = c; j < q; ++j) a[r * q + j] -= m * a[c * q + j];
      y[r] -= m * y[c];
    }
  }
  // With A = (0.04, 0.01; 0.01, 0.09) and x = (-0.2, -0.4), elimination leaves the diagonal 0.04,
  // 0.0875 and y = (-0.16, -0.35). The sum is 0.8 + 1.6 = 2.4.
  out = 0;
  for (int i = 0; i < q; ++i) out += x[i] * y[i] / a[i * q + i];
  return true;
}

// The line takes a row of its own, so the counter moves on.
void rule(DenseTable& t, int& row) { t.SetRowLineFlag(row++, 1); }

}  // namespace

WaldStatistics ComputeWaldStatistics(const WaldRestrictions& r, int n, int k) {
  WaldStatistics s;
  const int q = r.Count();
  s.q = q;
  for (int i = 0; i < q; ++i) {
    const double v = r.covariance[static_cast<size_t>(i * q + i)];
    // A negative or NaN variance gives an NA standard error.
    s.stdErrors.push_back(v >= 0 ? std::sqrt(v) : dNA);
  }
  if (q < 1) return s;
  double w = 0;
  s.singular = !inverse_quadratic_form(r.covariance, r.values, q, w);
  s.chiSquare = s.singular ? dNA : w;
  s.chiProb = s.singular ? dNA : chisq_pvalue(w, q);
  // n = 20 and k = 3 give 17 degrees of freedom; n = k = 0 skips both F and t.
  if (k < n) {
    s.hasF = true;
    s.df2 = n - k;
    s.f = s.singular ? dNA : w / q;
    s.fProb = s.singular ? dNA : fdist_pvalue(s.f, q, s.df2);
    if (q == 1 && !s.singular) {
      s.hasT = true;
      // For one restriction F equals t squared, so the root loses the sign and the value of g
      // restores it: g = -1.32 with F = 30.25 gives t = -5.5.
      s.t = std::sqrt(s.f) * (r.values[0] > 0 ? 1 : -1);
      s.tProb = tdist_pvalue2(s.t, s.df2);
    }
  }
  return s;
}

std::unique_ptr<DenseTable> WaldTest(WaldRequest& request) {
  if (ErrorCode()) return nullptr;
  const std::string text = trim_white_space(ExpandCoefRefs(request.restrictions, request.coefNames));
  if (ErrorCode()) return nullptr;
  WaldRestrictions r;
  if (!EvaluateRestrictions(text, request.covariance, request.coefNames, request.coefs, false,
                            WaldDerivativeOptionsFrom(request.options), r))
    return nullptr;
  // Written back only after the evaluation succeeded, so a failed request keeps its original text.
  request.restrictions = text;
  const int k = request.coefCount < 1 ? static_cast<int>(request.coefNames.size()) : request.coefCount;
  // Without observations k is passed as 0 too, which leaves the chi-square alone.
  const WaldStatistics s = ComputeWaldStatistics(r, request.observations, request.observations > 0 ? k : 0);
  const int q = s.q;

  using namespace cellflag;
  // The 20 rows beyond the q restrictions hold headings, lines, statistics and notes; HideRowsFrom
  // hides what is left over.
  auto t = std::make_unique<DenseTable>(4, q + 20, 100);
  t->SetColWidth(0, 150);
  t->SetColWidth(2, 120);
  t->SetColWidth(3, 100);
  int row = 0;
  t->PutString(0, row++, "Wald Test:", kJustLeft);
  if (!request.title.empty()) t->PutString(0, row++, request.title, kJustLeft);
  rule(*t, row);
  t->PutString(0, row, "Test Statistic", kJustLeft);
  t->PutString(1, row, "Value", kJustCentre);
  t->PutString(2, row, "df", kJustCentre);
  t->PutString(3, row++, "Probability", kJustCentre);
  rule(*t, row);
  if (s.hasT) {
    t->PutString(0, row, "t-statistic", kJustLeft);
    t->PutNumber(1, row, s.t, -9.0f, kJustRight);
    t->PutNumber(2, row, s.df2, 9.0f, kJustRight);
    t->PutNumber(3, row++, s.tProb, 9.4f, kJustRight);
  }
  if (s.hasF) {
    t->PutString(0, row, "F-statistic", kJustLeft);
    t->PutNumber(1, row, s.f, -9.0f, kJustRight);
    t->PutString(2, row, "(" + std::to_string(q) + ", " + std::to_string(s.df2) + ")", kJustCentre);
    t->PutNumber(3, row++, s.fProb, 9.4f, kJustRight);
  }
  t->PutString(0, row, "Chi-square", kJustLeft);
  t->PutNumber(1, row, s.chiSquare, -9.0f, kJustRight);
  t->PutNumber(2, row, q, 9.0f, kJustRight);
  t->PutNumber(3, row++, s.chiProb, 9.4f, kJustRight);
  rule(*t, row);
  if (s.singular) {
    t->PutWrappedText(row, "Restriction variance cannot be computed. Restrictions may not be unique.");
    ++row;
  }
  ++row;
  t->PutWrappedText(row, "Null Hypothesis: " + text);
  ++row;
  t->PutString(0, row++, "Null Hypothesis Summary:", kJustLeft);
  rule(*t, row);
  t->PutString(0, row, "Normalized Restriction (= 0)", kJustLeft);
  t->PutString(2, row, "Value", kJustCentre);
  t->PutString(3, row++, "Std. Err.", kJustCentre);
  rule(*t, row);
  for (int i = 0; i < q; ++i) {
    const std::string& shown = r.normalized[static_cast<size_t>(i)];
    // For a blank text find_first_not_of returns npos, which substr would reject by throwing; the
    // minimum turns it into an empty string.
    t->PutString(0, row, shown.substr(std::min(shown.find_first_not_of(' '), shown.size())), kJustLeft);
    t->PutNumber(2, row, r.values[static_cast<size_t>(i)], -9.0f, kJustRight);
    t->PutNumber(3, row++, s.stdErrors[static_cast<size_t>(i)], -9.0f, kJustRight);
  }
  rule(*t, row);
  const std::string derivatives = WaldDerivativeOptionsFrom(request.options).fast ? "Fast" : "Accurate";
  // Linearity is tested first, so a linear set does not mention how its derivatives were computed.
  if (r.linear) {
    t->PutString(0, row++, "Restrictions are linear in coefficients.", kJustLeft);
  } else if (r.analytic) {
    t->PutWrappedText(row, "Delta method computed using analytic derivatives.");
    ++row;
    if (r.numericUsed) t->PutString(0, row++, derivatives + " numeric derivatives used where necessary.", kJustLeft);
  } else {
    t->PutWrappedText(row, "Delta method computed using " + derivatives + " numeric derivatives.");
    ++row;
  }
  if (!r.note.empty()) t->PutString(0, row++, r.note, kJustLeft);
  t->HideRowsFrom(row);
  if (ErrorCode()) return nullptr;
  return t;
}
