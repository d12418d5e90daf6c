#pragma once
// The estimation-settings notes of an estimation whose optimiser options ask to show them: the
// tolerance, how derivatives are taken, and the initial values of the coefficients.
#include <string>
#include <utility>
#include <vector>

struct SettingsNoteInput {
  bool showOptions = false;     // the optimiser options' show-options setting
  double convergence = 0;
  bool legacyOptimiser = false; // its derivatives are "fast" or "accurate"
  bool fastDerivatives = false;
  bool numericRequested = false;
  // How the derivatives were built: "analytic", "numeric" or "mixed".
  std::string derivativeKind;
  // Linear in the coefficients (every list specification is); the derivative part is written
  // for the others and with MA terms.
  bool linear = false;
  bool maTerms = false;
  bool armaTerms = false;
  int methodFamily = 1;
  // The coefficients by name with the values the optimiser starts from.
  std::vector<std::pair<std::string, double>> initialValues;
};

// "Estimation settings: tol=0.0001, derivs=analytic" (with notes), "MA derivatives use numeric
// methods" (with MA terms) and "Initial Values: C(1)=0.5, C(2)=1" (with initial values, unless
// the equation is linear without ARMA terms in a least-squares family); nothing without
// show-options.
std::vector<std::string> DescribeSettings(const SettingsNoteInput& in, bool notes, bool initialValues);
