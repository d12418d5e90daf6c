/*
 * Turns the options of an estimation into display lines: a settings line with the tolerance and
 * derivative method, a line on MA terms and a line of starting values, in that order. Numbers go
 * through one formatter, and nothing is built unless showOptions is set.
 */
#include "estimation/engine/settings_notes.h"

#include "core/base/number_text.h"

namespace {

// The common number form of the notes: eight significant digits, no leading blanks.
std::string note_number(double v) {
  std::string s = number_to_text(v, "g.8").str();
  const size_t first = s.find_first_not_of(' ');
  // A text of blanks alone becomes empty, since substr would throw on npos.
  return first == std::string::npos ? std::string() : s.substr(first);
}

bool linear_family(int family) { return family == 1 || family == 2 || family == 6 || family == 19 || family == 20; }

}  // namespace

std::vector<std::string> DescribeSettings(const SettingsNoteInput& in, bool notes, bool initialValues) {
  std::vector<std::string> lines;
  if (!in.showOptions) return lines;
  const std::string prefix = in.legacyOptimiser ? (in.fastDerivatives ? "fast " : "accurate ") : "";
  std::string line = "Estimation settings: tol=" + note_number(in.convergence);
  if (in.maTerms || !in.linear) {
    // An explicit numeric request wins over derivativeKind. With the legacy optimiser and fast
    // derivatives set this gives "derivs=fast numeric"; the analytic form takes no prefix.
    if (in.numericRequested) line += ", derivs=" + prefix + "numeric";
    else if (in.derivativeKind == "analytic") line += ", derivs=analytic";
    else line += ", derivs=" + prefix + (in.derivativeKind == "numeric" ? "numeric" : "mixed");
    if (in.linear) line += " (linear)";
  }
  if (notes) lines.push_back(line);
  if (in.maTerms) lines.push_back("MA derivatives use " + prefix + "numeric methods");
  if (initialValues && !(in.linear && !in.armaTerms && linear_family(in.methodFamily))) {
    std::string values = "Initial Values: ";
    for (size_t i = 0; i < in.initialValues.size(); ++i)
      values += (i ? ", " : "") + in.initialValues[i].first + "=" + note_number(in.initialValues[i].second);
    lines.push_back(values);
  }
  return lines;
}
