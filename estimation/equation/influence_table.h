#pragma once
// The request of the influence statistics view and its table.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/nobject.h"
#include "estimation/equation/influence_stats.h"

class EqEstimates;

struct InfluenceRequest {
  // RStudent, DFFITS, dropped residual, COVRATIO, hat value.
  std::array<bool, 5> want = {true, true, true, true, true};
  std::array<std::string, 5> names;  // series names for them (upper case), empty: not stored
  bool dfbetas = false;
  std::string dfbetasSuffix;
  int sortKey = 0;       // 0 residual, 1 RStudent, 2 DFFITS, 3 dropped residual, 4 COVRATIO, 5 hat value
  int rowLimit = 100;
  bool observationOrder = true;  // the selected rows in sample order
};

// The rows with the largest absolute sort key (at most the row limit), statistics past their
// thresholds in red. A Table.
std::unique_ptr<nobject> MakeInfluenceTable(const InfluenceRequest& request, const std::vector<InfluenceRow>& stats,
                                            const std::vector<double>& resid, const std::vector<std::string>& obsLabels,
                                            const std::vector<std::string>& coefLabels, const EqEstimates& results,
                                            int k, double n);
