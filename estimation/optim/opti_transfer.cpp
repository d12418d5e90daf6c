/*
 * Carries optimiser choices from command words to settings and back to words, a one-line
 * description and flag bits. An estimation constructs a transfer, whose derived class fills the
 * lists of offered methods, and then calls ResetDefaults, which sets the defaults first and lets
 * the owner's words override them. Tolerance and iteration limit stay as typed text and are
 * evaluated when checked, written or asked for. The writers compare the current state with the
 * same defaults, so both directions must agree on them. Starting values are handled by a separate,
 * independent structure.
 */
#include "estimation/optim/opti_transfer.h"

#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/errors/status_line.h"
#include "core/matrix/na.h"
#include "lang/expr/expression_text_evaluator.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::equal_ignoring_case;
using tabrix::common::lower_ascii;
using tabrix::common::upper_ascii;

namespace {

// Indexed by method code, so the order must follow the kOptMethod constants: code 2 is "newton".
// The label table below runs in parallel.
const char* const kMethodKeywords[10] = {"bfgs", "opg", "newton", "fisher", "legacy",
                                         "other1", "other2", "other3", "other4", "other5"};
const char* const kMethodLabels[10] = {"BFGS", "OPG - BHHH", "Newton-Raphson", "Fisher scoring", "Tabrix legacy",
                                       "Other1", "Other2", "Other3", "Other4", "Other5"};
const char* const kLeastSquaresOpgLabel = "Gauss-Newton";
// Indexed by stepMethod, in parallel with the labels; OptimizerFlags relies on the same order.
const char* const kStepKeywords[3] = {"marquardt", "dogleg", "linesearch"};
const char* const kStepLabels[3] = {"Marquardt", "Dogleg", "Line Search"};

std::string default_convergence_text(double v) { return number_to_text(v, "g.12").str(); }

// A number or an expression of one: NA when the text does not evaluate.
double evaluated_number(const std::string& text) {
  const std::string t = tabrix::common::trim_white_space(text);
  if (t.empty()) return na_value();
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // Plain numbers end here, since strtod must consume the whole text: "1e-4" does, whereas
  // "1/1000" stops at the slash and goes on to the expression evaluator.
  if (end && *end == '\0') return v;
  // An expression: evaluated without leaving an error behind.
  if (ErrorCode() != 0) return na_value();
  const double e = evaluate_expression_text(t.c_str(), nullptr);
  // No error was pending before the evaluation, so the one cleared here can only come from the
  // expression itself.
  if (ErrorCode() != 0) {
    ClearError();
    return na_value();
  }
  return e;
}

// An integer expression: -1 when the text does not evaluate to a whole number.
int evaluated_integer(const std::string& text) {
  const double v = evaluated_number(text);
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined. "500.0" gives 500 and "2.5" gives -1; a typed "-1" gives the same result, so
  // callers treat every negative value as invalid.
  if (!std::isfinite(v) || v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) return -1;
  return static_cast<int>(v);
}

// A word written plainly or with "+" sets the switch, with "-" clears it; the minus form wins.
void read_signed(const CommandOptions& options, const char* bare, const char* plus, const char* minus, int& on) {
  // With none of the three words present the switch keeps its earlier value, which is how a
  // default survives reading.
  if (options.Has(bare) || options.Has(plus)) on = 1;
  if (options.Has(minus)) on = 0;
}

// The message is the tail of a sentence: it goes out as the error detail when reporting, or
// completes "Please enter a valid value ..." on the status line. The constant false lets a check
// return this call directly.
bool fail_check(const char* message, bool report) {
  if (report) SetErrorText(kErrIllegalSpecification, vstring(), vstring(message));
  else show_status_message(vstring(std::string("Please enter a valid value ") + message));
  return false;
}

}  // namespace

void IterationOptions::Init(const OptimizerDefaults& defaults, const CommandOptions* options) {
  maxIterations = std::to_string(defaults.maxIterations);
  convergence = default_convergence_text(defaults.convergence);
  // Bit 4 is reduced to 0 or 1 because Write compares the switch with a value reduced the same
  // way.
  showOptions = (defaults.optionBits & 4) ? 1 : 0;
  if (options) Read(*options);
}

