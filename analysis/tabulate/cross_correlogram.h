#pragma once
// The cross correlogram of the first two members x and y of a group: the correlations of x(t)
// with y(t - i) (lags) and y(t + i) (leads) for i = 0 .. K, each over the pairs available, all
// scaled by the full common-sample sums of squares.
#include <memory>
#include <string>
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class DenseTable;
class sample;
class series_list;

// The lag count used for T common observations when k lags are asked for (0: automatic).
int cross_correlogram_lags(int requested, int observations);
// The heading of a lag (direction <= 0) or lead column for series name: NAME(-i) / NAME(+i); a
// name written with an offset keeps it, NAME(-1-i). plain: the name is an unnamed expression.
std::string lag_lead_label(const std::string& name, int direction, bool plain);

struct CrossCorrelations {
  int observations = 0;
  std::vector<double> lags, leads;
};

// The correlations over the sample (the current one when null) with the requested lag count;
// false (error pending, or none when the common sample is empty) when there are none.
bool compute_cross_correlations(const series_list& list, const sample* smpl, int requested, CrossCorrelations& out);

// The table view. requested: the lag count (0 automatic); nameOut receives the command text.
std::unique_ptr<DenseTable> series_list_cross_correlogram(const series_list& list, const sample* smpl, int requested,
                                                          vstring* nameOut);
