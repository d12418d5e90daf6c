/*
 * Reads interpolation options into settings, fills the gaps of a series over the span of the
 * page's current sample and stores the outcome as a new object beside the source.
 * series_interpolate drives the run: settings are parsed and validated before anything is built,
 * then the output and a copy of the sample are made, filled and stored. series_fill_gaps trims the
 * range and picks method, log form and tension, while fill_gaps does the numeric work. The same
 * settings are turned back into command text for the log and the caller.
 */
#include "data/workfile/series/series_interpolate.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/gap_fill.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::lower_ascii;
using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

// One spelling of the TYPE option. The plain and the log form of a spline share a method and
// differ only in multiplicative.
struct TypeWord {
  const char* word;
  int method;
  bool multiplicative;
};

// Words are in capitals because ParseOptions upper-cases the option before comparing. A match must
// be exact, so each abbreviation needs its own row.
constexpr TypeWord kTypeWords[] = {
    {"LINEAR", InterpolationSettings::Linear, false},       {"LIN", InterpolationSettings::Linear, false},
    {"LOGLIN", InterpolationSettings::LogLinear, true},     {"LOG", InterpolationSettings::LogLinear, true},
    {"CATMULL", InterpolationSettings::CatmullRom, false},  {"CR", InterpolationSettings::CatmullRom, false},
    {"LOGCATMULL", InterpolationSettings::CatmullRom, true}, {"LCR", InterpolationSettings::CatmullRom, true},
    {"CARDSPLINE", InterpolationSettings::Cardinal, false}, {"CS", InterpolationSettings::Cardinal, false},
    {"LOGCARDSPLINE", InterpolationSettings::Cardinal, true}, {"LCS", InterpolationSettings::Cardinal, true},
    {"CUBIC", InterpolationSettings::Cubic, false},         {"CB", InterpolationSettings::Cubic, false},
    {"LOGCUBIC", InterpolationSettings::Cubic, true},       {"LCB", InterpolationSettings::Cubic, true},
};

// The whole text must be a number: "0.5x" fails because strtod stops at the x. Empty text is
// refused first, since strtod would otherwise end on the terminator and pass it as 0.
bool read_number(const std::string& text, double& v) {
  if (text.empty()) return false;
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// Whether the included observations of the sample form more than one stretch.
bool has_breaks(const sample& smpl) {
  // Counts the steps from excluded to included: in, in, out, in gives 2 and so a break. An empty
  // sample gives 0 and has none.
  int runs = 0;
  bool inside = false;
  for (int i = 0; i < smpl.Obs(); ++i) {
    const bool in = smpl.IsIncluded(i);
    if (in && !inside) ++runs;
    inside = in;
  }
  return runs > 1;
}

}  // namespace

const char* interpolation_method_name(int method) {
  static const char* const kNames[] = {"Linear", "Log-Linear", "Catmull-Rom Spline", "Cardinal Spline",
                                       "Cubic Spline"};
  // The names stand in the order of the Method enum; Invalid and numbers out of range give an
  // empty text.
  return method >= 0 && method < 5 ? kNames[method] : "";
}

// Without a TYPE option the method keeps its earlier value, while multiplicative is always reset.
void InterpolationSettings::ParseOptions(const CommandOptions& options) {
  multiplicative = false;
  tensionText = options.Value("tension");
  if (options.Has("type")) {
    const std::string upper = upper_ascii(options.Value("type"));
    // Set before the search so that an unknown word reaches Validate as an error instead of
    // leaving the former method in force.
    method = Invalid;
    for (const TypeWord& t : kTypeWords)
      if (upper == t.word) {
        method = t.method;
        multiplicative = t.multiplicative;
      }
  }
  // The option table admits only "na" as a value here, so presence alone decides.
  if (options.Has("f")) keepOutside = false;
}

// The checks run in order and stop at the first failure. The name check gets report itself, so its
// failure returns at once without setting a code here.
bool InterpolationSettings::Validate(bool report) const {
  int code = 0;
  if (method < Linear || method >= Invalid) {
    code = kErrInvalidInterpolationType;
  } else if (method == Cardinal && IsNA(Tension())) {
    code = kErrInvalidTension;
  } else if (!outputName.empty() && check_object_name(upper_ascii(outputName).c_str(), report) != 0) {
    return false;
  }
  if (code && report) SetError(code);
  return code == 0;
}

// Empty text means the default 0.1; unreadable text gives NA, which Validate turns into an error
// for the cardinal spline.
double InterpolationSettings::Tension() const {
  double v = 0;
  if (tensionText.empty()) return 0.1;
  return read_number(tensionText, v) ? v : dNA;
}

