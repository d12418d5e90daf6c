#pragma once
// Accuracy of a forecast against the actual values over an evaluation sample, and the
// "Forecast Evaluation" table that shows it.
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"

struct ForecastAccuracy {
  int count = 0;   // observations where both values exist
  double rmse = 0, mae = 0, mape = 0, smape = 0;
  double theil = 0, theilU2 = 0;
  double biasProportion = 0, varianceProportion = 0, covarianceProportion = 0;
};

// Over the pairs (in sample order) where both values exist; false when there are none. The
// percentage errors skip actual values of 0; Theil U2 uses consecutive pairs.
bool ComputeForecastAccuracy(const std::vector<double>& actual, const std::vector<double>& forecast,
                             ForecastAccuracy& out);

struct ForecastEvaluationLabels {
  std::string forecast;       // series names
  std::string actual;
  std::string sample;         // the requested forecast sample
  std::string adjustedSample; // empty when the evaluation used the whole requested sample
};

// A Table.
std::unique_ptr<nobject> MakeForecastEvaluationTable(const ForecastEvaluationLabels& labels, const ForecastAccuracy& a);
