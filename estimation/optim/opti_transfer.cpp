#include "estimation/optim/opti_transfer.h"

#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/errors/status_line.h"
#include "core/matrix/na.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

const char* const kMethodKeywords[10] = {"bfgs", "opg", "newton", "fisher", "legacy",
                                         "other1", "other2", "other3", "other4", "other5"};
const char* const kMethodLabels[10] = {"BFGS", "OPG - BHHH", "Newton-Raphson", "Fisher scoring", "Tabrix legacy",
                                       "Other1", "Other2", "Other3", "Other4", "Other5"};
const char* const kLeastSquaresOpgLabel = "Gauss-Newton";
const char* const kStepKeywords[3] = {"marquardt", "dogleg", "linesearch"};
const char* const kStepLabels[3] = {"Marquardt", "Dogleg", "Line Search"};

std::string default_convergence_text(double v) { return number_to_text(v, "g.12").str(); }

bool fail_check(const char* message, bool report) {
  if (report) SetErrorText(kErrIllegalSpecification, vstring(), vstring(message));
  else show_status_message(vstring(std::string("Please enter a valid value ") + message));
  return false;
}

}  // namespace

void IterationOptions::Init(const OptimizerDefaults& defaults, const OptionWords* words) {
  maxIterations = std::to_string(defaults.maxIterations);
  convergence = default_convergence_text(defaults.convergence);
  showOptions = (defaults.optionBits & 4) ? 1 : 0;
  if (words) Read(*words);
}

void IterationOptions::Read(const OptionWords& words) {
  if (ErrorCode() != 0) return;
  for (const char* key : {"c", "convergence", "converge", "conv"}) {
    const std::string v = OptionValue(words, key);
    if (!v.empty()) {
      convergence = v;
      break;
    }
  }
  for (const char* key : {"m", "maxit", "maxiter", "maxiters"}) {
    const std::string v = OptionValue(words, key);
    if (!v.empty()) {
      maxIterations = v;
      break;
    }
  }
  if (HasOptionWord(words, "showopts") || HasOptionWord(words, "+showopts")) showOptions = 1;
  if (HasOptionWord(words, "-showopts")) showOptions = 0;
}

int IterationOptions::Write(OptionWords& words, int index, bool upper, const OptimizerDefaults& defaults) const {
  if (ErrorCode() != 0) return index;
  auto put = [&](const std::string& w) { index = PutOptionWord(words, index, upper ? upper_ascii(w) : w); };
  const double c = EvalOptionText(convergence);
  if (!is_na(c) && c != defaults.convergence) put("conv=" + convergence);
  const int m = EvalIntText(maxIterations);
  if (m >= 0 && m != defaults.maxIterations) put("maxit=" + maxIterations);
  const int defaultShow = (defaults.optionBits & 4) ? 1 : 0;
  if (showOptions != defaultShow) put(showOptions ? "showopts" : "-showopts");
  return index;
}

bool CheckIterationOptions(const IterationOptions& options, bool report, bool legacy) {
  const double c = EvalOptionText(options.convergence);
  if (is_na(c) || !(c > 0)) return fail_check("for the convergence tolerance.", report);
  const int m = EvalIntText(options.maxIterations);
  if (m < 0 || (legacy && m == 0)) return fail_check("for the maximum number of iterations.", report);
  return true;
}

OptiTransfer::OptiTransfer(const OptionWords* owner, int defaultMethodCode, unsigned transferFlags, int version,
                           const OptimizerDefaults& settings)
    : defaultMethod(defaultMethodCode), versionStamp(version), flags(transferFlags), ownerOptions(owner),
      defaults(settings) {
  iteration.Init(defaults, owner);
}

int OptiTransfer::FindMethod(int code) const {
  for (size_t i = 0; i < allowedMethods.size(); ++i)
    if (allowedMethods[i] == code) return static_cast<int>(i);
  return -1;
}

