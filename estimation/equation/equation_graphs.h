#pragma once
// The graphs an equation draws of its results: the actual, fitted and residual graph of the
// RESIDS view, and the forecast graph with its two-standard-error band that FORECAST and FIT
// return with the option g (ga: with the actual values).
#include <memory>
#include <string>
#include <vector>

class Equation;
class Graph;
class nobject;
class workfile;
struct ForecastValues;

// RESIDS graph kinds.
inline constexpr int kResidGraphActualFitted = 0;
inline constexpr int kResidGraphResiduals = 1;
inline constexpr int kResidGraphStandardized = 2;

// The residual graph of an estimated equation over its estimation range; observations inside
// the range that the estimation did not use show the actual value only. Null with the error
// pending. The graph keeps no link to the equation.
std::unique_ptr<Graph> MakeEquationResidGraph(const Equation& eq, int kind);

struct ForecastGraphRequest {
  std::string forecastName;    // the legend of the forecast line
  std::vector<int> rows;       // the forecast sample (page rows, ascending)
  bool actuals = false;        // draw the actual values too
  bool bands = false;          // forecast +- 2 standard errors (values.variance holds variances)
  std::string evaluationText;  // written beside the frame when not empty
};

// The forecast graph over the first to the last row of the forecast sample; null with the error
// pending.
std::unique_ptr<Graph> MakeEquationForecastGraph(workfile& page, const ForecastValues& values,
                                                 const ForecastGraphRequest& request);

// The evaluation statistics of a table as the text box of a forecast graph: label, tab, value
// per visible row, long labels shortened.
std::string ForecastEvaluationText(nobject& evaluationTable);
