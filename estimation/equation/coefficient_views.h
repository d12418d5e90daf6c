#pragma once
// Coefficient diagnostic views: confidence intervals at several levels and variance inflation
// factors (uncentered, and centered when there is an intercept).
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"

class Equation;
class EqEstimates;

// Levels between 0 and 1 ("0.9 .95"); false with error 713 naming the word that is not one.
bool ParseConfidenceLevels(const std::string& text, std::vector<double>& levels);
// Tables (null with error 53 without estimates).
std::unique_ptr<nobject> MakeConfidenceIntervalTable(const Equation& eq, const std::vector<double>& levels);
std::unique_ptr<nobject> MakeVarianceInflationTable(const Equation& eq, int interceptPosition);
// Uncentered VIF_j = V_jj (V^-1)_jj; centered ones from V^-1 swept on the intercept (NA at it).
// False with error 1925 when V cannot be inverted.
bool ComputeVIF(const EqEstimates& r, int interceptPosition, std::vector<double>& uncentered,
                std::vector<double>& centered);
// Standardized coefficients b_j sd(x_j) / sd(y) and elasticities at means b_j mean(x_j) / mean(y)
// over the estimation sample (unweighted moments); a value of exactly 0 is shown as NA.
std::unique_ptr<nobject> MakeScaledCoefficientTable(const Equation& eq);

// Eigenvalues of the coefficient covariance (descending), their eigenvectors (column j for
// eigenvalue j, k x k row-major) and the variance decomposition proportions: row i holds the
// shares of the variance of coefficient i carried by each eigenvalue. False with error 1925
// when the decomposition fails.
struct VarianceDecomposition {
  std::vector<double> eigenvalues;
  std::vector<double> eigenvectors;
  std::vector<double> proportions;
};
bool DecomposeCoefficientVariance(const EqEstimates& r, VarianceDecomposition& out);
std::unique_ptr<nobject> MakeVarianceDecompositionTable(const Equation& eq);

// Sweeps the symmetric k x k matrix a (row-major) on pivot p.
void SweepPivot(std::vector<double>& a, int k, int p);