int OptiTransfer::FindLegacyMethod(int code) const {
  for (size_t i = 0; i < allowedLegacy.size(); ++i)
    if (allowedLegacy[i] == code) return static_cast<int>(i);
  return -1;
}

void OptiTransfer::SetMethod(int code) {
  method = code;
  methodPosition = FindMethod(code);
}

void OptiTransfer::SetLegacyMethod(int code) {
  legacyMethod = code;
  legacyPosition = FindLegacyMethod(code);
}

void OptiTransfer::ResetDefaults() {
  SetMethod(versionStamp < 9000 ? kOptMethodLegacy : defaultMethod);
  stepMethod = 0;
  if (!allowedLegacy.empty() && legacyPending != 0) {
    legacyPending = 0;
    SetLegacyMethod(kLegacyMarquardt);
  }
  numericDerivatives = (defaults.optionBits & 2) ? 1 : 0;
  fastDerivatives = (defaults.optionBits & 1) ? 1 : 0;
  accurateDerivatives = fastDerivatives ? 0 : 1;
  resetDone = 1;
  bhhhSynonym = gaussSynonym = 0;
  if (ownerOptions) ReadOptions(*ownerOptions);
}

void OptiTransfer::ReadOptions(const OptionWords& words) {
  std::string v = OptionValue(words, "optmethod");
  if (!v.empty()) {
    for (int code : allowedMethods)
      if (code >= 0 && code < 10 && equal_ignoring_case(v, kMethodKeywords[code])) SetMethod(code);
    if (method == defaultMethod && FindMethod(kOptMethodOPG) >= 0) {
      if (equal_ignoring_case(v, "bhhh")) {
        SetMethod(kOptMethodOPG);
        bhhhSynonym = 1;
      } else if (equal_ignoring_case(v, "gauss")) {
        SetMethod(kOptMethodOPG);
        gaussSynonym = 1;
      }
    }
  }
  if (method == kOptMethodLegacy) {
    if (HasOptionWord(words, "b") && FindLegacyMethod(kLegacyBHHH) >= 0) SetLegacyMethod(kLegacyBHHH);
    if (HasOptionWord(words, "r") && FindLegacyMethod(kLegacyNewton) >= 0) SetLegacyMethod(kLegacyNewton);
  } else {
    v = OptionValue(words, "optstep");
    for (int i = 0; i < 3; ++i)
      if (equal_ignoring_case(v, kStepKeywords[i])) stepMethod = i;
  }
  iteration.Read(words);
  if (method == kOptMethodLegacy) {
    v = OptionValue(words, "deriv");
    if (equal_ignoring_case(v, "fn")) numericDerivatives = 1, accurateDerivatives = 0, fastDerivatives = 1;
    else if (equal_ignoring_case(v, "fa")) numericDerivatives = 0, accurateDerivatives = 0, fastDerivatives = 1;
    else if (equal_ignoring_case(v, "an")) numericDerivatives = 1, accurateDerivatives = 1, fastDerivatives = 0;
    if (flags & kOptiLegacyDerivOffered) {
      if (HasOptionWord(words, "numericderiv") || HasOptionWord(words, "+numericderiv")) numericDerivatives = 1;
      if (HasOptionWord(words, "-numericderiv")) numericDerivatives = 0;
      if (HasOptionWord(words, "fastderiv") || HasOptionWord(words, "+fastderiv")) fastDerivatives = 1, accurateDerivatives = 0;
      if (HasOptionWord(words, "-fastderiv")) accurateDerivatives = 1, fastDerivatives = 0;
    } else {
      numericDerivatives = 0;
    }
  } else if (flags & kOptiNumericDerivOffered) {
    if (HasOptionWord(words, "numericderiv") || HasOptionWord(words, "+numericderiv")) numericDerivatives = 1;
    if (HasOptionWord(words, "-numericderiv")) numericDerivatives = 0;
  }
}

