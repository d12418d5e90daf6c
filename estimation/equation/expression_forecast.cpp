/*
 * Forecasts an equation by compiling it over a view of the page in which the coefficients, the
 * dependent series and an error shock are read from the forecaster's own vectors. Compile must
 * succeed once before Run, which can then be called repeatedly with other coefficients or shocks.
 * Run changes those vectors in place and evaluates the bound programs row by row, so nothing is
 * compiled again and the page's own series are not written. The vectors must keep their size after
 * Compile.
 */
#include "estimation/equation/expression_forecast.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/expr/workfile_expr_page.h"
#include "lang/expr/rpn_compile.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::trim_white_space;
using tabrix::common::upper_ascii;

namespace {

constexpr int kMinCoefVectorLength = 751;  // the default coefficient vector's length
// The error shock's series: a name no workfile object can take.
const char* const kShockName = "_FCSHOCK_";

// "C(12)" -> ("C", 11); false for any other form.
bool parse_label(const std::string& label, std::string& name, int& element) {
  const size_t open = label.find('(');
  // The search result is tested first, so back() is never called on an empty label.
  if (open == std::string::npos || open == 0 || label.back() != ')') return false;
  char* end = nullptr;
  const std::string digits = label.substr(open + 1, label.size() - open - 2);
  const long n = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || n < 1) return false;
  name = upper_ascii(trim_white_space(label.substr(0, open)));
  element = static_cast<int>(n - 1);
  return true;
}

// The first series the left side reads: the dependent series.
std::string dependent_of(workfile& page, const std::string& left) {
  // For LOG(Y) this gives Y. With several series on the left side the first one read is taken.
  const std::vector<std::string> names = series_read_by(page, left);
  if (ErrorCode() != 0) return std::string();
  if (!names.empty()) return names.front();
  SetErrorText(kErrSyntax, vstring(), vstring("- no series on the left side of " + left));
  return std::string();
}

}  // namespace

// The text is compiled but not evaluated; the names are copied from the operand list before the
// local program and view go away.
std::vector<std::string> series_read_by(workfile& page, const std::string& text) {
  WorkfileExprPage view(page);
  RPNequation program(&view);
  rpn_compile(program, text, 0);
  std::vector<std::string> names;
  if (ErrorCode() != 0) return names;
  for (const RPNOperand& op : program.operands)
    if (op.object.kind == ExprObjectKind::kSeries) names.push_back(op.name);
  return names;
}

std::string WithoutInstruments(const std::string& text, bool twoStage) {
  if (!twoStage) return text;
  // Only an @ followed by white space or the end of the text starts the instrument list. "Y C X @
  // Z1" becomes "Y C X", while the @ of "@TREND" is passed over because a letter follows it.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '@' && (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1]))))
      return trim_white_space(text.substr(0, i));
  return text;
}

ExpressionForecaster::ExpressionForecaster(workfile& page) : page_(page) {}

