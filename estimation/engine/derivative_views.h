#pragma once
// What an expression equation shows of its dependence on the coefficients: the derivative
// expressions of its specification, the observation-level derivatives and gradients of the sum
// of squares (for the derivative and gradient series and their sheets and graphs), and the
// gradient summary table (sum, mean and inverse-curvature weighted gradient per coefficient).
#include <memory>
#include <string>
#include <vector>

#include "estimation/engine/nls_estimate.h"

class DenseTable;

struct NlsDerivativeData {
  std::vector<std::string> coefNames;        // "C(1)", ...
  std::vector<std::string> derivativeTexts;  // of the residual, lower case; empty when numeric
  bool anyNumeric = false;
  std::string residualSpec;                  // "RESID = Y - (C(1) + C(2)*X)"
  std::vector<int> obs;                      // the observations of the sample
  std::vector<std::vector<double>> derivatives;  // d resid / d c_j at each observation
  std::vector<std::vector<double>> gradients;    // -2 x derivative of the fit x residual (x weight)
  std::vector<double> gradientSums;
  std::vector<double> weightedGradient;      // curvature^-1 x gradient sums; NA when singular
  // Lower triangle of the residual's second derivatives (row i: j = 0..i), filled on request;
  // "NA" where numeric.
  std::vector<std::vector<std::string>> secondDerivativeTexts;
  bool derivOptionGiven = false;             // the options carry "deriv="
  bool analytic = true;                      // analytic derivatives where the library gives them
  bool fast = false;                         // fast (one-pass) numeric derivatives
};

// What the tables show of the equation beside its derivatives.
struct DerivativeTableTexts {
  std::string equationName;
  std::string methodText;
  std::string specification;             // as estimated, for the gradient table
  bool estimated = false;
  std::vector<std::string> labels;       // one per coefficient (heading words of sections too)
  bool variableLabels = false;           // labels are regressor names: heading "Variable"
  std::string weightSeries;              // "Weighting series: ..." when not empty
  std::string frequencyWeightSeries;     // "Frequency weight series: ..."
  std::string instruments;               // "Instrument specification: ..."
};

// The section rows of switching, breakpoint and threshold regressions in the gradient table: the
// label words "@SW", "@BR", "@NV", "@PR", "@TR", "@INIT", "@SLOPE", "@STHRESH" head sections.
struct GradientSections {
  int family = 0;                        // 22 breakpoint, 23 switching, 43 threshold
  bool smoothThreshold = false;          // method code 46
  std::vector<std::string> segmentStarts, segmentEnds;  // breakpoint segments' full dates
  std::vector<int> segmentObs;           // observations of each segment
  std::vector<std::string> thresholdRanges;  // threshold segments' range texts
  int breakCount = 0;
};

// The heading of a section word, or empty when the word is a coefficient label. counter is the
// regime (segment) counter, advanced as the rules of each family say.
std::string GradientSectionHeading(const std::string& word, const GradientSections& sections, int& counter);

// The derivative data at the coefficient values of the request (the estimates after an
// estimation, the current values before). False with the error pending.
bool ComputeNlsDerivativeData(workfile& page, const NlsRequest& request, NlsDerivativeData& out,
                              bool secondDerivatives = false);

// The derivative (gradients false) or gradient series as workfile series: one per coefficient,
// named by the words of `names` and, past them, DERIV01, DERIV02, ... (GRAD01, ...); existing
// series are overwritten, NA outside the sample. Error 1353 when names has more words than
// coefficients; error 706 for a name with a lag or lead.
bool MakeDerivativeSeries(workfile& page, const NlsDerivativeData& data, bool gradients, const std::string& names,
                          std::vector<std::string>& made);

// "Derivatives of the Equation Specification" (with the second derivatives when the data holds
// them) and "Gradients of the Objective Function".
std::unique_ptr<DenseTable> DerivativeSpecTable(const NlsDerivativeData& data, const DerivativeTableTexts& texts);
std::unique_ptr<DenseTable> GradientSummaryTable(const NlsDerivativeData& data, const DerivativeTableTexts& texts,
                                                 const GradientSections& sections = GradientSections());
