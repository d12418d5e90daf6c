#pragma once
// The BPF (BANDPASS) procedure of a series: options, validation, the filter run over the current
// sample, the stored cycle, non-cyclical series and weights, and the graph.
#include <string>
#include <vector>

#include "analysis/series_procs/bandpass_filter.h"
#include "platform/tabrixcommon/vstring.h"

class object;
class series;
class workfile;

struct BandPassRun {
  BandPassSpec spec;
  double defaultLow = 2, defaultHigh = 8;
  int defaultLag = 3;
  bool response = true;
  std::string cycleName, noncycName, weightsName;

  // Periods and lag from the frequency of the page's current sample; the free default cycle name.
  void SetDefaults(workfile& page);
  // Error 1014 for a word outside the list, 182 for a missing MA vector.
  bool ReadOptions(workfile& page, const std::vector<std::string>& words, const std::string& text);
  // Error 998, 1164 or 1165 for inconsistent settings, then the output name checks.
  bool Validate(workfile& page, const series& source);
  std::string CommandText(const std::string& seriesName) const;
  const char* FilterName() const;
};

object* bandpass_view(series& s, const vstring& options, const vstring& text, vstring* commandOut);