std::string InterpolationSettings::OptionText() const {
  std::string text;
  switch (method) {
    case LogLinear: text = "TYPE=LOG"; break;
    case CatmullRom: text = multiplicative ? "TYPE=LCR" : "TYPE=CR"; break;
    case Cardinal:
      text = multiplicative ? "TYPE=LCS" : "TYPE=CS";
      // The default is recognised by its text, not its value, so "0.10" is still written out.
      if (!tensionText.empty() && tensionText != "0.1") text += ", TENSION=" + tensionText;
      break;
    case Cubic: text = multiplicative ? "TYPE=LCB" : "TYPE=CB"; break;
    default: break;
  }
  if (!keepOutside) text += text.empty() ? "f=na" : ", f=na";
  return text;
}

// With source GDP, output GDPI, the log cubic spline and outside values dropped, this gives
// "gdp.ipolate(type=lcb, f=na) gdpi".
std::string InterpolationSettings::CommandText(const std::string& sourceName) const {
  const std::string options = OptionText();
  std::string text = lower_ascii(sourceName) + ".ipolate";
  if (!options.empty()) text += "(" + lower_ascii(options) + ")";
  return text + " " + lower_ascii(outputName);
}

void series_fill_gaps(series& out, const series& source, const InterpolationSettings& settings, int first,
                      int last) {
  double* values = out.MutableValues();
  if (!values || first > last) return;
  // The copy comes first because the fill works in place on the output.
  for (int i = first; i <= last; ++i) values[i] = source.Value(i);
  while (first <= last && IsNA(values[first])) ++first;
  while (last >= first && IsNA(values[last])) --last;
  // NAs at either end have no known value on one side and stay NA: for NA 1 NA 3 NA only the
  // middle three are passed on. A range with fewer than two known values ends here.
  if (first >= last) return;
  GapFillMethod method = GapFillMethod::Linear;
  if (settings.method == InterpolationSettings::CatmullRom || settings.method == InterpolationSettings::Cardinal)
    method = GapFillMethod::Cardinal;
  else if (settings.method == InterpolationSettings::Cubic)
    method = GapFillMethod::Cubic;
  // Log-linear is logarithmic by its method; the multiplicative flag counts only for the splines.
  const bool logForm = settings.method == InterpolationSettings::LogLinear ||
                       (settings.multiplicative && method != GapFillMethod::Linear);
  // Catmull-Rom shares the Cardinal filler but passes NA as its tension, as do the methods that
  // read none.
  const double tension = settings.method == InterpolationSettings::Cardinal ? settings.Tension() : dNA;
  fill_gaps(values + first, static_cast<size_t>(last - first + 1), method, logForm, tension);
}

bool series_interpolate(series& source, const vstring& text, const CommandOptions& options, std::string* commandText) {
  if (ErrorCode()) return false;
  workfile* page = source.Page();
  if (!page) return false;
  if (page->IsPanel()) {
    SetErrorText(kErrPanelStructure, "Interpolatation is not available in a", vstring());
    return false;
  }
  InterpolationSettings settings;
  settings.outputName = trim_spaces_and_tabs(text.str());
  settings.ParseOptions(options);
  if (!settings.Validate(true)) return false;

  // With outside values kept, the output starts from the source, so observations beyond the sample
  // hold its values; otherwise it starts as a new series of the page.
  std::unique_ptr<series> out =
      settings.keepOutside ? std::make_unique<series>(source, 0) : std::make_unique<series>(*page);
  std::unique_ptr<sample> smpl =
      page->CurrentSample() ? std::make_unique<sample>(*page->CurrentSample()) : std::make_unique<sample>(page);
  // The fill takes one unbroken range from First to Last; with a break it would also write to the
  // excluded observations between.
  if (has_breaks(*smpl)) {
    SetError(kErrBreaksInSample);
    return false;
  }
  if (smpl->Count() > 0) series_fill_gaps(*out, source, settings, smpl->First(), smpl->Last());
  if (ErrorCode()) return false;

  const std::string command = settings.CommandText(source.GetName().str());
  std::string from = source.AttributeText("Display").str();
  if (from.empty()) from = lower_ascii(source.GetName().str());
  const std::string remark = "Interpolated from " + from + " using " +
                             lower_ascii(interpolation_method_name(settings.method)) + " interpolation";
  const bool programRunning = object_environment().ProgramRunning();
  // Ownership leaves the smart pointer here, and the object goes on to store_object_beside. The
  // command is logged before storing, and only for a named output.
  series* raw = out.release();
  if (!settings.outputName.empty()) raw->LogCommand(vstring(command), smpl->Spec());
  const vstring name = settings.outputName.empty() ? vstring() : vstring(upper_ascii(settings.outputName));
  if (!store_object_beside(source, raw, name, false, false, vstring(remark), !programRunning, vstring())) return false;
  if (commandText) *commandText = command;
  return true;
}
