#pragma once
// Leave-one-out regression diagnostics of a least-squares fit in closed form from one inverse
// of the moment matrix: studentized residuals (RStudent), DFFITS, dropped residuals, COVRATIO,
// hat values and the scaled coefficient differences (DFBETAS).
#include <vector>

struct InfluenceInput {
  int rows = 0;                      // sample observations
  int k = 0;                         // coefficients
  std::vector<const double*> x;      // k regressor columns, one value per sample row
  const double* resid = nullptr;     // ordinary residuals y - x'b
  const double* weights = nullptr;   // observation weights, or null
  double ssr = 0;                    // weighted sum of squared residuals of the fit
  double n = 0;                      // observations of the fit
};

struct InfluenceRow {
  double rstudent = 0, dffits = 0, droppedResid = 0, covratio = 0, hat = 0;
  std::vector<double> dfbetas;       // one per coefficient (when asked)
};

// False with error 15 when X'WX is not positive definite. An observation whose deletion leaves
// nothing to estimate (hat value 1, weight 0, n - 1 - k <= 0) gets NA statistics.
bool ComputeInfluenceStats(const InfluenceInput& in, bool withDfbetas, std::vector<InfluenceRow>& out);
