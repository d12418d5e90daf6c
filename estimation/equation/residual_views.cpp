// Residual views and procedures of an equation: the actual, fitted and residual table and
// MAKERESIDS (ordinary or standardized residuals into a named series).
#include <cctype>

#include "libs/common/text/text_helpers.h"
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "estimation/engine/eq_handler.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/expression_forecast.h"
#include "estimation/equation/residual_table.h"

namespace {

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

}  // namespace

// Evaluates the stored specification over the estimation sample and keeps the usable rows. The
// regressors member stays empty on this path, unlike in the list path of FittedValues.
bool Equation::ExpressionFittedValues(workfile& page, ResidualData& out) const {
  ExpressionForecastSpec spec;
  if (!MakeExpressionForecastSpec(spec)) return false;
  spec.dynamic = false;
  spec.forecastExpression = true;
  ExpressionForecaster fc(page);
  if (!fc.Compile(spec)) return false;
  sample s(&page, vstring(sampleText_));
  const std::vector<int>* index = s.GetIndex();
  if (!index || ErrorCode() != 0) return false;
  // The result and Actual() are indexed by observation number t, not by position in the sample
  // index.
  const std::vector<double> fitted = fc.Run(results_.coefs, *index, nullptr);
  if (ErrorCode() != 0) return false;
  // The output is reset only after the run has succeeded, so an earlier failure leaves the
  // caller's data as it was.
  out = ResidualData();
  out.dependent = upper_ascii(trim_white_space(spec.left));
  for (int t : *index) {
    const double a = fc.Actual()[static_cast<size_t>(t)], f = fitted[static_cast<size_t>(t)];
    // The rows the fit used: both sides available.
    if (is_na(a) || is_na(f)) continue;
    out.observations.push_back(t);
    out.labels.push_back(page.ObsText(t).str());
    out.actual.push_back(a);
    out.fitted.push_back(f);
  }
  return true;
}

// Expression equations are evaluated by the forecaster. Others rebuild the regressor list and
// multiply it by the stored coefficients, which also fills regressors.
bool Equation::FittedValues(ResidualData& out) const {
  if (IsExpressionSpec(spec_) && valid_ && ErrorCode() == 0) {
    workfile* page = Page();
    if (!page) {
      SetError(kErrNoWorkfile);
      return false;
    }
    return ExpressionFittedValues(*page, out);
  }
  workfile* page = EstimatedListPage();
  if (!page) return false;
  EqEstimates scratch;
  const std::unique_ptr<EqHandler> handler = MakeHandler(*page, scratch);
  if (!handler) return false;
  sample s(page, vstring(sampleText_));
  if (ErrorCode() != 0) return false;
  const series_list& list = *handler->RegressorList();
  // Entry 0 of the list is the dependent variable, so 4 entries need 3 coefficients. A mismatch
  // must stop here, because the loop below indexes the coefficients by list position.
  if (list.Count() - 1 != results_.CoefCount()) {
    SetError(kErrInternal);
    return false;
  }
  // The adjustment has to come before GetIndex, so that the index describes the sample fitted for
  // this list.
  s.AdjustForList(list, 0);
  const std::vector<int>* index = s.GetIndex();
  if (!index || ErrorCode() != 0) return false;
  const std::vector<LaggedColumn> table = list.ColumnTable();
  out = ResidualData();
  out.dependent = Dependent();
  out.regressors.assign(static_cast<size_t>(list.Count() - 1), {});
  for (int t : *index) {
    double fit = 0;
    // Starting at 1 skips the dependent variable, hence the j - 1 for coefficients. Coefficients 2
    // and 0.5 on values 1 and 6 give 2 + 3 = 5.
    for (int j = 1; j < list.Count(); ++j) {
      const double x = table[static_cast<size_t>(j)].At(t);
      out.regressors[static_cast<size_t>(j - 1)].push_back(x);
      fit += results_.coefs[static_cast<size_t>(j - 1)] * x;
    }
    out.observations.push_back(t);
    out.labels.push_back(page->ObsText(t).str());
    out.actual.push_back(table[0].At(t));
    out.fitted.push_back(fit);
  }
  return true;
}

// Computes all residuals before touching any stored series, so the target may itself be a variable
// of the equation.
bool Equation::MakeResiduals(const CommandOptions& options, const vstring& text) {
  ResidualData data;
  if (!FittedValues(data)) return false;
  workfile& page = *Page();
  const bool standardized = options.Has("s");
  std::string name = upper_ascii(text.str());
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(0, 1);
  if (name.empty()) name = page.LookupName(vstring("RESID")).str();
  // One divisor serves both kinds: a residual of 1.2 with a standard error of 0.5 is stored as 2.4
  // when standardized and as 1.2 otherwise.
  const double scale = standardized ? results_.summary.Get(kStatSERegression) : 1.0;
  auto fresh = std::make_unique<series>(page);
  for (size_t i = 0; i < data.observations.size(); ++i)
    fresh->SetValue(data.observations[i], (data.actual[i] - data.fitted[i]) / scale);
  // An existing series receives the values in place and stays the same object. A name held by
  // another kind of object, or a refused copy, is reported as an error.
  if (nobject* existing = page.FindObject(vstring(name), 0, false)) {
    auto* target = dynamic_cast<series*>(existing);
    if (!target || !target->CopyValuesFrom(*fresh)) {
      SetErrorText(kErrMayNotModify, vstring(name), vstring());
      return false;
    }
    return true;
  }
  // The left operand runs first, so the series is named before ownership moves to the page; if
  // naming fails, the page is not asked to add it.
  return fresh->SetName(vstring(name), true) && page.AddObject(std::move(fresh));
}
