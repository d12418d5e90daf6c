#pragma once
// Coefficient restrictions g(b) = 0 of a Wald test: the restriction text is split into
// restrictions (a chain x = y = z into two), each normalised to "left - (right)", checked
// against the coefficient names, evaluated at the estimates, and differentiated, symbolically
// where the symbolic library can and numerically elsewhere.
#include <string>
#include <vector>

#include "core/options/command_options.h"

// The text with every "@COEF(n)" replaced by the n-th coefficient name. Error 23 without the
// closing parenthesis, 175 when there is no n-th name; either gives an empty text.
std::string ExpandCoefRefs(const std::string& text, const std::vector<std::string>& coefNames);

// The restrictions of a text: split at the commas outside parentheses and quotes, chains of "="
// rewritten as separate equalities, each trimmed.
std::vector<std::string> SplitRestrictions(const std::string& text);

// The derivative options of a Wald test. "deriv=" is read by its letters, the first F (fast) or A
// (accurate), the second N (numeric) or A (analytic). The minus form of a signed word wins
// whatever the order, so each sign is an entry of its own.
inline constexpr OptionSpec kWaldDerivativeOptionSpecs[] = {
    {.name = "numericderiv"}, {.name = "+numericderiv"}, {.name = "-numericderiv"},
    {.name = "fastderiv"},    {.name = "+fastderiv"},    {.name = "-fastderiv"},
    {.name = "deriv", .form = OptionForm::Value},
};
inline constexpr OptionTable kWaldDerivativeOptions{kWaldDerivativeOptionSpecs};

struct WaldDerivativeOptions {
  bool analytic = true;  // symbolic derivatives where possible
  bool fast = false;     // one-sided numeric derivatives (else central)
};
// The derivative settings of options filled against a table that includes kWaldDerivativeOptions.
WaldDerivativeOptions WaldDerivativeOptionsFrom(const CommandOptions& options);

struct WaldRestrictions {
  std::vector<std::string> normalized;  // the simplified "left - (right)" of each restriction
  std::vector<double> values;           // g(b)
  std::vector<double> jacobian;         // R, q x k row-major
  std::vector<double> covariance;       // R V R', q x q row-major
  bool linear = true;
  bool analytic = true;
  bool numericUsed = false;             // some derivative was numeric
  std::string note;                     // the evaluation observation, when series are read
  int Count() const { return static_cast<int>(values.size()); }
};

// Evaluates the restrictions at the coefficient values b (names as "C(1)" ...) with their
// covariance V (k x k row-major). Series in a restriction are read at the first observation of
// the current workfile sample. False with the error pending.
bool EvaluateRestrictions(const std::string& text, const std::vector<double>& covariance,
                          const std::vector<std::string>& coefNames, const std::vector<double>& coefs,
                          bool allowWithoutEquals, const WaldDerivativeOptions& options, WaldRestrictions& out);