void IterationOptions::Read(const CommandOptions& options) {
  if (ErrorCode() != 0) return;
  const std::string c = options.Value("c");
  // The text is stored unchecked, and an absent option leaves the present setting alone;
  // CheckIterationOptions judges the value later.
  if (!c.empty()) convergence = c;
  const std::string m = options.Value("m");
  if (!m.empty()) maxIterations = m;
  read_signed(options, "showopts", "+showopts", "-showopts", showOptions);
}

void IterationOptions::Write(std::vector<std::string>& words, bool upper, const OptimizerDefaults& defaults) const {
  if (ErrorCode() != 0) return;
  auto put = [&](const std::string& w) { words.push_back(upper ? upper_ascii(w) : w); };
  const double c = evaluated_number(convergence);
  // Values are compared rather than texts, so "0.0001" against a default of 1e-4 writes nothing.
  // When they differ the text goes out as typed, which preserves an expression. A text that does
  // not evaluate is left out.
  if (!is_na(c) && c != defaults.convergence) put("conv=" + convergence);
  const int m = evaluated_integer(maxIterations);
  if (m >= 0 && m != defaults.maxIterations) put("maxit=" + maxIterations);
  const int defaultShow = (defaults.optionBits & 4) ? 1 : 0;
  if (showOptions != defaultShow) put(showOptions ? "showopts" : "-showopts");
}

bool CheckIterationOptions(const IterationOptions& options, bool report, bool legacy) {
  const double c = evaluated_number(options.convergence);
  // Written as !(c > 0) so that a NaN is refused along with zero and negative tolerances.
  if (is_na(c) || !(c > 0)) return fail_check("for the convergence tolerance.", report);
  const int m = evaluated_integer(options.maxIterations);
  // Zero iterations are accepted for the newer methods but refused for legacy; the negative test
  // also catches text that is not a whole number.
  if (m < 0 || (legacy && m == 0)) return fail_check("for the maximum number of iterations.", report);
  return true;
}

OptiTransfer::OptiTransfer(const CommandOptions* owner, int defaultMethodCode, unsigned transferFlags, int version,
                           const OptimizerDefaults& settings)
    : defaultMethod(defaultMethodCode), versionStamp(version), flags(transferFlags), ownerOptions(owner),
      defaults(settings) {
  // Only the iteration options are read at this point. The lists of offered methods are still
  // empty while the base constructor runs, so method words have to wait for ResetDefaults.
  iteration.Init(defaults, owner);
}

// Returns a position in the offered list, not a code: in StandardOptiTransfer, legacy has code 4
// but position 3. -1 means not offered.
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

// The code is taken even when it is not offered, in which case methodPosition becomes -1.
// ResetDefaults can cause this by choosing legacy for an old version stamp.
void OptiTransfer::SetMethod(int code) {
  method = code;
  methodPosition = FindMethod(code);
}

void OptiTransfer::SetLegacyMethod(int code) {
  legacyMethod = code;
  legacyPosition = FindLegacyMethod(code);
}

void OptiTransfer::ResetDefaults() {
  // Version stamps below 9000 start from legacy whatever default method was passed in.
  SetMethod(versionStamp < 9000 ? kOptMethodLegacy : defaultMethod);
  stepMethod = 0;
  // legacyPending starts at -1, so the first reset selects Marquardt; later resets keep the
  // sub-method then in force.
  if (!allowedLegacy.empty() && legacyPending != 0) {
    legacyPending = 0;
    SetLegacyMethod(kLegacyMarquardt);
  }
  // With optionBits 3, for example, numeric and fast both become 1 and accurate becomes 0, as fast
  // and accurate are opposites.
  numericDerivatives = (defaults.optionBits & 2) ? 1 : 0;
  fastDerivatives = (defaults.optionBits & 1) ? 1 : 0;
  accurateDerivatives = fastDerivatives ? 0 : 1;
  resetDone = 1;
  // The synonym marks must be cleared before the words are read, or a mark from an earlier reading
  // would colour the option text.
  bhhhSynonym = gaussSynonym = 0;
  if (ownerOptions) ReadOptions(*ownerOptions);
}

