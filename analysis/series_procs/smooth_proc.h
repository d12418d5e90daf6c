#pragma once
// The SMOOTH procedure of a series: options from the command, the run of the exponential
// smoothing recursions over the estimation sample, the output series of fitted values and
// forecasts, the equivalent command and the result table.
#include <string>
#include <vector>

#include "analysis/series_procs/exp_smoothing.h"
#include "platform/tabrixcommon/vstring.h"

class object;
class series;

struct SmoothOptions {
  SmoothMethod method = SmoothMethod::kHoltWinters;
  std::string alpha = "E", beta = "E", gamma = "E";
  std::string smoothedName = "smoothed";
  std::string cycle;
  std::string sampleText;
  bool prompt = false;

  // The keyed form (type=, alpha=, beta=, gamma=, smpl=) or, without those keys, the positional
  // form (method letter, alpha, beta, gamma); the argument text is the name and the cycle.
  void Parse(const std::vector<std::string>& words, const std::string& text, const std::string& seriesName);
};

// A parameter text as a value: -1 for "E" or a text that does not evaluate.
double smooth_parameter_value(const std::string& text);

object* smooth_procedure(series& s, const vstring& options, const vstring& text, vstring* commandOut);
