#pragma once
// The BPF (BANDPASS) procedure of a series: options, validation, the filter run over the current
// sample, the stored cycle, non-cyclical series and weights, and the graph.
#include <string>
#include <vector>

#include "analysis/series_procs/bandpass_filter.h"
#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class object;
class series;
class workfile;

// The filter (type=), detrending (detrend=), the periods (low=, high= or up=), the lag (lag=),
// the integration order (iorder=, i0, i1), an MA vector (ma=), the outputs (noncyc=, w=) and
// nogain, which leaves out the frequency response.
inline constexpr OptionSpec kBandPassOptionSpecs[] = {
    {.name = "type", .form = OptionForm::Value},   {.name = "detrend", .form = OptionForm::Value},
    {.name = "low", .form = OptionForm::Value},    {.name = "high", .spellings = "up", .form = OptionForm::Value},
    {.name = "lag", .form = OptionForm::Value},    {.name = "iorder", .form = OptionForm::Value},
    {.name = "i0"},                                {.name = "i1"},
    {.name = "ma", .form = OptionForm::Value},     {.name = "noncyc", .form = OptionForm::Value},
    {.name = "w", .form = OptionForm::Value},      {.name = "nogain"},
};
inline constexpr OptionTable kBandPassOptions{kBandPassOptionSpecs};

struct BandPassRun {
  BandPassSpec spec;
  double defaultLow = 2, defaultHigh = 8;
  int defaultLag = 3;
  bool response = true;
  std::string cycleName, noncycName, weightsName;

  // Periods and lag from the frequency of the page's current sample; the free default cycle name.
  void SetDefaults(workfile& page);
  // From options filled against kBandPassOptions; error 1014 for a value the option does not
  // take, 182 for a missing MA vector.
  bool ReadOptions(workfile& page, const CommandOptions& options, const std::string& text);
  // Error 998, 1164 or 1165 for inconsistent settings, then the output name checks.
  bool Validate(workfile& page, const series& source);
  std::string CommandText(const std::string& seriesName) const;
  const char* FilterName() const;
};

object* bandpass_view(series& s, const CommandOptions& options, const vstring& text, vstring* commandOut);
