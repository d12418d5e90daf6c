// Running totals along the elements, removal of a mean or a linear trend, trimmed means and the
// trend fit summaries (intercept and slope by position, or by observation over a sample).
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/operand_errors.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "lang/command/function_args.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/function_series_values.h"
#include "lang/command/matrix_functions.h"
#include "lang/expr/rpn_statistics.h"

namespace {

// Computes running totals, demeaned or detrended copies, line fits and trimmed means. The numeric
// helpers work on plain arrays of doubles, and the handlers pass them either an object's whole
// storage or one column at a time, columns lying one after another. Functions that return changed
// elements work on a copy, so the operand keeps its values. Series operands are first read into
// vectors through series_sample_values, optionally over a sample. Errors travel in the shared
// error state, which is tested before a result is handed back.
enum Id : int {
  kColCumProd = 1501, kColCumSum = 1502, kColCumSumSq = 1503, kCumProd = 1540, kCumSum = 1541, kCumSumSq = 1542,
  kColDemean = 1516, kColDetrend = 1517, kCIntercept = 1519, kCTrendCoef = 1524, kDemean = 1546, kDetrend = 1548,
  kIntercept = 1792, kTrendCoef = 1793, kCTrMean = 1525, kTrMean = 1673,
};

// Both members stay NA unless a fit succeeds, so callers can return them unchecked as the answer
// for too little data.
struct TrendFit {
  double intercept = dNA;
  double slope = dNA;
};

// Least-squares line through the non-NA values against their positions t = 0, 1, 2, ...
TrendFit trend_fit(const double* y, int n, const double* t = nullptr) {
  double sy = 0, st = 0, syt = 0, stt = 0;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (IsNA(y[i])) continue;
    // A skipped NA still uses up its position: (1, NA, 5) is fitted at t = 0 and 2, which gives
    // slope 2 and intercept 1.
    const double ti = t ? t[i] : i;
    sy += y[i];
    st += ti;
    syt += y[i] * ti;
    stt += ti * ti;
    ++m;
  }
  TrendFit fit;
  // With a single value the slope's denominator is 0, and with none the means divide by 0, so the
  // fit stays NA.
  if (m <= 1) return fit;
  fit.slope = (syt - sy * st / m) / (stt - st * st / m);
  fit.intercept = sy / m - fit.slope * st / m;
  return fit;
}

// Subtracts the fitted line in place, using the same index positions as the fit. For (1, 2, 6) the
// line is 0.5 + 2.5t, leaving (0.5, -1, 0.5).
void detrend(double* y, int n) {
  const TrendFit fit = trend_fit(y, n);
  // With fewer than two usable values there is no line, and the data stay as they are.
  if (IsNA(fit.slope) || IsNA(fit.intercept)) return;
  for (int i = 0; i < n; ++i)
    if (!IsNA(y[i])) y[i] -= fit.intercept + fit.slope * i;
}

// Subtracts the mean of the non-NA values in place and leaves NA elements alone: (1, NA, 5) has
// mean 3 and becomes (-2, NA, 2).
void demean(double* y, int n) {
  double sum = 0;
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (!IsNA(y[i])) {
      sum += y[i];
      ++m;
    }
  if (m == 0) return;
  const double mean = sum / m;
  for (int i = 0; i < n; ++i)
    if (!IsNA(y[i])) y[i] -= mean;
}

// Overwrites each element with the total so far. For (2, 3, 4) the sums are 2, 5, 9, the products
// 2, 6, 24 and the sums of squares 4, 13, 29.
void running(double* y, int n, int id) {
  double acc = 0;
  for (int i = 0; i < n; ++i) {
    if (IsNA(acc) || IsNA(y[i])) {
      // An NA is carried on to the end of the run: the sums of (1, NA, 3) are 1, NA, NA. The
      // demeaning and fitting helpers skip NA instead.
      acc = dNA;
    } else if (id == kCumProd || id == kColCumProd) {
      // acc starts at 0 for the sums, so a product has to be seeded with the first element or it
      // would stay 0.
      acc = i == 0 ? y[i] : acc * y[i];
    } else {
      acc += id == kCumSumSq || id == kColCumSumSq ? y[i] * y[i] : y[i];
    }
    y[i] = acc;
  }
}

