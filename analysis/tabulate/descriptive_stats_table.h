#pragma once
// The descriptive statistics table of a list of series: one column per member with mean, median,
// extremes, standard deviation, skewness, kurtosis, the Jarque-Bera test, sums and the count,
// over the observations common to all members or over each member's own observations.
#include <memory>

#include "platform/tabrixcommon/vstring.h"

class DenseTable;
class sample;
class series_list;

// smpl null: the page's current sample. With common the sample is first trimmed to the
// observations where every member has a value; an empty sample is error 29. nameOut, when given,
// receives the view's command text: member 0's name with firstMemberNaming, else the list's name,
// followed by ".stats" (and "(i)" for individual samples).
std::unique_ptr<DenseTable> series_list_descriptive_stats(const series_list& list, const sample* smpl, bool common,
                                                          vstring* nameOut, bool firstMemberNaming);
