#pragma once
// The Wald coefficient restriction test shared by the estimated objects: W = g' (R V R')^-1 g
// for restrictions g(b) = 0 with derivative matrix R and coefficient covariance V, its F form
// W / q on (q, n - k) degrees of freedom and, for one restriction, the signed t form.
#include <memory>
#include <string>
#include <vector>

#include "estimation/diagnostics/wald_restrictions.h"

class DenseTable;

struct WaldStatistics {
  int q = 0;
  bool singular = false;  // R V R' cannot be inverted: W and F are NA
  double chiSquare = 0, chiProb = 0;
  bool hasF = false;      // n > k
  int df2 = 0;
  double f = 0, fProb = 0;
  bool hasT = false;      // one restriction and F not NA
  double t = 0, tProb = 0;
  std::vector<double> stdErrors;  // square roots of the diagonal of R V R'
};

// n and k give the F and t degrees of freedom; 0 for both leaves only the chi-square.
WaldStatistics ComputeWaldStatistics(const WaldRestrictions& r, int n, int k);

// The options of a Wald test: the derivative settings and PROMPT (the restriction dialog, which
// this build does not show).
inline constexpr OptionSpec kWaldOptionSpecs[] = {{.name = "prompt"}};
inline constexpr const OptionTable* kWaldOptionIncludes[] = {&kWaldDerivativeOptions};
inline constexpr OptionTable kWaldOptions{kWaldOptionSpecs, kWaldOptionIncludes};

struct WaldRequest {
  std::string restrictions;             // in: the text; out: the restrictions tested
  std::vector<double> coefs;            // b
  std::vector<double> covariance;       // V, k x k row-major
  std::vector<std::string> coefNames;   // "C(1)" ...
  int observations = 0;                 // n (0 with k = 0: no residual degrees of freedom)
  int coefCount = 0;                    // k
  std::string title;                    // the line under "Wald Test:"
  CommandOptions options;               // filled against a table that includes kWaldOptions
};

// The test table; null with the error pending.
std::unique_ptr<DenseTable> WaldTest(WaldRequest& request);