bool ExpressionForecaster::Compile(const ExpressionForecastSpec& spec) {
  if (ErrorCode() != 0) return false;
  std::string coefName;
  int highest = 0;
  for (const std::string& label : spec.labels) {
    std::string name;
    int element = 0;
    // All labels must name elements of one coefficient vector, because the view replaces a single
    // vector. C(1) together with D(2) is refused, as is a number of coefficients that differs from
    // the number of labels.
    if (!parse_label(label, name, element) || (!coefName.empty() && name != coefName) ||
        spec.coefs.size() != spec.labels.size()) {
      SetError(kErrInternal);
      return false;
    }
    coefName = name;
    elements_.push_back(element);
    highest = std::max(highest, element + 1);
  }
  dependent_ = dependent_of(page_, spec.left);
  if (dependent_.empty()) return false;

  const int length = page_.ObsCount();
  // The store has at least the default length and grows when a label needs more: C(800) gives 800
  // elements. Elements that were not estimated read as 0.
  store_.assign(static_cast<size_t>(std::max(highest, kMinCoefVectorLength)), 0.0);
  for (size_t j = 0; j < elements_.size(); ++j) store_[static_cast<size_t>(elements_[j])] = spec.coefs[j];
  shock_.assign(static_cast<size_t>(length), 0.0);
  path_.assign(static_cast<size_t>(length), na_value());
  // Rows beyond the stored series, or all rows if no such series exists, stay NA.
  if (const auto* s = dynamic_cast<const series*>(page_.FindObject(vstring(dependent_), 0, false)))
    for (int t = 0; t < std::min(length, s->Length()); ++t) path_[static_cast<size_t>(t)] = s->Value(t);
  // This copy keeps the actual values, since a dynamic run overwrites path_ with forecasts.
  dependentValues_ = path_;
  view_ = std::make_unique<nls::CoefOverlayPage>(page_, coefName, store_);
  view_->OverrideSeries(dependent_, path_);
  view_->OverrideSeries(kShockName, shock_);

  // The parentheses keep the shock a separate term whatever operators the right side has. It is
  // added before the left side is inverted, so for LOG(Y) it acts on the log scale.
  const std::string right = "(" + spec.right + ") + " + kShockName;
  expression_ = std::make_unique<RPNequation>(view_.get());
  rpn_compile(*expression_, right, 0);
  if (ErrorCode() != 0) return false;
  solved_ = std::make_unique<RPNequation>(view_.get());
  // LOG(Y) = C(1) is compiled as an assignment to Y, with the left side inverted.
  rpn_compile(*solved_, spec.left + " = " + right, kCompileAssignment | kCompileNormalise);
  // This must be noted before the next line clears the error. A left side that cannot be inverted
  // is tolerated, because expression_ can still be forecast; other errors end the compilation.
  solvable_ = ErrorCode() == 0;
  if (ErrorCode() == kErrNormalise) ClearError();
  if (ErrorCode() != 0) return false;
  // A left side that cannot be solved for its series is forecast as the expression, statically.
  forecastExpression_ = spec.forecastExpression || !solvable_;
  dynamic_ = spec.dynamic && solvable_;
  hasDynamics_ = false;
  // The solved program is searched for lags of the dependent series, such as Y(-1). Without one,
  // no forecast feeds a later row.
  if (dynamic_)
    for (const RPNOperand& op : solved_->operands)
      if (op.name == dependent_ && op.lag < 0) hasDynamics_ = true;
  expression_->BindData(true);
  if (solvable_) solved_->BindData(true);

  // The left-hand expression on the actual data.
  actual_ = dependentValues_;
  if (forecastExpression_) {
    RPNequation lhs(view_.get());
    rpn_compile(lhs, spec.left, 0);
    if (ErrorCode() != 0) return false;
    lhs.BindData(true);
    // The left side reads path_ through the view, and at this point path_ still holds the actual
    // values.
    for (int t = 0; t < length; ++t) actual_[static_cast<size_t>(t)] = Eval(lhs, t);
  }
  return ErrorCode() == 0;
}

double ExpressionForecaster::Eval(const RPNequation& program, int row) const {
  const double v = program.EvalAt(row);
  // A failed evaluation leaves that row without a forecast; a user break stays pending.
  if (ErrorCode() != 0 && ErrorCode() != kErrUserBreak) ClearError();
  return ErrorCode() != 0 ? na_value() : v;
}

// For Y = C(1)*Y(-1) with C(1) = 0.5, a last actual value of 8 and a next actual value of 6, a
// dynamic run gives 4 and then 2. A static run gives 4 and then 3, because it reads the 6.
std::vector<double> ExpressionForecaster::Run(const std::vector<double>& coefs, const std::vector<int>& rows,
                                              const std::vector<double>* shocks) {
  for (size_t j = 0; j < elements_.size() && j < coefs.size(); ++j) store_[static_cast<size_t>(elements_[j])] = coefs[j];
  std::copy(dependentValues_.begin(), dependentValues_.end(), path_.begin());
  // A null pointer resets the shocks to zero, so those of an earlier run do not linger. A given
  // vector must not be longer than the page.
  if (shocks) std::copy(shocks->begin(), shocks->end(), shock_.begin());
  else std::fill(shock_.begin(), shock_.end(), 0.0);
  std::vector<double> out = actual_;
  bool started = false;
  for (int t : rows) {
    if (ErrorCode() != 0) break;
    const double y = solvable_ ? Eval(*solved_, t) : na_value();
    // Until the first value that is not NA, path_ keeps the actual data, so leading rows that
    // cannot be computed do not spoil later lags. After that an NA is stored too and spreads to
    // the rows that read it.
    started = started || !is_na(y);
    // Later rows read this value as their lag, so a dynamic forecast needs its rows in ascending
    // order.
    if (dynamic_ && started) path_[static_cast<size_t>(t)] = y;
    out[static_cast<size_t>(t)] = forecastExpression_ ? Eval(*expression_, t) : y;
  }
  // The actual values are put back so that no forecast stays in the vector the programs read.
  std::copy(dependentValues_.begin(), dependentValues_.end(), path_.begin());
  return out;
}
