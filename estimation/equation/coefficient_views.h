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
// Sweeps the symmetric k x k matrix a (row-major) on pivot p.
void SweepPivot(std::vector<double>& a, int k, int p);
