// The largest relative difference of two vectors (@DIFFNORM) and the forecast accuracy
// statistics of two series over the current or a given sample (@RMSE, @MAE, @MAPE, @SMAPE, @THEIL, @THEIL2,
// @MSE).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"

namespace {

// Lower bound for the divisor in the relative difference, used when no third argument is given.
constexpr double kDefaultTolerance = 1e-7;

enum Id : int { kDiffNorm = 1734, kRmse = 1735, kMae = 1736, kMape = 1737, kTheil = 1738, kTheil2 = 1739, kSmape = 1740, kMse = 1741 };

// Gives the largest |x - y| / max(|x|, |y|, tol) over the pairs. For 100 against 101 the ratio is
// 1 / 101, about 0.0099; for two zeros the tolerance keeps the divisor above zero and the ratio is
// 0.
ObjectRef diffnorm_function(Node& node) {
  if (!evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  if (!check_argument_count(node, 2, 3)) return {};
  try {
    ArgList args(node);
    const Vector* a = args.VectorArg(0);
    const Vector* b = args.VectorArg(1);
    // Only plain column vectors pass; the first operand of another kind is the one reported.
    if (a->TypeCode() != kObjVector || b->TypeCode() != kObjVector) {
      function_operand_error(a->TypeCode() != kObjVector ? a->TypeCode() : b->TypeCode(), kObjVector);
      return {};
    }
    if (a->Length() != b->Length()) {
      SetError(kErrSizesDoNotMatch);
      return {};
    }
    double tol = kDefaultTolerance;
    if (args.Has(2)) {
      const ObjectRef& t = args.Get(2);
      if (!object_ref_is_number(t)) {
        SetError(kErrIllegalSample);
        return {};
      }
      tol = object_ref_number(t);
    }
    double worst = 0;
    for (int i = 0; i < a->Length(); ++i) {
      const double x = (*a)[i], y = (*b)[i];
      // Pairs with an NA on either side are left out, so vectors without a complete pair give 0.
      if (IsNA(x) || IsNA(y)) continue;
      const double ratio = std::fabs(x - y) / std::max({std::fabs(x), std::fabs(y), tol});
      worst = std::max(worst, ratio);
    }
    return ObjectRef{scalar_ring_next(worst), 0};
  } catch (const NodeArgumentError&) {
    return {};
  }
}

// A series argument, optionally written name(k).
const series* series_argument(Node& node, int i, ObjectRef& value, int& offset) {
  offset = 0;
  Node* child = node.Child(i);
  // For x(-1) the name is evaluated alone and -1 becomes the offset, so the values can later be
  // read shifted. When the name is not a series, the reference is released and the whole argument
  // is evaluated in the ordinary way. The caller releases value, also when null is returned.
  if (child && child->kind == kNodeElementRef && child->ChildCount() == 2 && child->Child(0)) {
    value = evaluate_node(*child->Child(0));
    if (!ErrorCode() && dynamic_cast<series*>(value.obj)) offset = eval_arg_int(*child, 1, 0, true);
    else object_ref_release(value);
    if (ErrorCode()) return nullptr;
  }
  if (!value.obj) value = eval_arg(node, i, true);
  if (ErrorCode()) return nullptr;
  const auto* s = dynamic_cast<const series*>(value.obj);
  if (!s || s->IsAlpha()) {
    function_operand_error(object_ref_type(value), kObjSeries);
    return nullptr;
  }
  return s;
}

// One NA in either series makes the whole statistic NA, as does an empty sample. For x = 110, 90
// and y = 100, 100 the differences are 10 and -10, so kMse gives 200 / 2 = 100, kRmse 10, kMae 10
// and kMape 100 * 0.2 / 2 = 10. The relative errors are measured against y, so the two series
// cannot be swapped.
double accuracy(int id, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& previous) {
  const double n = static_cast<double>(x.size());
  if (x.empty()) return dNA;
  for (size_t t = 0; t < x.size(); ++t)
    if (IsNA(x[t]) || IsNA(y[t])) return dNA;
  double sum = 0, sx = 0, sy = 0, num = 0, den = 0;
  for (size_t t = 0; t < x.size(); ++t) {
    const double d = x[t] - y[t];
    switch (id) {
      case kRmse: case kMse: case kTheil: sum += d * d; break;
      case kMae: sum += std::fabs(d); break;
      case kMape: sum += std::fabs(x[t] / y[t] - 1); break;
      case kSmape: sum += std::fabs(d) / ((std::fabs(y[t]) + std::fabs(x[t])) / 2); break;
      default: break;
    }
    sx += x[t] * x[t];
    sy += y[t] * y[t];
    // Compares the error of x with that of repeating the previous y, both relative to that
    // previous value. With previous 100, y 110 and x 105 the terms are 0.0025 and 0.01, which
    // gives sqrt(0.25) = 0.5. An observation without a previous value adds to neither sum.
    if (id == kTheil2 && !IsNA(previous[t])) {
      num += std::pow((x[t] - y[t]) / previous[t], 2);
      den += std::pow((previous[t] - y[t]) / previous[t], 2);
    }
  }
  switch (id) {
    case kMse: return sum / n;
    case kRmse: return std::sqrt(sum / n);
    case kMae: return sum / n;
    case kMape: case kSmape: return 100 * sum / n;
    case kTheil: return std::sqrt(sum) / (std::sqrt(sx) + std::sqrt(sy));
    default: return std::sqrt(num / den);
  }
}

ObjectRef accuracy_function(Node& node) {
  if (!evaluator_host().CurrentPage()) {
    SetError(kErrNoWorkfile);
    return {};
  }
  if (!check_argument_count(node, 2, 3)) return {};
  ObjectRef xv, yv, over;
  int kx = 0, ky = 0;
  // Each later argument is evaluated only if the one before it succeeded; references not reached
  // stay empty and can still be released below.
  const series* xs = series_argument(node, 0, xv, kx);
  const series* ys = xs ? series_argument(node, 1, yv, ky) : nullptr;
  if (ys && node.ChildCount() > 2) over = eval_arg_sample(node, 2, true);
  double result = dNA;
  if (xs && ys && !ErrorCode()) {
    const auto* within = dynamic_cast<const sample*>(over.obj);
    std::vector<int> obs;
    // This call also fills obs, the observation numbers that the three value lists are matched to
    // by position.
    const std::vector<double> xa = series_sample_values(*xs, kx, &obs, within);
    const std::vector<double> ya = series_sample_values(*ys, ky, nullptr, within);
    // One further period back than y itself, so entry t holds the value preceding ya[t].
    const std::vector<double> yPrev = series_sample_values(*ys, ky - 1, nullptr, within);
    const workfile* page = xs->Page();
    std::vector<double> x, y, previous;
    for (size_t t = 0; t < obs.size(); ++t) {
      // The sample narrows to the observations where both lagged series exist.
      if (page && (!page->HasObs(obs[t], kx) || !page->HasObs(obs[t], ky))) continue;
      // A previous value counts only if the preceding observation is in the sample too: with
      // observations 3, 4 and 7 only 4 has one.
      const bool previousInSample = t > 0 && obs[t - 1] == obs[t] - 1;
      x.push_back(xa[t]);
      y.push_back(ya[t]);
      previous.push_back(previousInSample ? yPrev[t] : dNA);
    }
    result = accuracy(node.kind, x, y, previous);
  }
  // The series and sample pointers used above point into these references, so the release has to
  // wait until the statistic is computed.
  object_ref_release(xv);
  object_ref_release(yv);
  object_ref_release(over);
  if (ErrorCode()) return {};
  return ObjectRef{scalar_ring_next(result), 0};
}

}  // namespace

void register_accuracy_functions() {
  register_function_family({kDiffNorm}, diffnorm_function);
  register_function_family({kRmse, kMae, kMape, kTheil, kTheil2, kSmape, kMse}, accuracy_function);
}
