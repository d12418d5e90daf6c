#pragma once
// The cluster key of each estimation row, read from a cluster series: its number, or for an alpha
// series its text (the covariance groups rows by equal keys, so each distinct text becomes a
// number of its own).
#include <vector>

class series;

// Key of each observation of obs, read at the observation plus lag; NA outside the page or for a
// missing number. Distinct texts of an alpha series are numbered 0, 1, ... in order of first
// appearance; the empty text is a key like any other.
std::vector<double> cluster_keys(const series& s, int lag, const std::vector<int>& obs);
