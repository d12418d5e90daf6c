/*
 * Evaluates a weighted nonlinear regression and its derivatives at trial coefficients kept in a
 * private store. Compile turns both sides into programs and fixes the coefficient order in
 * elements_, SelectRows fixes the usable rows, and BuildDerivatives prepares the symbolic
 * derivatives. Residuals needs the first two steps, analytic columns the third as well.
 * SetParameters writes a trial vector into the store, which the programs read through the page
 * view, so each evaluation also changes what Parameters and Store return.
 */
#include "estimation/engine/nls_problem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "estimation/optim/derivative_stepper.h"
#include "lang/expr/rpn_compile.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace nls {

namespace {

// A pending error after an evaluation makes the value NA; a user break stays pending.
bool evaluation_failed() {
  // True covers both outcomes, so a caller has to look at ErrorCode() again: nonzero means a user
  // break and the loop must stop, zero means only this value is lost.
  const int code = ErrorCode();
  if (code == 0) return false;
  if (code != kErrUserBreak) ClearError();
  return true;
}

// out[i] = program at observation obs[i], NA where the evaluation fails; false when a user
// break stops it.
bool eval_rows(const RPNequation& program, const std::vector<int>& obs, Vec& out) {
  out.resize(obs.size());
  for (size_t i = 0; i < obs.size(); ++i) {
    out[i] = program.EvalAt(obs[i]);
    if (evaluation_failed()) {
      out[i] = na_value();
      if (ErrorCode() != 0) return false;
    }
  }
  return true;
}

}  // namespace

// The order of initialisation matters: view_ keeps a reference to store_, and both programs are
// given the address of view_. The name is upper-cased because the view compares names exactly.
NlsProblem::NlsProblem(workfile& page, const std::string& coefName, std::vector<double> store)
    : store_(std::move(store)), view_(page, upper_ascii(coefName), store_), lhs_(&view_), rhs_(&view_) {}

bool NlsProblem::Compile(const std::string& left, const std::string& right) {
  if (!left.empty()) {
    rpn_compile(lhs_, left, 0);
    if (ErrorCode() != 0) return false;
    if (!lhs_.coefList.empty()) {
      SetErrorText(kErrDuplicateSpec, vstring(), vstring("coefficients in the dependent variable"));
      return false;
    }
    lhs_.BindData(true);
  }
  rpn_compile(rhs_, right, 0);
  if (ErrorCode() != 0) return false;
  rhs_.BindData(true);
  std::set<int> used;
  // The set drops repeats and sorts, so uses of elements 2, 0 and 2 leave {0, 2}; theta[j],
  // derivs_[j] and column j all belong to elements_[j].
  for (const RPNOperand& c : rhs_.coefList) used.insert(c.element);
  elements_.assign(used.begin(), used.end());
  return ErrorCode() == 0;
}

