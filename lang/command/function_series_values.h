#pragma once
// What the matrix functions read of series: the values (or texts) at the current sample's
// observations of the series' page, each observation t taking the value at t + offset when the
// page has that observation (NA or an empty text otherwise). A given sample replaces the current
// one.
#include <vector>

#include "platform/tabrixcommon/vstring.h"

class series;
class seriesAlpha;
class sample;

// observations, when given, receives the 0-based observation of each value.
std::vector<double> series_sample_values(const series& s, int offset, std::vector<int>* observations = nullptr,
                                         const sample* over = nullptr);
std::vector<vstring> alpha_sample_texts(const seriesAlpha& s, int offset, std::vector<int>* observations = nullptr,
                                        const sample* over = nullptr);
