#pragma once
// Nonlinear least squares of an expression specification, "y = c(1) + c(2)*x^c(3)" (or its
// two-stage form with instruments, minimising the residuals' projection on them): residuals
// of the compiled expression over the estimation sample, analytic derivatives from the symbolic
// library where it gives them and numeric ones elsewhere, the optimiser the options choose
// (Gauss-Newton by default, BFGS or Newton-Raphson), the coefficient covariance, the regression
// statistics and the notes. The equation object calls it when its specification is an
// expression; results go to the same estimates sink as linear least squares.
#include <string>
#include <vector>

#include "core/options/command_options.h"
#include "estimation/engine/cov_options.h"
#include "estimation/engine/eq_estimates_sink.h"
#include "estimation/engine/regression_stats.h"
#include "estimation/optim/opt_status.h"
#include "estimation/optim/opti_transfer.h"

class workfile;
class series;

// The options nonlinear least squares reads: the optimiser (with its iteration options), the
// start values and the coefficient covariance.
inline constexpr const OptionTable* kNlsOptionIncludes[] = {&kOptimizerOptions, &kStartValueOptions,
                                                            &kCovarianceOptions};
inline constexpr OptionTable kNlsOptions{.includes = kNlsOptionIncludes};

struct NlsRequest {
  vstring specification;               // "dependent = expression in the coefficients"
  vstring sampleText;                  // empty: the whole page
  series* weights = nullptr;           // weighted least squares with these weights
  series* residSeries = nullptr;       // receives the residuals at the sample, NA elsewhere
  CommandOptions options;              // the command's, filled against a table including kNlsOptions
  OptimizerDefaults defaults;          // the settings-file defaults of this estimation
  std::vector<double> coefValues;      // the coefficient vector now: the starting values
  int versionStamp = 14000;            // of the equation whose options these are
  // Two-stage least squares: the instrument list (empty: ordinary nonlinear least squares) and
  // whether the constant joins it.
  vstring instruments;
  bool instrumentConstant = true;
};

// The handler's optimisation status: what the optimiser's outcome means for the estimates.
inline constexpr int kEstConverged = 0;
inline constexpr int kEstStoppedByError = 1;
inline constexpr int kEstSingularCovariance = 2;
inline constexpr int kEstFailureToImprove = 3;
inline constexpr int kEstNotConverged = 4;

struct NlsResult {
  std::vector<std::string> coefNames;  // "C(1)", ...
  std::vector<int> coefElements;       // 0-based elements of the coefficient vector
  std::vector<double> coefs;
  std::vector<double> stdErrors;
  std::vector<double> cov;             // k x k, row-major; NA when singular
  std::vector<double> coefVector;      // the coefficient vector with the estimates in place
  std::vector<int> obs;                // included observations
  std::vector<double> resid;           // (weighted) residuals in sample order
  std::vector<double> dependent;       // the dependent variable in sample order
  double ssr = 0;
  OptOutcome outcome;                  // the optimiser's own status and iterations
  int optimizationStatus = kEstStoppedByError;
  std::string statusMessage;           // "Convergence achieved after 5 iterations"
  std::string description;             // " (Gauss-Newton / Marquardt steps)"
  std::string derivatives;             // "analytic", "numeric" or "mixed"
  bool singularCovariance = false;
  std::vector<std::string> covarianceNotes;  // the lines that describe a robust covariance
  std::vector<int> clusterCounts;
  RegStatsOutput stats;
};

// False with the error pending when the estimation fails (options, specification, sample,
// starting values); a non-converged or unreliable optimisation still stores its estimates and
// says so in the notes and in the result's status.
bool EstimateNLS(workfile& page, const NlsRequest& request, EqEstimatesSink& estimates, NlsResult* result = nullptr);

// Splits "left = right" at the first '=' outside parentheses and comparison operators; false
// when there is none.
bool SplitSpecification(const std::string& text, std::string& left, std::string& right);
