#pragma once
// Forecasting a least-squares equation: the forecast command's arguments and options, the
// static or dynamic point forecast over a forecast sample and its standard errors (closed form
// without dynamics, perturbation of innovations and coefficients with a lagged dependent
// variable).
#include <string>
#include <vector>

#include "core/options/command_options.h"

// The options of FORECAST and FIT. "forcsmpl=" stands before the entry of the keys that begin
// with f (the fill choice: a value beginning with N leaves NA outside the forecast sample, with A
// the actual values), so a forecast sample is not taken for it. The structural (s), variant (u)
// and index (i) forecasts, backcasting ("b=", "backcast="), stochastic simulation and its
// settings, PROMPT and FORCENODIAG are accepted and not acted on: this build forecasts least
// squares equations without ARMA terms and shows no dialog.
inline constexpr OptionSpec kForecastOptionSpecs[] = {
    {.name = "e"},
    {.name = "g"},
    {.name = "ga"},
    {.name = "d"},
    {.name = "n"},
    {.name = "forcsmpl", .form = OptionForm::Value},
    {.name = "f", .form = OptionForm::Value, .match = OptionMatch::Initial},
    {.name = "s"},
    {.name = "u"},
    {.name = "i"},
    {.name = "b", .form = OptionForm::Value},
    {.name = "backcast", .form = OptionForm::Value},
    {.name = "stochastic"},
    {.name = "streps", .form = OptionForm::Value},
    {.name = "stffrac", .form = OptionForm::Value},
    {.name = "stescale", .form = OptionForm::Value},
    {.name = "stcscale", .form = OptionForm::Value},
    {.name = "prompt"},
    {.name = "forcenodiag"},
};
inline constexpr OptionTable kForecastOptions{kForecastOptionSpecs};

struct ForecastRequest {
  bool dynamic = true;          // FORECAST; FIT is static
  std::string forecastName;     // upper case
  std::string seName;           // upper case; empty: none
  std::string sampleText;       // empty: the page's current sample
  bool evaluate = false;        // option E: the evaluation table
  bool forecastExpression = false;  // option D: the left-hand expression, not the series in it
  bool coefUncertainty = true;  // option N turns it off
  bool insertActuals = true;    // f=na turns it off
  bool graph = false;           // option G (or GA): the forecast graph is the result
  bool graphActuals = false;    // option GA: the graph shows the actual values too
};

// What a forecast produced: the values over the page, their variances (empty without a
// standard-error series) and the actual values of what was forecast, with their name.
struct ForecastValues {
  std::vector<double> base;
  std::vector<double> variance;
  std::vector<double> actual;
  std::string actualName;
};

// Reads "yf [yse]" or "yf @se yse" and options filled against kForecastOptions; false with error
// 1912 for a surplus argument and 1038 without a forecast name.
bool ParseForecastRequest(bool dynamic, const CommandOptions& options, const std::string& args, ForecastRequest& out);

// The command that repeats a forecast: "EQ1.forecast(f=na, e, forcsmpl="1 10") yf @se yse",
// options and arguments in lower case; the sample option only with withSample.
std::string ForecastCommandText(const std::string& equationName, const ForecastRequest& req,
                                const std::string& sampleText, bool withSample);
