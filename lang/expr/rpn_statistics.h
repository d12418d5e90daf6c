#pragma once
// Numeric kernels that the whole-series functions share: moments by two passes, medians,
// quantiles by definition number and the trimmed mean. Inputs hold no NA values.
#include <cstddef>
#include <vector>

struct SampleMoments {
  double sum = 0;
  double sumSquares = 0;
  double mean = 0;   // first-pass mean corrected by the mean deviation from it
  double m2 = 0;     // sums of the 2nd, 3rd and 4th powers of the deviations from the mean
  double m3 = 0;
  double m4 = 0;
  double min = 0;
  double max = 0;
};

SampleMoments sample_moments(const double* x, size_t n);
// NA for no values.
double vector_median(std::vector<double> values);
// Quantile q by definition 0..5 (rankit, ordinary, van der Waerden, Blom, Tukey, Gumbel); NA
// when its position falls outside the values.
double sample_quantile(std::vector<double> values, double q, int definition);
// Mean without the share p (0 < p < 50, percent) at each end, the boundary values weighted by
// the fraction that remains of them; NA for no values.
double trimmed_mean(std::vector<double> values, double p);
