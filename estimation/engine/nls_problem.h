#pragma once
// The problem of nonlinear least squares for an expression specification: the compiled
// dependent and fitted expressions over the workfile page with the coefficient vector replaced
// by the estimation's own parameter store, the usable observations and their weights, the
// symbolic derivatives compiled per coefficient, the weighted residuals and their derivatives.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "estimation/engine/instrument_basis.h"
#include "estimation/engine/spec_derivatives.h"
#include "estimation/optim/dense_ops.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/workfile_expr_page.h"

class workfile;
class sample;
class series;

namespace nls {

using optim::Vec;

// The workfile page as the expression engine sees it, with the coefficient vector replaced by
// the estimation's own parameter store: trial values never touch the workfile's vector, and two
// estimations on different threads never share one.
class CoefOverlayPage : public ExprPage {
public:
  CoefOverlayPage(workfile& page, std::string coefName, std::vector<double>& store)
      : base_(page), coefName_(std::move(coefName)), store_(store) {}
  int ObsCount() const override { return base_.ObsCount(); }
  int CrossSections() const override { return base_.CrossSections(); }
  bool HasObs(int i, int k) const override { return base_.HasObs(i, k); }
  int PeriodPosition(int row) const override { return base_.PeriodPosition(row); }
  int PositionInSection(int row) const override { return base_.PositionInSection(row); }
  int SectionOf(int row) const override { return base_.SectionOf(row); }
  int FrequencyCode() const override { return base_.FrequencyCode(); }
  int PeriodsPerYear() const override { return base_.PeriodsPerYear(); }
  int SeasonOf(int row) const override { return base_.SeasonOf(row); }
  DatePair ObsDate(int row, bool end) const override { return base_.ObsDate(row, end); }
  // A series name answered by a buffer of the caller's (a forecast path, a shock); the buffer
  // must outlive the page and keep its storage.
  void OverrideSeries(const std::string& name, std::vector<double>& values) { overrides_.emplace_back(name, &values); }
  ExprObjectRef Find(const std::string& name) override {
    for (const auto& [overridden, values] : overrides_)
      if (name == overridden) {
        ExprObjectRef ref;
        ref.kind = ExprObjectKind::kSeries;
        ref.handle = values;
        ref.values = values->data();
        ref.length = static_cast<int>(values->size());
        return ref;
      }
    if (name == coefName_) {
      ExprObjectRef ref;
      ref.kind = ExprObjectKind::kCoefVector;
      ref.handle = &store_;
      ref.values = store_.data();
      ref.length = static_cast<int>(store_.size());
      ref.readOnly = true;
      return ref;
    }
    return base_.Find(name);
  }
  ExprObjectRef CreateSeries(const std::string&, bool) override { return ExprObjectRef(); }
  ExprObjectRef MissingSeries() override { return base_.MissingSeries(); }
  bool Delete(void*) override { return false; }
  std::string AlphaAt(void* handle, int row) const override { return base_.AlphaAt(handle, row); }
  void SetAlphaAt(void*, int, const std::string&) override {}
  bool SampleIncludes(void* handle, int row) const override { return base_.SampleIncludes(handle, row); }
  int CurrentSampleCount() const override { return base_.CurrentSampleCount(); }

private:
  WorkfileExprPage base_;
  std::string coefName_;
  std::vector<double>& store_;
  std::vector<std::pair<std::string, std::vector<double>*>> overrides_;
};

class NlsProblem {
public:
  NlsProblem(workfile& page, const std::string& coefName, std::vector<double> store);

  bool Compile(const std::string& left, const std::string& right);
  bool SelectRows(sample& smpl, series* weights);
  void BuildDerivatives(const std::string& left, const std::string& right, const std::string& coefName, bool analytic);

  int Rows() const { return static_cast<int>(obs_.size()); }
  // Two-stage fits: with a basis the residuals and their derivative columns are whitened
  // projections on the instruments (L^-1 Z'r, one per kept instrument), so that their sum of
  // squares is r'Pr; null restores the row residuals.
  void SetProjection(const InstrumentBasis* basis) { projection_ = basis; }
  // The length of the residual vector the optimisers see.
  int ResidualCount() const { return projection_ ? projection_->Rank() : Rows(); }
  int Coefs() const { return static_cast<int>(elements_.size()); }
  const std::vector<int>& Elements() const { return elements_; }
  const std::vector<int>& Obs() const { return obs_; }
  const Vec& Dependent() const { return dependent_; }
  const Vec& Weights() const { return weights_; }
  bool Weighted() const { return weighted_; }
  bool HasIntercept() const {
    for (const CoefDerivative& d : derivs_)
      if (d.entry == kDerivConstant) return true;
    return false;
  }
  std::string DerivativeKind() const;

  void SetParameters(const Vec& theta) {
    for (size_t j = 0; j < elements_.size(); ++j) store_[static_cast<size_t>(elements_[j])] = theta[j];
  }
  Vec Parameters() const {
    Vec theta(elements_.size());
    for (size_t j = 0; j < elements_.size(); ++j) theta[j] = store_[static_cast<size_t>(elements_[j])];
    return theta;
  }
  const std::vector<double>& Store() const { return store_; }
  // Weighted residuals sqrt(w) (lhs - rhs) at theta; the sum of squares, NA when any is NA.
  double Residuals(const Vec& theta, Vec& r);
  // Analytic columns of the residuals' derivatives at theta (null for numeric coefficients).
  void AnalyticColumns(const Vec& theta, std::vector<const double*>& columns);
  // The Jacobian of the residuals at theta, k columns of Rows() values: analytic columns where
  // there are, the most accurate numeric scheme elsewhere.
  bool Jacobian(const Vec& theta, bool numericOnly, Vec& J);
  const std::vector<CoefDerivative>& SymbolicDerivatives() const { return derivs_; }

private:
  std::vector<double> store_;
  CoefOverlayPage view_;
  RPNequation lhs_;
  RPNequation rhs_;
  std::vector<int> elements_;
  std::vector<CoefDerivative> derivs_;
  std::vector<std::unique_ptr<RPNequation>> programs_;
  std::vector<int> obs_;
  Vec dependent_;
  Vec sqrtW_;
  Vec weights_;
  bool weighted_ = false;
  std::vector<Vec> columnStore_;
  const InstrumentBasis* projection_ = nullptr;
};


}  // namespace nls
