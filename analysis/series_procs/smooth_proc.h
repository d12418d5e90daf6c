#pragma once
// The SMOOTH procedure of a series: options from the command, the run of the exponential
// smoothing recursions over the estimation sample, the output series of fitted values and
// forecasts, the equivalent command and the result table.
#include <string>
#include <vector>

#include "analysis/series_procs/exp_smoothing.h"
#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class object;
class series;

// SMOOTH's options in either form; smpl= the estimation sample, prompt (the dialog) accepted.
inline constexpr OptionSpec kSmoothOptionSpecs[] = {
    {.name = "type", .form = OptionForm::Value},
    {.name = "alpha", .form = OptionForm::Value},
    {.name = "beta", .form = OptionForm::Value},
    {.name = "gamma", .form = OptionForm::Value},
    {.name = "smpl", .form = OptionForm::Value},
    {.name = "prompt"},
    {.name = "method", .form = OptionForm::Positional, .position = 0},
    {.name = "alpha", .form = OptionForm::Positional, .position = 1},
    {.name = "beta", .form = OptionForm::Positional, .position = 2},
    {.name = "gamma", .form = OptionForm::Positional, .position = 3},
};
inline constexpr OptionTable kSmoothOptions{kSmoothOptionSpecs};

struct SmoothOptions {
  SmoothMethod method = SmoothMethod::kHoltWinters;
  std::string alpha = "E", beta = "E", gamma = "E";
  std::string smoothedName = "smoothed";
  std::string cycle;
  std::string sampleText;
  bool prompt = false;

  // The keyed form (type=, alpha=, beta=, gamma=, smpl=) or, without those keys, the positional
  // form (method letter, alpha, beta, gamma), filled against kSmoothOptions; the argument text is
  // the name and the cycle.
  void Parse(const CommandOptions& options, const std::string& text, const std::string& seriesName);
};

// A parameter text as a value: -1 for "E" or a text that does not evaluate.
double smooth_parameter_value(const std::string& text);

object* smooth_procedure(series& s, const CommandOptions& options, const vstring& text, vstring* commandOut);