bool NlsProblem::SelectRows(sample& smpl, series* weights) {
  const std::vector<int>* index = smpl.GetIndex();
  if (!index) {
    SetError(kErrInternal);
    return false;
  }
  const bool hasLhs = lhs_.EndPosition() > 5;
  weighted_ = weights != nullptr;
  const double* w = weights ? weights->Values() : nullptr;
  const int length = view_.ObsCount();
  std::vector<int> kept;
  for (int t : *index) {
    double y = hasLhs ? lhs_.EvalAt(t) : 0.0;
    if (evaluation_failed()) {
      if (ErrorCode() != 0) return false;
      continue;
    }
    if (!std::isfinite(y)) continue;
    bool ok = true;
    // The fitted side is not evaluated here, only its series values are checked, so the kept rows
    // do not depend on the starting coefficients.
    for (const RPNOperand& op : rhs_.operands) {
      if (op.object.kind != ExprObjectKind::kSeries || !op.object.values) continue;
      const int s = t + op.lag;
      // The range test comes first so that values[s] is not read outside the series: row 0 with
      // lag -1 gives s = -1 and is dropped.
      if (s < 0 || s >= std::min(length, op.object.length) || !view_.HasObs(t, op.lag) ||
          !std::isfinite(op.object.values[s])) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    double wt = 1;
    if (w) {
      wt = w[t];
      if (!std::isfinite(wt)) continue;
      if (wt < 0) {
        SetError(kErrNegativeWeight);
        return false;
      }
    }
    kept.push_back(t);
    dependent_.push_back(y);
    weights_.push_back(wt);
    sqrtW_.push_back(std::sqrt(wt));
  }
  obs_ = kept;
  if (!smpl.SetMaskFromIndex(kept)) return ErrorCode() == 0;
  return ErrorCode() == 0;
}

void NlsProblem::BuildDerivatives(const std::string& left, const std::string& right, const std::string& coefName,
                                  bool analytic) {
  std::vector<std::string> names;
  // Elements count from 0 but are written from 1 in an expression: element 2 of C is named C(3).
  for (int e : elements_) names.push_back(upper_ascii(coefName) + "(" + std::to_string(e + 1) + ")");
  if (!BuildSpecDerivatives(left, right, coefName, names, analytic, derivs_)) return;
  programs_.clear();
  programs_.resize(derivs_.size());
  for (size_t j = 0; j < derivs_.size(); ++j) {
    CoefDerivative& d = derivs_[j];
    if (d.entry != kDerivProgram) continue;
    auto program = std::make_unique<RPNequation>(&view_);
    rpn_compile(*program, d.text, 0);
    if (ErrorCode() != 0) {
      // A derivative the language cannot read is taken numerically.
      ClearError();
      d.entry = kDerivNumeric;
      d.kind = 0;
      continue;
    }
    program->BindData(true);
    programs_[j] = std::move(program);
  }
}

std::string NlsProblem::DerivativeKind() const {
  int analytic = 0;
  for (const CoefDerivative& d : derivs_)
    if (d.entry != kDerivNumeric) ++analytic;
  if (analytic == Coefs()) return "analytic";
  return analytic == 0 ? "numeric" : "mixed";
}

double NlsProblem::Residuals(const Vec& theta, Vec& r) {
  SetParameters(theta);
  const size_t rows = obs_.size();
  if (!eval_rows(rhs_, obs_, r)) return na_value();
  bool bad = false;
  for (size_t i = 0; i < rows; ++i) {
    // r holds the fitted value until this line replaces it: weight 4, actual 5 and fitted 3 give 2
    // * (5 - 3) = 4.
    r[i] = sqrtW_[i] * (dependent_[i] - r[i]);
    if (!std::isfinite(r[i])) bad = true;
  }
  if (!bad && projection_) r = projection_->Whitened(r);
  double ssr = 0;
  for (double v : r) ssr += v * v;
  return bad ? na_value() : ssr;
}

void NlsProblem::AnalyticColumns(const Vec& theta, std::vector<const double*>& columns) {
  SetParameters(theta);
  const size_t rows = obs_.size();
  const size_t k = elements_.size();
  columnStore_.resize(k);
  columns.assign(k, nullptr);
  for (size_t j = 0; j < k && j < derivs_.size(); ++j) {
    const CoefDerivative& d = derivs_[j];
    if (d.entry == kDerivNumeric) continue;
    Vec& col = columnStore_[j];
    if (d.entry == kDerivConstant) col.assign(rows, d.constant);
    else if (!eval_rows(*programs_[j], obs_, col)) return;
    // The residual is actual minus fitted, hence the minus sign: a constant derivative of 1 at
    // weight 4 becomes -2.
    for (size_t i = 0; i < rows; ++i) col[i] *= -sqrtW_[i];
    if (projection_) col = projection_->Whitened(col);
    // The pointer refers to columnStore_, so it holds only until the next call rebuilds the
    // columns.
    columns[j] = col.data();
  }
}

bool NlsProblem::Jacobian(const Vec& theta, bool numericOnly, Vec& J) {
  const int rows = ResidualCount();
  const int k = Coefs();
  DerivativeStepper stepper;
  stepper.InitJacobian(rows, k, 1, numericOnly ? 0 : 2, DerivativeStepper::kMachinePrecision, false,
                       DerivativeStepper::kMachinePrecision, 1.0);
  Vec x = theta;
  Vec r;
  Residuals(x, r);
  std::vector<const double*> columns(static_cast<size_t>(k), nullptr);
  if (!numericOnly) AnalyticColumns(x, columns);
  // The stepper puts the next trial point in x and takes the residuals found there on the
  // following call, so r must be refreshed in between.
  while (stepper.JacobianStep(x, r, &columns)) {
    Residuals(x, r);
    if (ErrorCode() != 0) return false;
  }
  // The store may still hold the last trial point, so theta is written back.
  SetParameters(theta);
  J = stepper.Jacobian();
  return ErrorCode() == 0;
}

}  // namespace nls
