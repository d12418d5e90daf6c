#pragma once
// The actual, fitted and residual values of an equation over its estimation sample, and their
// table.
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"

struct ResidualData {
  std::string dependent;
  std::vector<int> observations;
  std::vector<std::string> labels;
  std::vector<double> actual, fitted;
  std::vector<std::vector<double>> regressors;  // one column per coefficient, sample order
};

// Columns obs, Actual, Fitted, Residual. A Table.
std::unique_ptr<nobject> MakeResidualTable(const ResidualData& data);
