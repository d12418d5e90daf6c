#pragma once
// The long-run (HAC) middle matrix of a least-squares sandwich: kernel-weighted autocovariances of
// the scores x_t e_t, with the bandwidth fixed, given or chosen from the data (Andrews' AR(1)
// plug-in rule, Newey and West's automatic rule) and optional VAR pre-whitening of the scores
// (lags fixed or chosen by AIC, SIC or Hannan-Quinn) with recolouring by the VAR's long-run matrix.
#include <string>
#include <vector>

#include "estimation/engine/cov_options.h"

// Scores in sample order: row t holds the k values x_tj e_t (row-major, rows * k values).
struct ScoreMatrix {
  int rows = 0;
  int k = 0;
  std::vector<double> values;
  double at(int t, int j) const { return values[static_cast<size_t>(t) * k + j]; }
};

struct HacOutcome {
  std::vector<double> middle;  // k x k row-major, on the scale of a sum over the sample rows
  double bandwidth = 0;
  int neweyWestLag = -1;       // the lag of the Newey-West automatic rule, -1 when not used
  int whitenLags = -1;         // lags of the pre-whitening VAR, -1 without pre-whitening
  int whitenRows = -1;         // observations of the whitened scores
};

// The fixed Newey-West rule for T rows: floor(4 (T/100)^e0) (+1 except Quadratic-Spectral), with
// the kernel's exponent e0 (2/9 for the first-order kernels, 0.08 Quadratic-Spectral, else 0.16).
double FixedNeweyWestBandwidth(HacKernel kernel, double rows);
// Andrews' alpha from AR(1) fits without constant of each score column (equal weights).
double AndrewsAlpha(HacKernel kernel, const ScoreMatrix& scores);
// Newey and West's alpha (S_q / S_0)^2 from the autocovariances of the summed scores up to lag n.
double NeweyWestAlpha(HacKernel kernel, const ScoreMatrix& scores, int lag);
// The bandwidth the settings ask for (steps of the rule, +1, integer rounding, 0 becomes 1); NA
// when an automatic rule gives no finite value, and for the kernel None (lag 0 only). neweyWestLag receives the automatic lag used.
double SelectHacBandwidth(const LsCovSettings& settings, const ScoreMatrix& scores, int* neweyWestLag);
// Sum over t of s_t s_t' plus the kernel-weighted sums of s_t s_{t-j}' + s_{t-j} s_t'.
std::vector<double> KernelLongRunSum(HacKernel kernel, double bandwidth, const ScoreMatrix& scores);
// The same with the weights w(0), w(1), ... given (lag 0 weighted too).
std::vector<double> LagWeightedLongRunSum(const std::vector<double>& weights, const ScoreMatrix& scores);
// The lag of the pre-whitening VAR chosen by the settings' criterion up to the maximum lag, over
// the common sample of the largest lag; -1 with error 15 ("in lag-length selection.") when the
// regressions fail.
int SelectWhiteningLags(const LsCovSettings& settings, const ScoreMatrix& scores);
// VAR(p) without constant fitted to the scores: the residuals (rows p .. T-1) and the lag
// coefficients B (p k rows, k columns: y_t' = sum_j y_{t-j}' B_j + e_t'). False with error 15
// ("in whitening regression") when the regression is singular.
bool WhiteningRegression(const ScoreMatrix& scores, int p, ScoreMatrix& resid, std::vector<double>& coefs);
// (I - sum A_j)^-1 omega (I - sum A_j)^-T with A_j = B_j'; false when I - sum A_j is singular.
bool RecolourLongRun(std::vector<double>& omega, const std::vector<double>& coefs, int p, int k);
// The whole middle matrix; false with the error pending when pre-whitening fails. An automatic
// bandwidth that is not finite, or a singular recolouring matrix, gives an NA middle matrix.
bool HacMiddleMatrix(const LsCovSettings& settings, const ScoreMatrix& scores, HacOutcome& out);
// "Prewhitening with lags = 1, " (empty without pre-whitening) + "Bartlett kernel, Newey-West
// automatic bandwidth = 3.1234, NW automatic lag length = 4".
std::string DescribeHac(const LsCovSettings& settings, const HacOutcome& outcome);