bool OptiTransfer::Check(bool report) const {
  return CheckIterationOptions(iteration, report, method == kOptMethodLegacy);
}

int OptiTransfer::WriteOptions(OptionWords& words, int index, bool upper) const {
  if (ErrorCode() != 0) return index;
  const int first = index;
  index = WriteMethodOptions(words, index);
  index = WriteLegacyOptions(words, index);
  index = WriteIterationOptions(words, index);
  index = WriteDerivativeOptions(words, index);
  if (upper)
    for (int i = first; i < index && i < static_cast<int>(words.size()); ++i)
      words[static_cast<size_t>(i)] = upper_ascii(words[static_cast<size_t>(i)]);
  return index;
}

int OptiTransfer::WriteMethodOptions(OptionWords& words, int index) const {
  if (ErrorCode() != 0) return index;
  if (method != defaultMethod || method == kOptMethodLegacy) {
    std::string word = method >= 0 && method < 10 ? kMethodKeywords[method] : "";
    if (method == kOptMethodOPG && bhhhSynonym) word = "bhhh";
    else if (method == kOptMethodOPG && gaussSynonym) word = "gauss";
    index = PutOptionWord(words, index, "optmethod=" + word);
  }
  if (method != kOptMethodLegacy && stepMethod > 0 && stepMethod < 3)
    index = PutOptionWord(words, index, std::string("optstep=") + kStepKeywords[stepMethod]);
  return index;
}

int OptiTransfer::WriteLegacyOptions(OptionWords& words, int index) const {
  if (ErrorCode() != 0 || method != kOptMethodLegacy) return index;
  if (legacyMethod == kLegacyBHHH && FindLegacyMethod(kLegacyBHHH) >= 0) index = PutOptionWord(words, index, "b");
  if (legacyMethod == kLegacyNewton && FindLegacyMethod(kLegacyNewton) >= 0) index = PutOptionWord(words, index, "r");
  return index;
}

int OptiTransfer::WriteIterationOptions(OptionWords& words, int index) const {
  return iteration.Write(words, index, true, defaults);
}

int OptiTransfer::WriteDerivativeOptions(OptionWords& words, int index) const {
  if (ErrorCode() != 0) return index;
  const bool offered = method == kOptMethodLegacy ? (flags & kOptiLegacyDerivOffered) != 0
                                                  : (flags & kOptiNumericDerivOffered) != 0;
  const int defaultNumeric = (defaults.optionBits & 2) ? 1 : 0;
  if (offered && numericDerivatives == 1 && numericDerivatives != defaultNumeric)
    index = PutOptionWord(words, index, "numericderiv");
  const int defaultFast = (defaults.optionBits & 1) ? 1 : 0;
  if (method == kOptMethodLegacy && fastDerivatives != defaultFast)
    index = PutOptionWord(words, index, fastDerivatives ? "fastderiv" : "-fastderiv");
  return index;
}

std::string OptiTransfer::OptionText(bool upper) const {
  OptionWords words(kOptionWordSlots);
  const int end = WriteOptions(words, 0, upper);
  std::string text;
  for (int i = 0; i < end; ++i) {
    if (words[static_cast<size_t>(i)].empty()) continue;
    if (!text.empty()) text += ", ";
    text += upper ? words[static_cast<size_t>(i)] : lower_ascii(words[static_cast<size_t>(i)]);
  }
  return text;
}

