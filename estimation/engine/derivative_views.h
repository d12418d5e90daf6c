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
};

// The derivative data at the coefficient values of the request (the estimates after an
// estimation, the current values before). False with the error pending.
bool ComputeNlsDerivativeData(workfile& page, const NlsRequest& request, NlsDerivativeData& out);

// The derivative (gradients false) or gradient series as workfile series: one per coefficient,
// named by the words of `names` and, past them, DERIV01, DERIV02, ... (GRAD01, ...); existing
// series are overwritten, NA outside the sample. Error 1353 when names has more words than
// coefficients; error 706 for a name with a lag or lead.
bool MakeDerivativeSeries(workfile& page, const NlsDerivativeData& data, bool gradients, const std::string& names,
                          std::vector<std::string>& made);

// "Derivatives of the Equation Specification" and "Gradients of the Objective Function".
std::unique_ptr<DenseTable> DerivativeSpecTable(const NlsDerivativeData& data, const std::string& equationName,
                                                const std::string& methodText);
std::unique_ptr<DenseTable> GradientSummaryTable(const NlsDerivativeData& data, const std::string& equationName,
                                                 const std::string& methodText, const std::string& specification,
                                                 bool estimated);