// A sym is not among these kinds. The column loops rely on full columns of Rows() elements, which
// a sym's packed half does not have.
bool is_matrix_kind(int kind) {
  return kind == kObjMatrix || kind == kObjVector || kind == kObjCoef || kind == kObjRowVector;
}

// Copy of a matrix-kind argument: vectors keep their orientation unless a matrix is wanted.
BaseMatrix* copy_of(const BaseMatrix& m, bool matrixWanted) {
  const int kind = m.TypeCode();
  // A coef comes out as an ordinary column vector, and only a row vector clears the orientation
  // flag. Labels are carried over in the matrix branch alone.
  if (!matrixWanted && (kind == kObjVector || kind == kObjRowVector || kind == kObjCoef)) {
    auto* out = new Vector(m.Length(), kind != kObjRowVector, false);
    std::copy(m.begin(), m.end(), out->begin());
    return out;
  }
  auto* out = new Matrix(m.Cols(), m.Rows(), false);
  std::copy(m.begin(), m.end(), out->begin());
  out->CopyLabelsFrom(m);
  return out;
}

ObjectRef running_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  BaseMatrix* out = nullptr;
  // This accepts fewer kinds than is_matrix_kind: a coef or row vector ends in the error below.
  if (kind == kObjMatrix || kind == kObjVector) {
    const BaseMatrix& m = *as_matrix(v.obj);
    out = copy_of(m, kind == kObjMatrix);
    // The column ids matter only for a matrix; a vector is run through in full under either form.
    // For a matrix, the other ids continue the total from one column into the next.
    const bool byColumn = id == kColCumSum || id == kColCumSumSq || id == kColCumProd;
    if (byColumn && kind == kObjMatrix)
      for (int j = 0; j < out->Cols(); ++j) running(out->Payload() + static_cast<size_t>(j) * out->Rows(), out->Rows(), id);
    else
      running(out->Payload(), out->Length(), id);
  } else {
    SetErrorText(operand_error_code('('), capitalised_type_word(v.obj ? kind : 227), "matrix or vector");
  }
  object_ref_release(v);
  // out is still null if the operand was of the wrong kind, and deleting null is harmless.
  if (ErrorCode()) {
    delete out;
    return {};
  }
  return ObjectRef{out, 1};
}