std::string OptiTransfer::Description() const {
  if (method == kOptMethodLegacy) {
    switch (legacyMethod) {
      case kLegacyMarquardt:
        return std::string(" (") + (FindLegacyMethod(kLegacyNewton) >= 0 ? "Quadratic hill climbing" : "Marquardt") +
               " / Tabrix legacy)";
      case kLegacyBHHH: return " (BHHH / Tabrix legacy)";
      case kLegacyNewton: return " (Newton-Raphson / Tabrix legacy)";
      case kLegacyIRLS: return " (IRLS-Fisher Scoring / Tabrix legacy)";
      default: return "";
    }
  }
  std::string label = method >= 0 && method < 10 ? kMethodLabels[method] : "";
  if (method == kOptMethodOPG && (flags & kOptiLeastSquaresLabels)) label = kLeastSquaresOpgLabel;
  const char* step = stepMethod >= 0 && stepMethod < 3 ? kStepLabels[stepMethod] : "";
  return " (" + label + " / " + step + " steps)";
}

unsigned OptiTransfer::OptimizerFlags() const {
  unsigned f = stepMethod == 0 ? 1u : stepMethod == 1 ? 2u : stepMethod == 2 ? 4u : 0u;
  if ((flags & kOptiNumericDerivOffered) && numericDerivatives == 1) f |= 0x2000000u;
  return f;
}

double OptiTransfer::Convergence() const { return EvalOptionText(iteration.convergence); }
int OptiTransfer::MaxIterations() const { return EvalIntText(iteration.maxIterations); }

StandardOptiTransfer::StandardOptiTransfer(const OptionWords* owner, int defaultMethodCode, unsigned transferFlags,
                                           int version, const OptimizerDefaults& settings)
    : OptiTransfer(owner, defaultMethodCode, transferFlags, version, settings) {
  allowedMethods = {kOptMethodBFGS, kOptMethodOPG, kOptMethodNewton, kOptMethodLegacy};
  allowedLegacy = {kLegacyMarquardt, kLegacyBHHH};
}

StandardNewOptiTransfer::StandardNewOptiTransfer(const OptionWords* owner, int defaultMethodCode,
                                                 unsigned transferFlags, int version,
                                                 const OptimizerDefaults& settings)
    : OptiTransfer(owner, defaultMethodCode, transferFlags, version, settings) {
  allowedMethods = {kOptMethodBFGS, kOptMethodOPG, kOptMethodNewton};
}

void StartValueOptions::Read(const OptionWords& words) {
  const std::string v = OptionValue(words, "s");
  if (!v.empty()) {
    if (equal_ignoring_case(v, "r")) {
      startValues = kStartR;
    } else {
      // Read in single precision: 0.8 must fall in its own band.
      char* end = nullptr;
      const std::string upper = upper_ascii(v);
      float x = std::strtof(upper.c_str(), &end);
      if (!end || *end != '\0' || !std::isfinite(x) || x < 0 || x > 1) x = 1;
      startValues = x > 0.9f ? kStartEstimator : x > 0.7f ? kStart08 : x > 0.4f ? kStart05 : x > 0.1f ? kStart03
                                                                                                        : kStartZero;
    }
  } else {
    startValues = HasOptionWord(words, "s") ? kStartUser : defaultStartValues;
  }
  const std::string coef = OptionValue(words, "coef");
  if (!coef.empty()) coefName = coef.substr(0, 300);
}

int StartValueOptions::WriteStart(OptionWords& words, int index, bool upper) const {
  if (startValues == defaultStartValues) return index;
  static const char* const kWords[7] = {"s=1", "s=0.8", "s=0.5", "s=0.3", "s=0", "s", "s=R"};
  if (startValues < 0 || startValues > 6) return index;
  const std::string w = kWords[startValues];
  return PutOptionWord(words, index, upper ? upper_ascii(w) : w);
}

int StartValueOptions::WriteCoef(OptionWords& words, int index, bool upper) const {
  if (equal_ignoring_case(coefName, "c")) return index;
  const std::string w = "coef=" + coefName;
  return PutOptionWord(words, index, upper ? upper_ascii(w) : w);
}

double StartValueOptions::Scale() const {
  switch (startValues) {
    case kStart08: return 0.8;
    case kStart05: return 0.5;
    case kStart03: return 0.3;
    case kStartZero: return 0;
    default: return 1;
  }
}