void OptiTransfer::ReadOptions(const CommandOptions& options) {
  std::string v = options.Value("optmethod");
  if (!v.empty()) {
    // Keywords are matched against offered methods only, so the word for a method outside the list
    // leaves the current one in place.
    for (int code : allowedMethods)
      if (code >= 0 && code < 10 && equal_ignoring_case(v, kMethodKeywords[code])) SetMethod(code);
    // The synonyms are tried while the method is still the default and OPG is offered. Both select
    // OPG, and the mark lets WriteMethodOptions give back the word the user typed.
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
  // The method must be settled before this branch, as it decides whether sub-method letters or a
  // step rule are read. If both letters are present and offered, "r" wins by coming last.
  if (method == kOptMethodLegacy) {
    if (options.Has("b") && FindLegacyMethod(kLegacyBHHH) >= 0) SetLegacyMethod(kLegacyBHHH);
    if (options.Has("r") && FindLegacyMethod(kLegacyNewton) >= 0) SetLegacyMethod(kLegacyNewton);
  } else {
    v = options.Value("optstep");
    for (int i = 0; i < 3; ++i)
      if (equal_ignoring_case(v, kStepKeywords[i])) stepMethod = i;
  }
  iteration.Read(options);
  if (method == kOptMethodLegacy) {
    v = options.Value("deriv");
    // The combined word is applied first so that the separate derivative words below can override
    // it: "deriv=fn" with "-numericderiv" ends as fast and analytic, where those words are
    // offered.
    if (equal_ignoring_case(v, "fn")) numericDerivatives = 1, accurateDerivatives = 0, fastDerivatives = 1;
    else if (equal_ignoring_case(v, "fa")) numericDerivatives = 0, accurateDerivatives = 0, fastDerivatives = 1;
    else if (equal_ignoring_case(v, "an")) numericDerivatives = 1, accurateDerivatives = 1, fastDerivatives = 0;
    if (flags & kOptiLegacyDerivOffered) {
      read_signed(options, "numericderiv", "+numericderiv", "-numericderiv", numericDerivatives);
      if (options.Has("fastderiv") || options.Has("+fastderiv")) fastDerivatives = 1, accurateDerivatives = 0;
      if (options.Has("-fastderiv")) accurateDerivatives = 1, fastDerivatives = 0;
    } else {
      // Where the legacy derivative choice is not offered, numeric is forced off, even if
      // "deriv=fn" or the settings bit had turned it on.
      numericDerivatives = 0;
    }
  } else if (flags & kOptiNumericDerivOffered) {
    // For the newer methods only the numeric switch is read; fast and accurate keep what
    // ResetDefaults gave them.
    read_signed(options, "numericderiv", "+numericderiv", "-numericderiv", numericDerivatives);
  }
}

bool OptiTransfer::Check(bool report) const {
  return CheckIterationOptions(iteration, report, method == kOptMethodLegacy);
}

void OptiTransfer::WriteOptions(std::vector<std::string>& words, bool upper) const {
  if (ErrorCode() != 0) return;
  // Remembers where this call's words begin, so that words the caller had already collected are
  // not upper-cased.
  const size_t first = words.size();
  WriteMethodOptions(words);
  WriteLegacyOptions(words);
  WriteIterationOptions(words);
  WriteDerivativeOptions(words);
  if (upper)
    for (size_t i = first; i < words.size(); ++i) words[i] = upper_ascii(words[i]);
}

void OptiTransfer::WriteMethodOptions(std::vector<std::string>& words) const {
  if (ErrorCode() != 0) return;
  // Legacy is written even when it is the default, so the option text names it explicitly.
  if (method != defaultMethod || method == kOptMethodLegacy) {
    std::string word = method >= 0 && method < 10 ? kMethodKeywords[method] : "";
    if (method == kOptMethodOPG && bhhhSynonym) word = "bhhh";
    else if (method == kOptMethodOPG && gaussSynonym) word = "gauss";
    words.push_back("optmethod=" + word);
  }
  // Step 0, Marquardt, is what ResetDefaults sets, so it needs no word.
  if (method != kOptMethodLegacy && stepMethod > 0 && stepMethod < 3)
    words.push_back(std::string("optstep=") + kStepKeywords[stepMethod]);
}

void OptiTransfer::WriteLegacyOptions(std::vector<std::string>& words) const {
  if (ErrorCode() != 0 || method != kOptMethodLegacy) return;
  // Marquardt has no letter of its own: a legacy method without "b" or "r" stands for it.
  if (legacyMethod == kLegacyBHHH && FindLegacyMethod(kLegacyBHHH) >= 0) words.push_back("b");
  if (legacyMethod == kLegacyNewton && FindLegacyMethod(kLegacyNewton) >= 0) words.push_back("r");
}

void OptiTransfer::WriteIterationOptions(std::vector<std::string>& words) const {
  // Upper case is requested here regardless of the caller's choice; OptionText lower-cases the
  // words again when asked for lower case.
  iteration.Write(words, true, defaults);
}

void OptiTransfer::WriteDerivativeOptions(std::vector<std::string>& words) const {
  if (ErrorCode() != 0) return;
  // Each method family has its own flag for offering numeric derivatives: 0x20 for legacy and 0x01
  // for the others.
  const bool offered = method == kOptMethodLegacy ? (flags & kOptiLegacyDerivOffered) != 0
                                                  : (flags & kOptiNumericDerivOffered) != 0;
  const int defaultNumeric = (defaults.optionBits & 2) ? 1 : 0;
  if (offered && numericDerivatives == 1 && numericDerivatives != defaultNumeric) words.push_back("numericderiv");
  const int defaultFast = (defaults.optionBits & 1) ? 1 : 0;
  // Both directions have a word here: if the settings make fast the default and the user chose
  // accurate, "-fastderiv" is written.
  if (method == kOptMethodLegacy && fastDerivatives != defaultFast)
    words.push_back(fastDerivatives ? "fastderiv" : "-fastderiv");
}

// Joins the words with commas: Newton with dogleg steps, other settings at a BFGS default, gives
// "optmethod=newton, optstep=dogleg" in lower case.
std::string OptiTransfer::OptionText(bool upper) const {
  std::vector<std::string> words;
  WriteOptions(words, upper);
  std::string text;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    if (!text.empty()) text += ", ";
    text += upper ? word : lower_ascii(word);
  }
  return text;
}

