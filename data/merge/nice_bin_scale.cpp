/*
 * Tries round widths in rising order until the bins fit the limit; a limit below 2 and equal or
 * non-finite bounds give the default single bin.
 */
#include "data/merge/nice_bin_scale.h"

#include <cmath>

NiceBins NiceBinScale(int maxBins, double minimum, double maximum) {
  NiceBins r;
  if (maxBins <= 1 || !(maximum > minimum) || !std::isfinite(maximum - minimum)) return r;
  static const double kSteps[] = {1.0, 2.0, 2.5, 5.0};
  // For 3..47 in 5 bins, 8.8 gives exponent 0; width 5 needs 10 bins, width 10 needs 5.
  double exponent = std::floor(std::log10((maximum - minimum) / maxBins));
  // The smallest round width whose cover fits; widening only ever reduces the count.
  for (int tries = 0; tries < 8; ++tries, exponent += 1.0) {
    const double scale = std::pow(10.0, exponent);
    for (double g : kSteps) {
      const double w = g * scale;
      const double s = std::floor(minimum / w);
      const double count = std::fmax(1.0, std::ceil(maximum / w) - s);
      if (count <= maxBins) {
        r.count = static_cast<int>(count);
        r.width = w;
        r.start = s;
        return r;
      }
    }
  }
  return r;
}
