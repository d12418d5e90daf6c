#pragma once
// Round bin widths for automatic range bins: a width g x 10^e with g in {1, 2, 2.5, 5} and a
// start (in widths) so that at most maxBins bins cover [minimum, maximum].
struct NiceBins {
  int count = 1;
  double width = 0.0;  // 0 for a single bin over equal values
  double start = 0.0;  // first edge in widths: the lower bound is start x width
};

NiceBins NiceBinScale(int maxBins, double minimum, double maximum);