std::string OptiTransfer::Description() const {
  if (method == kOptMethodLegacy) {
    switch (legacyMethod) {
      case kLegacyMarquardt:
        // The name depends on the offered list: with a legacy Newton available, code 0 is called
        // quadratic hill climbing, otherwise Marquardt. The leading space lets the text follow a
        // caption directly.
        return std::string(" (") + (FindLegacyMethod(kLegacyNewton) >= 0 ? "Quadratic hill climbing" : "Marquardt") +
               " / Tabrix legacy)";
      case kLegacyBHHH: return " (BHHH / Tabrix legacy)";
      case kLegacyNewton: return " (Newton-Raphson / Tabrix legacy)";
      case kLegacyIRLS: return " (IRLS-Fisher Scoring / Tabrix legacy)";
      default: return "";
    }
  }
  std::string label = method >= 0 && method < 10 ? kMethodLabels[method] : "";
  // OPG takes the least-squares name when flag 0x80 is set, giving " (Gauss-Newton / Marquardt
  // steps)" for step 0.
  if (method == kOptMethodOPG && (flags & kOptiLeastSquaresLabels)) label = kLeastSquaresOpgLabel;
  const char* step = stepMethod >= 0 && stepMethod < 3 ? kStepLabels[stepMethod] : "";
  return " (" + label + " / " + step + " steps)";
}

unsigned OptiTransfer::OptimizerFlags() const {
  // The step rule becomes one bit, and a step outside 0 to 2 sets none. Line search with offered
  // numeric derivatives switched on gives 0x2000004.
  unsigned f = stepMethod == 0 ? 1u : stepMethod == 1 ? 2u : stepMethod == 2 ? 4u : 0u;
  if ((flags & kOptiNumericDerivOffered) && numericDerivatives == 1) f |= 0x2000000u;
  return f;
}

