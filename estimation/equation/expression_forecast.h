#pragma once
// Forecasting an expression specification such as "LOG(Y) = C(1) + C(2)*X": the equation solved
// for its dependent series (or, where the left side cannot be inverted or the expression itself
// is asked for, the left-hand expression), evaluated row by row with the coefficients in a store
// of its own. A dynamic forecast reads its own earlier values wherever the equation reads lags of
// the dependent series. Each run can carry shocks on the equation's error, which is what the
// standard errors perturb.
#include <memory>
#include <string>
#include <vector>

#include "estimation/engine/nls_problem.h"
#include "lang/expr/rpn_equation.h"

class workfile;

struct ExpressionForecastSpec {
  std::string left;                 // left side of "left = right"
  std::string right;                // right side, without instruments
  std::vector<std::string> labels;  // coefficient labels of the estimates, "C(1)", ...
  std::vector<double> coefs;        // the estimates, one per label
  bool dynamic = true;
  bool forecastExpression = false;  // forecast the left-hand expression, not the series in it
};

// The equation text without the instrument list of a two-stage fit ("... @ z1 z2").
std::string WithoutInstruments(const std::string& text, bool twoStage);

// The upper-case names of the series an expression reads, in the order it reads them; empty with
// the error pending when the text does not compile.
std::vector<std::string> series_read_by(workfile& page, const std::string& text);

class ExpressionForecaster {
public:
  explicit ExpressionForecaster(workfile& page);
  ExpressionForecaster(const ExpressionForecaster&) = delete;
  ExpressionForecaster& operator=(const ExpressionForecaster&) = delete;

  // Compiles the forecasting programs; false with the error pending.
  bool Compile(const ExpressionForecastSpec& spec);

  // The upper-case name of the dependent series (the first series of the left side).
  const std::string& DependentName() const { return dependent_; }
  // Whether the values forecast are the left-hand expression's (asked for, or forced because
  // the left side cannot be solved for the dependent series).
  bool ForecastsExpression() const { return forecastExpression_; }
  bool Dynamic() const { return dynamic_; }
  // A dynamic forecast whose values feed later rows (lags of the dependent series).
  bool HasDynamics() const { return hasDynamics_; }
  // The actual values of what is forecast, page long: the dependent series, or the left-hand
  // expression on the actual data.
  const std::vector<double>& Actual() const { return actual_; }

  // The forecast at the rows (page long, actual values elsewhere) with the estimates moved by
  // coefs (one per label) and shocks (page long, null: none) added to the equation's error.
  std::vector<double> Run(const std::vector<double>& coefs, const std::vector<int>& rows,
                          const std::vector<double>* shocks);

private:
  double Eval(const RPNequation& program, int row) const;

  workfile& page_;
  std::vector<double> store_;     // the coefficient vector the programs read
  std::vector<int> elements_;     // element of each estimated coefficient in store_
  std::vector<double> path_;      // the dependent series as the programs read it
  std::vector<double> shock_;     // the error shocks the programs add
  std::vector<double> actual_;
  std::vector<double> dependentValues_;
  std::unique_ptr<nls::CoefOverlayPage> view_;
  std::unique_ptr<RPNequation> solved_;      // dependent = inverse of the left side at (right + shock)
  std::unique_ptr<RPNequation> expression_;  // (right) + shock
  std::string dependent_;
  bool solvable_ = false;
  bool forecastExpression_ = false;
  bool dynamic_ = true;
  bool hasDynamics_ = false;
};
