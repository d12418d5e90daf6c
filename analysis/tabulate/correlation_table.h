#pragma once
// The correlation or covariance matrix of a list of series over the observations where every
// member has a value (the group's COR and COV views).
#include <memory>

class DenseTable;
class series_list;

// Covariances divide by the number of observations. Fewer than one common observation is error 29
// (two for correlations, which need a spread).
std::unique_ptr<DenseTable> correlation_table_view(const series_list& list, bool correlation);