// The text is evaluated anew at each call, so Check should have passed before the result is used.
double OptiTransfer::Convergence() const { return evaluated_number(iteration.convergence); }
int OptiTransfer::MaxIterations() const { return evaluated_integer(iteration.maxIterations); }

StandardOptiTransfer::StandardOptiTransfer(const CommandOptions* owner, int defaultMethodCode, unsigned transferFlags,
                                           int version, const OptimizerDefaults& settings)
    : OptiTransfer(owner, defaultMethodCode, transferFlags, version, settings) {
  // Filled after the base constructor, so methodPosition stays -1 until a method is set. Newton is
  // absent from the legacy list, which makes ReadOptions ignore "r".
  allowedMethods = {kOptMethodBFGS, kOptMethodOPG, kOptMethodNewton, kOptMethodLegacy};
  allowedLegacy = {kLegacyMarquardt, kLegacyBHHH};
}

StandardNewOptiTransfer::StandardNewOptiTransfer(const CommandOptions* owner, int defaultMethodCode,
                                                 unsigned transferFlags, int version,
                                                 const OptimizerDefaults& settings)
    : OptiTransfer(owner, defaultMethodCode, transferFlags, version, settings) {
  // The legacy list stays empty, so ResetDefaults skips the sub-method and "optmethod=legacy"
  // matches nothing.
  allowedMethods = {kOptMethodBFGS, kOptMethodOPG, kOptMethodNewton};
}

void StartValueOptions::Read(const CommandOptions& options) {
  const std::string v = options.Value("s");
  if (!v.empty()) {
    if (equal_ignoring_case(v, "r")) {
      startValues = kStartR;
    } else {
      // Read in single precision: 0.8 must fall in its own band.
      char* end = nullptr;
      const std::string upper = upper_ascii(v);
      float x = std::strtof(upper.c_str(), &end);
      // Anything that is not a number from 0 to 1, such as "1.5" or "abc", counts as 1 and so
      // selects the estimator's own start values.
      if (!end || *end != '\0' || !std::isfinite(x) || x < 0 || x > 1) x = 1;
      // Fractions are sorted into bands with exclusive lower limits: 0.85 and 0.9 select 0.8, 0.7
      // selects 0.5, and 0.05 selects zero.
      startValues = x > 0.9f ? kStartEstimator : x > 0.7f ? kStart08 : x > 0.4f ? kStart05 : x > 0.1f ? kStart03
                                                                                                        : kStartZero;
    }
  } else {
    // Without a value, the bare word selects the user's start values; without the word, the choice
    // returns to the default rather than keeping its last value.
    startValues = options.Has("s") ? kStartUser : defaultStartValues;
  }
  const std::string coef = options.Value("coef");
  // The name is cut to 300 characters, and an absent option keeps the current one.
  if (!coef.empty()) coefName = coef.substr(0, 300);
}

void StartValueOptions::WriteStart(std::vector<std::string>& words, bool upper) const {
  if (startValues == defaultStartValues) return;
  // Indexed by the kStart constants, so the two orders must match; Read turns each word back into
  // the same choice.
  static const char* const kWords[7] = {"s=1", "s=0.8", "s=0.5", "s=0.3", "s=0", "s", "s=R"};
  if (startValues < 0 || startValues > 6) return;
  const std::string w = kWords[startValues];
  words.push_back(upper ? upper_ascii(w) : w);
}

void StartValueOptions::WriteCoef(std::vector<std::string>& words, bool upper) const {
  // The comparison is with "c", the initial name, in either case.
  if (equal_ignoring_case(coefName, "c")) return;
  const std::string w = "coef=" + coefName;
  words.push_back(upper ? upper_ascii(w) : w);
}

double StartValueOptions::Scale() const {
  switch (startValues) {
    case kStart08: return 0.8;
    case kStart05: return 0.5;
    case kStart03: return 0.3;
    case kStartZero: return 0;
    // The estimator's values, the user's and the "r" choice are all left unscaled.
    default: return 1;
  }
}
