#pragma once
// The HPF procedure of a series: options, output names, the equivalent command and the run that
// stores the trend and cycle series and returns a graph of the series, trend and cycle.
#include <string>
#include <vector>

#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class object;
class series;

// HPF(lambda=x) or HPF(x), HPF(power=p) (lambda from the frequency), and M=n and IC, the count
// and the stopping rule of the iterated filter.
inline constexpr OptionSpec kHpfOptionSpecs[] = {
    {.name = "lambda", .form = OptionForm::Value},
    {.name = "number", .form = OptionForm::Positional, .value = OptionValueKind::Number},
    {.name = "power", .form = OptionForm::Value},
    {.name = "m", .form = OptionForm::Value},
    {.name = "ic"},
};
inline constexpr OptionTable kHpfOptions{kHpfOptionSpecs};

struct HPFilterSpec {
  std::string trendName;  // upper case; the free default name until one is given
  std::string cycleName;  // empty: no cycle series
  double lambda;          // NA until set
  bool lambdaDirect = false;
  bool lambdaByPower = false;
  int iterations = 1;
  bool icStop = false;
  bool trendNameGiven = false;

  HPFilterSpec();
  // Options filled against kHpfOptions and the argument text "trend [@ cycle]"; error 1014 for
  // a value that is no number or an M below 1.
  bool ParseOptions(const CommandOptions& options, const std::string& text, int periodsPerYear);
  // The lambda of the run: the set value, or the power-2 value when it is NA or negative.
  double EffectiveLambda(int periodsPerYear) const;
  std::string CommandText(const std::string& seriesName, int periodsPerYear) const;
};

// The procedure; null with the error pending (1402 on panels, 1056 or 29 for short samples, the
// output name errors).
object* hpf_proc(series& s, const CommandOptions& options, const vstring& text, vstring* commandOut);
