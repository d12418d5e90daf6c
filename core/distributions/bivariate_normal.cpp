/*
 * Evaluates the bivariate normal probability by numerical integration, starting from cases with a
 * known answer. bvnd works with upper tails: below |r| = 0.925 it integrates from independence up
 * to r, and from there on it corrects the perfectly correlated case. cbvnorm_eval screens its
 * arguments, turns lower tails into upper ones by negating both limits, and clips the result to
 * the range 0 to 1.
 */
#include "core/distributions/bivariate_normal.h"

#include <algorithm>
#include <cmath>

#include "core/distributions/sampling_distributions.h"
#include "platform/tabrixcommon/na.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Gauss-Legendre points (negative half) and weights for 6, 12 and 20 points.
const double kW[3][10] = {
    {0.1713244923791705, 0.3607615730481384, 0.4679139345726904},
    {0.4717533638651177e-01, 0.1069393259953183, 0.1600783285433464, 0.2031674267230659,
     0.2334925365383547, 0.2491470458134029},
    {0.1761400713915212e-01, 0.4060142980038694e-01, 0.6267204833410906e-01,
     0.8327674157670475e-01, 0.1019301198172404, 0.1181945319615184, 0.1316886384491766,
     0.1420961093183821, 0.1491729864726037, 0.1527533871307259}};
const double kX[3][10] = {
    {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970},
    {-0.9815606342467191, -0.9041172563704750, -0.7699026741943050, -0.5873179542866171,
     -0.3678314989981802, -0.1252334085114692},
    {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259, -0.8391169718222188,
     -0.7463319064601508, -0.6360536807265150, -0.5108670019508271, -0.3737060887154196,
     -0.2277858511416451, -0.7652652113349733e-01}};

double phid(double z) { return norm_cdf(z, 0); }
}  // namespace

double bvnd(double dh, double dk, double r) {
  int ng, lg;
  if (std::fabs(r) < 0.3) {
    ng = 0;
    lg = 3;
  } else if (std::fabs(r) < 0.75) {
    ng = 1;
    lg = 6;
  } else {
    ng = 2;
    lg = 10;
  }
  double h = dh, k = dk, hk = h * k, bvn = 0.0;
  if (std::fabs(r) < 0.925) {
    const double hs = (h * h + k * k) / 2.0;
    const double asr = std::asin(r);
    for (int i = 0; i < lg; i++) {
      // Maps the points from -1..1 to angles between 0 and asin(r); the second half mirrors the
      // first. For h = k = 0 and r = 0.5 the sum is 2, giving 1/12 + 1/4 = 1/3.
      double sn = std::sin(asr * (kX[ng][i] + 1.0) / 2.0);
      bvn += kW[ng][i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
      sn = std::sin(asr * (-kX[ng][i] + 1.0) / 2.0);
      bvn += kW[ng][i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
    }
    return bvn * asr / (2.0 * kTwoPi) + phid(-h) * phid(-k);
  }
  if (r < 0.0) {
    // Reflecting the second variable turns a negative correlation into a positive one; the end of
    // the function undoes it.
    k = -k;
    hk = -hk;
  }
  // At |r| == 1 bvn stays 0 and the closed forms at the end are the whole answer.
  if (std::fabs(r) < 1.0) {
    const double as = (1.0 - r) * (1.0 + r);
    double a = std::sqrt(as);
    const double bs = (h - k) * (h - k);
    const double c = (4.0 - hk) / 8.0;
    const double d = (12.0 - hk) / 16.0;
    bvn = a * std::exp(-(bs / as + hk) / 2.0) *
          (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0);
    // Skipped when exp(-hk / 2) would be exp(80) or more.
    if (hk > -160.0) {
      const double b = std::sqrt(bs);
      bvn -= std::exp(-hk / 2.0) * std::sqrt(kTwoPi) * phid(-b / a) * b *
             (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
    }
    a /= 2.0;
    for (int i = 0; i < lg; i++) {
      for (int side = -1; side <= 1; side += 2) {
        const double xs = std::pow(a * (side * kX[ng][i] + 1.0), 2);
        const double rs = std::sqrt(1.0 - xs);
        bvn += a * kW[ng][i] *
               (std::exp(-bs / (2.0 * xs) - hk / (1.0 + rs)) / rs -
                std::exp(-(bs / xs + hk) / 2.0) * (1.0 + c * xs * (1.0 + d * xs)));
      }
    }
    bvn = -bvn / kTwoPi;
  }
  if (r > 0.0) return bvn + phid(-std::max(h, k));
  bvn = -bvn;
  if (k > h) {
    // Uses the tail where the values are small: for h = 9 and k = 10 the lower-tail values would
    // both round to 1 and cancel.
    if (h < 0.0)
      bvn += phid(k) - phid(h);
    else
      bvn += phid(-h) - phid(-k);
  }
  return bvn;
}

double cbvnorm_eval(double x, double y, double rho) {
  if (IsNA(x) || IsNA(y) || IsNA(rho) || std::fabs(rho) >= 1.0) return dNA;
  return std::clamp(bvnd(-x, -y, rho), 0.0, 1.0);
}