ObjectRef removal_function(Node& node) {
  const int id = node.kind;
  if (!check_argument_count(node, 1, 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  BaseMatrix* out = nullptr;
  if (is_matrix_kind(kind)) {
    const bool byColumn = id == kColDemean || id == kColDetrend;
    // The column forms ask for a Matrix whatever the operand, while the others keep a vector a
    // vector.
    out = copy_of(*as_matrix(v.obj), byColumn);
    const bool mean = id == kDemean || id == kColDemean;
    if (byColumn) {
      for (int j = 0; j < out->Cols(); ++j) {
        // The offset is multiplied in size_t so that a large matrix cannot overflow int. With 10
        // rows, column j = 2 starts at element 20.
        double* column = out->Payload() + static_cast<size_t>(j) * out->Rows();
        mean ? demean(column, out->Rows()) : detrend(column, out->Rows());
      }
    } else {
      mean ? demean(out->Payload(), out->Length()) : detrend(out->Payload(), out->Length());
    }
  } else {
    function_operand_error(v.obj ? kind : 227, kObjMatrix);
  }
  object_ref_release(v);
  if (ErrorCode()) {
    delete out;
    return {};
  }
  return ObjectRef{out, 1};
}

ObjectRef column_trend_function(Node& node) {
  if (!check_argument_count(node, 1, 1)) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  if (!is_matrix_kind(kind)) {
    function_operand_error(v.obj ? kind : 227, kObjMatrix);
    object_ref_release(v);
    return {};
  }
  const BaseMatrix& m = *as_matrix(v.obj);
  // A row vector is read as one row of Length() columns. Each column then holds a single value,
  // for which trend_fit gives NA.
  const int rows = kind == kObjRowVector ? 1 : m.Rows();
  const int cols = kind == kObjRowVector ? m.Length() : m.Cols();
  auto* out = new Vector(cols, true, false);
  for (int j = 0; j < cols; ++j) {
    const TrendFit fit = trend_fit(m.Payload() + static_cast<size_t>(j) * rows, rows);
    (*out)[j] = node.kind == kCIntercept ? fit.intercept : fit.slope;
  }
  object_ref_release(v);
  return ObjectRef{out, 1};
}

// The first argument; x(k) of a series is the series read k observations on.
ObjectRef series_or_value_argument(Node& node, int& offset) {
  Node* first = node.Child(0);
  ObjectRef v;
  offset = 0;
  // The node is inspected before evaluation, because x(k) means a shift for a series but an
  // element for other objects. Only x is evaluated here. If it is not a series it is released, and
  // the whole x(k) is evaluated further down, which depends on the release leaving v.obj null.
  if (first && first->kind == kNodeElementRef && first->ChildCount() == 2 && first->Child(0)) {
    v = evaluate_node(*first->Child(0));
    if (!ErrorCode() && dynamic_cast<series*>(v.obj)) offset = eval_arg_int(*first, 1, 0, true);
    else object_ref_release(v);
    if (ErrorCode()) {
      object_ref_release(v);
      return {};
    }
  }
  if (!v.obj) v = eval_arg(node, 0, true);
  return v;
}

ObjectRef trend_function(Node& node) {
  if (!check_argument_count(node, 1, 2)) return {};
  int offset = 0;
  ObjectRef v = series_or_value_argument(node, offset);
  if (ErrorCode()) return {};
  TrendFit fit;
  const int kind = object_ref_type(v);
  if (is_matrix_kind(kind)) {
    // The second argument is a sample, which applies to series only. A matrix kind is fitted over
    // its whole storage as one run.
    if (node.ChildCount() > 1) SetError(kErrTooManyArguments);
    else fit = trend_fit(as_matrix(v.obj)->Payload(), as_matrix(v.obj)->Length());
  } else if (auto* s = dynamic_cast<const series*>(v.obj); s && !s->IsAlpha()) {
    ObjectRef over = node.ChildCount() > 1 ? eval_arg_sample(node, 1, true) : ObjectRef{};
    if (!ErrorCode()) {
      std::vector<int> observations;
      const std::vector<double> y =
          series_sample_values(*s, offset, &observations, dynamic_cast<const sample*>(over.obj));
      // The observation numbers serve as t, so gaps in the sample keep their width. Values 10 and
      // 14 at observations 5 and 7 give slope 2 and intercept 0.
      const std::vector<double> t(observations.begin(), observations.end());
      fit = trend_fit(y.data(), static_cast<int>(y.size()), t.data());
    }
    object_ref_release(over);
  } else {
    function_operand_error(v.obj ? kind : 227, kObjSeries);
  }
  object_ref_release(v);
  if (ErrorCode()) return {};
  return ObjectRef{scalar_ring_next(node.kind == kIntercept ? fit.intercept : fit.slope), 0};
}

// The p-percent trimmed mean of the non-NA values.
double trimmed_mean_of(const double* begin, const double* end, double p) {
  // NA values are dropped first, so the percentage applies to the usable values only.
  std::vector<double> values;
  for (const double* x = begin; x != end; ++x)
    if (!IsNA(*x)) values.push_back(*x);
  return trimmed_mean(std::move(values), p);
}

// The trimmed percentage: error 3101 outside (0, 50).
double trim_percent(Node& node, int i) {
  const double p = eval_arg_double(node, i, dNA, true);
  // Written as a negated range, the test also rejects a NaN, for which both comparisons are false.
  // The value is returned even on error, so callers test ErrorCode before using it.
  if (!ErrorCode() && !(p > 0 && p < 50)) SetError(kErrTrimPercent);
  return p;
}

ObjectRef column_trimmed_mean_function(Node& node) {
  if (!check_argument_count(node, 2, 2)) return {};
  // The percentage is read before the operand, so a bad one returns with nothing to release.
  // trimmed_mean_function reads them the other way round and must release v on that path.
  const double p = trim_percent(node, 1);
  if (ErrorCode()) return {};
  ObjectRef v = eval_arg(node, 0, true);
  if (ErrorCode()) return {};
  const int kind = object_ref_type(v);
  if (!is_matrix_kind(kind)) {
    function_operand_error(v.obj ? kind : 227, kObjMatrix);
    object_ref_release(v);
    return {};
  }
  const BaseMatrix& m = *as_matrix(v.obj);
  const int rows = kind == kObjRowVector ? 1 : m.Rows();
  const int cols = kind == kObjRowVector ? m.Length() : m.Cols();
  auto* out = new Vector(cols, true, false);
  for (int j = 0; j < cols; ++j) {
    const double* column = m.Payload() + static_cast<size_t>(j) * rows;
    (*out)[j] = trimmed_mean_of(column, column + rows, p);
  }
  object_ref_release(v);
  return ObjectRef{out, 1};
}

ObjectRef trimmed_mean_function(Node& node) {
  if (!check_argument_count(node, 2, 3)) return {};
  int offset = 0;
  ObjectRef v = series_or_value_argument(node, offset);
  if (ErrorCode()) return {};
  const double p = trim_percent(node, 1);
  double result = dNA;
  if (ErrorCode()) {
    object_ref_release(v);
    return {};
  }
  const int kind = object_ref_type(v);
  if (is_matrix_kind(kind)) {
    if (node.ChildCount() > 2) SetError(kErrTooManyArguments);
    else result = trimmed_mean_of(as_matrix(v.obj)->begin(), as_matrix(v.obj)->end(), p);
  } else if (auto* s = dynamic_cast<const series*>(v.obj); s && !s->IsAlpha()) {
    // The percentage is the second argument here, which moves the sample to third place, one later
    // than in trend_function.
    ObjectRef over = node.ChildCount() > 2 ? eval_arg_sample(node, 2, true) : ObjectRef{};
    if (!ErrorCode()) {
      const std::vector<double> y =
          series_sample_values(*s, offset, nullptr, dynamic_cast<const sample*>(over.obj));
      result = trimmed_mean_of(y.data(), y.data() + y.size(), p);
    }
    object_ref_release(over);
  } else {
    function_operand_error(v.obj ? kind : 227, kObjSeries);
  }
  object_ref_release(v);
  if (ErrorCode()) return {};
  return ObjectRef{scalar_ring_next(result), 0};
}

}  // namespace

void register_running_functions() {
  // running treats an id that is neither a product nor a sum of squares as a plain sum, so a new
  // id in this family needs its own branch there.
  register_function_family({kColCumProd, kColCumSum, kColCumSumSq, kCumProd, kCumSum, kCumSumSq}, running_function);
  register_function_family({kColDemean, kColDetrend, kDemean, kDetrend}, removal_function);
  register_function_family({kCIntercept, kCTrendCoef}, column_trend_function);
  register_function_family({kIntercept, kTrendCoef}, trend_function);
  register_function_family({kCTrMean}, column_trimmed_mean_function);
  register_function_family({kTrMean}, trimmed_mean_function);
}
