#pragma once
// IPOLATE / INTERPOLATE: fills the missing observations of a series that lie between known ones,
// within the page's current sample, into a new series. Methods: linear, log-linear, Catmull-Rom
// spline, cardinal spline with a tension and natural cubic spline; the splines also in a
// multiplicative (log) form.
//
// Options: TYPE= LINEAR|LIN, LOGLIN|LOG, CATMULL|CR, LOGCATMULL|LCR, CARDSPLINE|CS,
// LOGCARDSPLINE|LCS, CUBIC|CB, LOGCUBIC|LCB; TENSION= (cardinal spline, default 0.1);
// F=NA leaves observations outside the sample NA instead of copying the source.
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class series;

struct InterpolationSettings {
  enum Method { Linear = 0, LogLinear = 1, CatmullRom = 2, Cardinal = 3, Cubic = 4, Invalid = 5 };
  int method = Linear;
  bool multiplicative = false;
  std::string outputName;
  std::string tensionText = "0.1";
  bool keepOutside = true;

  // Option words as the command gives them (upper case).
  void ParseOptions(const std::vector<std::string>& words);
  // False when invalid; the error is set only with report.
  bool Validate(bool report) const;
  // The tension as a number; NA when the text is not numeric.
  double Tension() const;
  // "TYPE=LCS, TENSION=0.5, f=na" and the like; empty for linear with outside values kept.
  std::string OptionText() const;
  // sourceName.ipolate(options) output, in lower case.
  std::string CommandText(const std::string& sourceName) const;
};

// "Linear", "Log-Linear", "Catmull-Rom Spline", "Cardinal Spline", "Cubic Spline".
const char* interpolation_method_name(int method);

// Fills the gaps of out over observations first..last from the source's values.
void series_fill_gaps(series& out, const series& source, const InterpolationSettings& settings, int first, int last);

// The procedure: argument text is the output name. False on error (the source never changes).
bool series_interpolate(series& source, const vstring& text, const std::vector<std::string>& options,
                        std::string* commandText);
