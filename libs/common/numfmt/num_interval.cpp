// The shortest general-form text that separates two numbers.
#include <cmath>

#include "libs/common/numfmt/num_format.h"

namespace tabrix::common {

bool interval_text_into(char* buf, int size, double a, double b, int minDigits, int maxDigits, int digitLimit) {
  if (size <= 0) return false;
  const double hi = a > b ? a : b, lo = a > b ? b : a;
  if (minDigits < 1) minDigits = 1;
  if (maxDigits < minDigits) maxDigits = minDigits;
  if (maxDigits > 17) maxDigits = 17;
  NumFormatSpec g;
  g.flags = hi < 0 ? kNumRoundAway : kNumTruncate;
  auto read_back = [&]() {
    double v = 0;
    int failed = 0;
    NumFormatSpec any;
    num_scan(any, buf, -1, nullptr, &v, &failed);
    return failed ? hi : v;
  };
  int d = minDigits;
  double v = hi;
  for (; d <= maxDigits; ++d) {
    g.precision = d;
    num_format(hi, g, buf, size, nullptr, nullptr, digitLimit);
    v = read_back();
    if (v > lo) break;
  }
  const bool separated = d <= maxDigits;
  if (!separated) d = maxDigits;
  // A cut-off text just below hi reads as a value that hi's neighbours share; one more digit of a
  // slightly smaller number keeps the label on the right side of the interval.
  const double ahi = std::fabs(hi);
  const bool dyadic = hi == 0.0 || (ahi >= 1.0 && ahi <= 9007199254740992.0 && std::ldexp(hi, 15) == std::floor(std::ldexp(hi, 15)));
  const double eps = std::ldexp(ahi, -51);
  if (!dyadic && v <= hi && hi - v <= eps && d + 1 <= 17) {
    g.precision = d + 1;
    num_format(hi - eps, g, buf, size, nullptr, nullptr, digitLimit);
  }
  return separated;
}

}  // namespace tabrix::common
