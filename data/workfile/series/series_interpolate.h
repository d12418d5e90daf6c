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

#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class series;

// An unknown type is error 1929 and a tension that is no number error 1930 (the cardinal spline
// reads it, the others not); PROMPT (the dialog, which this build does not show) is accepted.
inline constexpr OptionSpec kInterpolationOptionSpecs[] = {
    {.name = "type", .form = OptionForm::Value},
    {.name = "tension", .form = OptionForm::Value},
    {.name = "f", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "na"},
    {.name = "prompt"},
};
inline constexpr OptionTable kInterpolationOptions{kInterpolationOptionSpecs};

struct InterpolationSettings {
  enum Method { Linear = 0, LogLinear = 1, CatmullRom = 2, Cardinal = 3, Cubic = 4, Invalid = 5 };
  int method = Linear;
  bool multiplicative = false;
  std::string outputName;
  std::string tensionText = "0.1";
  bool keepOutside = true;

  // Options filled against kInterpolationOptions.
  void ParseOptions(const CommandOptions& options);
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
bool series_interpolate(series& source, const vstring& text, const CommandOptions& options, std::string* commandText);
