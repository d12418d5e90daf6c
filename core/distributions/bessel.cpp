#include "core/distributions/bessel.h"

#include <algorithm>
#include <cmath>

#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/errors/error_codes.h"

// ---------------------------------------------------------------------------------------------
// RIBESL

int bessel_i_seq(double x, double alpha, bool scaled, std::vector<double>& out) {
  constexpr int kNsig = 16;
  constexpr double kEnten = 1e308, kEnsig = 1e16, kRtnsig = 1e-4, kEnmten = 8.9e-308;
  constexpr double kXLarge = 1e4, kExparg = 709.0, kConst = 1.585;
  const int nb = static_cast<int>(out.size());
  const double nu = alpha;
  // Unscaled values grow like exp(x), which leaves the double range soon after 709, hence the
  // lower limit there. The bounds on x also keep the cast to int below valid. Failure, an empty
  // vector included, returns -1 with NA in whatever elements exist.
  const bool valid = nb > 0 && !IsNA(x) && x >= 0.0 && nu >= 0.0 && nu < 1.0 &&
                     (scaled ? x <= kXLarge : x <= kExparg) && x <= 2147483647.0;
  if (!valid) {
    std::fill(out.begin(), out.end(), dNA);
    return -1;
  }
  double* bi = out.data() - 1;  // 1-based as in the published routine
  int ncalc = nb;
  const int intx = static_cast<int>(x);
  // From 1e-4 upward the recurrences are used; below it two terms of the series suffice.
  if (x >= kRtnsig) {
    int nbmx = nb - intx;
    // Starting above x makes en / x exceed 2, so p more than doubles with each step. For x = 2.5
    // and nu = 0, n is 3, en is 6 and p is 2.4.
    int n = intx + 1;
    double en = static_cast<double>(n + n) + (nu + nu);
    double plast = 1.0, p = en / x, pold;
    double test = kEnsig + kEnsig;
    // The forward recurrence of the P-sequence, one order higher.
    const auto step_forward = [&] {
      // en stays equal to 2 * (n + nu), so callers must move n by one with each call.
      en += 2.0;
      pold = plast;
      plast = p;
      p = en * plast / x + pold;
    };
    // The target for p decides how high the backward pass starts: sqrt(2e16 * p) from intx = 41
    // on, otherwise 2e16 / 1.585^intx.
    if (2 * intx > 5 * kNsig)
      test = std::sqrt(test * p);
    else
      test /= std::pow(kConst, intx);
    bool skip_to_backward = false;
    if (nbmx >= 3) {
      double tover = kEnten / kEnsig;
      int nstart = intx + 2;
      int nend = nb - 1;
      for (int k = nstart; k <= nend; ++k) {
        n = k;
        step_forward();
        if (p > tover) {
          // Divide the P-sequence by tover to avoid overflow and find the highest order that
          // passes the backward test.
          tover = kEnten;
          p /= tover;
          plast /= tover;
          double psave = p, psavel = plast;
          nstart = n + 1;
          do {
            ++n;
            step_forward();
          } while (p <= 1.0);
          const double bb = en / x;
          test = pold * plast / kEnsig;
          test *= 0.5 - 0.5 / (bb * bb);
          // Undoes the scaling for the last p in range and steps back one order to match it.
          p = plast * tover;
          --n;
          en -= 2.0;
          nend = std::min(nb, n);
          bool passed = false;
          for (int l = nstart; l <= nend; ++l) {
            ncalc = l;
            pold = psavel;
            psavel = psave;
            psave = en * psavel / x + pold;
            if (psave * psavel > test) {
              passed = true;
              break;
            }
          }
          // ncalc ends at the order before the first one whose product exceeds test, or at nend
          // when none does.
          if (!passed) ncalc = nend + 1;
          --ncalc;
          skip_to_backward = true;
          break;
        }
      }
      if (!skip_to_backward) {
        n = nend;
        en = static_cast<double>(n + n) + (nu + nu);
        test = std::max(test, std::sqrt(plast * kEnsig) * std::sqrt(p + p));
      }
    }
    if (!skip_to_backward) {
      do {
        ++n;
        step_forward();
      } while (p < test);
    }
    // Backward recursion with the normalisation sum.
    ++n;
    en += 2.0;
    // These values are only proportional to the result: the order above is taken as 0 and the
    // order n as 1 / p; the division by sum sets the scale.
    double tempb = 0.0, tempa = 1.0 / p, tempc;
    double em = static_cast<double>(n) - 1.0;
    double empal = em + nu;
    double emp2al = em - 1.0 + (nu + nu);
    double sum = tempa * empal * emp2al / em;
    int nend = n - nb;
    bool at_one = false;
    // One more term of the normalisation sum, at the order n reached by the recursion.
    const auto add_term = [&](double term) {
      --em;
      // At n == 2 the running value would be 2 * nu, which is 0 for nu == 0 and would wipe out the
      // sum.
      if (n == 2)
        emp2al = 1.0;
      else
        emp2al -= 1.0;
      empal -= 1.0;
      sum = (sum + term * empal) * emp2al / em;
    };
    if (nend < 0) {
      // The pass starts below order nb here, so the elements above n are taken as negligible and
      // set to 0.
      bi[n] = tempa;
      nend = -nend;
      for (int l = 1; l <= nend; ++l) bi[n + l] = 0.0;
    } else {
      if (nend > 0) {
        for (int l = 1; l <= nend; ++l) {
          --n;
          en -= 2.0;
          tempc = tempb;
          tempb = tempa;
          tempa = en * tempb / x + tempc;
          --em;
          emp2al -= 1.0;
          // em is 0 at n == 1 and must not be divided by.
          if (n == 1) break;
          if (n == 2) emp2al = 1.0;
          empal -= 1.0;
          sum = (sum + tempa * empal) * emp2al / em;
        }
      }
      bi[n] = tempa;
      if (nb <= 1) {
        sum = sum + sum + tempa;
        goto normalise;
      }
      --n;
      en -= 2.0;
      bi[n] = en * tempa / x + tempb;
      // This happens for nb == 2, where the first element is now done and bi[3] does not exist for
      // the formula below.
      if (n == 1) {
        at_one = true;
      } else {
        add_term(bi[n]);
      }
    }
    if (!at_one) {
      nend = n - 2;
      if (nend > 0) {
        for (int l = 1; l <= nend; ++l) {
          --n;
          en -= 2.0;
          bi[n] = en * bi[n + 1] / x + bi[n + 2];
          add_term(bi[n]);
        }
      }
      bi[1] = 2.0 * empal * bi[2] / x + bi[3];
    }
    // For nu == 0 this is I0 + 2 * (I1 + I2 + ...), which equals exp(x) for true values; dividing
    // by it therefore gives scaled results, and the factor exp(-x) below undoes that for unscaled
    // ones.
    sum = sum + sum + bi[1];
  normalise:
    if (nu != 0.0) sum *= gamma_raw(1.0 + nu) * std::pow(x * 0.5, -nu);
    if (!scaled) sum *= std::exp(-x);
    // Anything that would drop below kEnmten after the division becomes 0.
    double aa = kEnmten;
    if (sum > 1.0) aa *= sum;
    for (int k = 1; k <= nb; ++k) bi[k] = bi[k] < aa ? 0.0 : bi[k] / sum;
    return ncalc;
  }
  // Two-term ascending series for small x.
  double aa = 1.0, empal = 1.0 + nu;
  const double halfx = x > kEnmten ? 0.5 * x : 0.0;
  if (nu != 0.0) aa = std::pow(halfx, nu) / gamma_raw(empal);
  if (scaled) aa *= std::exp(-x);
  const double bb = halfx * halfx;
  // The series is aa * (1 + (x/2)^2 / (1 + nu)): for x = 1e-5 and nu = 0 the second term is
  // 2.5e-11.
  bi[1] = aa + aa * bb / empal;
  // For positive x a zero means underflow, whereas at x == 0 it is exact.
  if (x != 0.0 && bi[1] == 0.0) ncalc = 0;
  if (nb > 1) {
    if (x == 0.0) {
      for (int k = 2; k <= nb; ++k) bi[k] = 0.0;
    } else {
      const double cc = halfx;
      double tover = (kEnmten + kEnmten) / x;
      if (bb != 0.0) tover = kEnmten / bb;
      for (int k = 2; k <= nb; ++k) {
        aa /= empal;
        empal += 1.0;
        aa *= cc;
        if (aa <= tover * empal) aa = 0.0;
        bi[k] = aa + aa * bb / empal;
        if (bi[k] == 0.0 && ncalc > k) ncalc = k - 1;
      }
    }
  }
  return ncalc;
}

// ---------------------------------------------------------------------------------------------
// RKBESL

int bessel_k_seq(double x, double alpha, bool scaled, std::vector<double>& out) {
  static const double P[8] = {0.805629875690432845e00, 0.204045500205365151e02,
                              0.157705605106676174e03, 0.536671116469207504e03,
                              0.900382759291288778e03, 0.730923886650660393e03,
                              0.229299301509425145e03, 0.822467033424113231e00};
  static const double Q[7] = {0.294601986247850434e02, 0.277577868510221208e03,
                              0.120670325591027438e04, 0.276291444159791519e04,
                              0.344374050506564618e04, 0.221063190113378647e04,
                              0.572267338359892221e03};
  static const double R[5] = {-0.48672575865218401848e+0, 0.13079485869097804016e+2,
                              -0.10196490580880537526e+3, 0.34765409106507813131e+3,
                              0.34958981245219347820e-3};
  static const double S[4] = {-0.25579105509976461286e+2, 0.21257260432226544008e+3,
                              -0.61069018684944109624e+3, 0.42269668805777760407e+3};
  static const double T[6] = {0.16125990452916363814e-9, 0.25051878502858255354e-7,
                              0.27557319615147964774e-5, 0.19841269840928373686e-3,
                              0.83333333333334751799e-2, 0.16666666666666666446e+0};
  static const double ESTM[6] = {5.20583e1, 5.7607e0, 2.7782e0, 1.44303e1, 1.853004e2, 9.3715e0};
  static const double ESTF[7] = {4.18341e1, 7.1075e0, 6.4306e0, 4.25110e1, 1.35633e0, 8.45096e1, 2.0e1};
  constexpr double kA = 0.11593151565841244881;  // log(2) - Euler's constant
  constexpr double kD = 0.797884560802865364;    // sqrt(2/pi)
  constexpr double kEps = 2.22e-16, kSqxmin = 1.49e-154, kXinf = 1.79e308, kXmin = 2.23e-308;
  constexpr double kXmax = 705.342, kTinyx = 1e-10;

  const int nb = static_cast<int>(out.size());
  std::fill(out.begin(), out.end(), dNA);
  if (dist_check_positive(x) || dist_check_count(alpha, 0) || alpha > 1.0) return -2;
  if (nb <= 0 || alpha >= 1.0 || (!scaled && x > kXmax)) return -2;
  double* bk = out.data() - 1;
  const double ex = x;
  double enu = alpha;
  int ncalc;
  // From about 4.5e15, reachable only when scaled, the leading term sqrt(pi / (2x)) serves for
  // every order.
  if (kEps * ex > 1.0) {
    const double v = 1.0 / (kD * std::sqrt(ex));
    for (int i = 1; i <= nb; i++) bk[i] = v;
    return nb;
  }
  int k = 0;
  if (enu < kSqxmin) enu = 0.0;
  // Moves the base order into -0.5 to 0.5 and lets k remember the shift: alpha = 0.7 starts at
  // -0.3, and bk2 then holds the first order asked for.
  if (enu > 0.5) {
    k = 1;
    enu -= 1.0;
  }
  double twonu = enu + enu;
  const int iend = nb + k - 1;
  double c = enu * enu;
  double d3 = -c;
  double bk1 = 0.0, bk2 = 0.0, wminf = 0.0, ratio = 0.0;
  double d1, d2, t1, t2, f0, f1, f2, p0, q0;
  int j, m, ii = 0;
  if (ex <= 1.0) {
    // P0 = Gamma(1 + alpha) (2/x)^alpha, Q0 = Gamma(1 - alpha) (x/2)^alpha.
    d1 = 0.0;
    d2 = P[0];
    t1 = 1.0;
    t2 = Q[0];
    // d1 gathers the odd powers and d2 the even ones, so one pass gives the ratio at enu and at
    // -enu.
    for (int i = 2; i <= 7; i += 2) {
      d1 = c * d1 + P[i - 1];
      d2 = c * d2 + P[i];
      t1 = c * t1 + Q[i - 1];
      t2 = c * t2 + Q[i];
    }
    d1 = enu * d1;
    t1 = enu * t1;
    f1 = std::log(ex);
    f0 = kA + enu * (P[7] - enu * (d1 + d2) / (t1 + t2)) - f1;
    q0 = std::exp(-enu * (kA - enu * (P[7] + enu * (d1 - d2) / (t1 - t2)) - f1));
    f1 = enu * f0;
    p0 = std::exp(f1);
    d1 = R[4];
    t1 = 1.0;
    for (int i = 0; i < 4; i++) {
      d1 = c * d1 + R[i];
      t1 = c * t1 + S[i];
    }
    // Both branches give sinh(f1) / enu; the series form has no division by enu and so also works
    // at enu == 0.
    if (std::fabs(f1) <= 0.5) {
      f1 *= f1;
      d2 = 0.0;
      for (int i = 0; i < 6; i++) d2 = f1 * d2 + T[i];
      d2 = f0 + f0 * f1 * d2;
    } else {
      d2 = std::sinh(f1) / enu;
    }
    f0 = d2 - enu * d1 / (t1 * p0);
    if (ex <= kTinyx) {
      bk[1] = f0 + ex * f0;
      if (!scaled) bk[1] -= ex * bk[1];
      ratio = p0 / f0;
      c = ex * kXinf;
      if (k != 0) {
        if (bk[1] >= c / ratio) return -1;
        bk[1] = ratio * bk[1] / ex;
        twonu += 2.0;
        ratio = twonu;
      }
      ncalc = 1;
      if (nb == 1) return ncalc;
      for (int i = 2; i <= nb; i++) {
        if (ratio >= c) return -1;
        // Ratios of neighbouring orders are stored here and multiplied out at products.
        bk[i] = ratio / ex;
        twonu += 2.0;
        ratio = twonu;
      }
      ncalc = 1;
      goto products;
    }
    c = 1.0;
    const double x2by4 = ex * ex / 4.0;
    p0 *= 0.5;
    q0 *= 0.5;
    d1 = -1.0;
    d2 = 0.0;
    bk1 = 0.0;
    bk2 = 0.0;
    f1 = f0;
    f2 = p0;
    for (int it = 0; it < 1000; it++) {
      d1 += 2.0;
      d2 += 1.0;
      // Adding 1, 3, 5 and so on keeps d3 at n * n - enu * enu, for example 9 - enu * enu in the
      // third round.
      d3 = d1 + d3;
      c = x2by4 * c / d2;
      f0 = (d2 * f0 + p0 + q0) / d3;
      p0 /= d2 - enu;
      q0 /= d2 + enu;
      t1 = c * f0;
      t2 = c * (p0 - d2 * f0);
      bk1 += t1;
      bk2 += t2;
      if (!(std::fabs(t1 / (f1 + bk1)) > kEps || std::fabs(t2 / (f2 + bk2)) > kEps)) break;
    }
    bk1 = f1 + bk1;
    bk2 = 2.0 * (f2 + bk2) / ex;
    if (scaled) {
      d1 = std::exp(ex);
      bk1 *= d1;
      bk2 *= d1;
    }
    wminf = ESTF[0] * ex + ESTF[1];
  } else {
    const double twox = ex + ex;
    double blpha = 0.0;
    ratio = 0.0;
    if (ex <= 4.0) {
      // K(alpha + 1, x)/K(alpha, x) by a continued fraction, I(|alpha|, x) and I(|alpha| + 1, x)
      // by backward recurrence, and K(alpha, x) from the Wronskian.
      d2 = std::trunc(ESTM[0] / ex + ESTM[1]);
      m = static_cast<int>(d2);
      d1 = d2 + d2;
      d2 -= 0.5;
      d2 *= d2;
      for (int i = 2; i <= m; i++) {
        d1 -= 2.0;
        // Keeps d2 a square without multiplying: for x = 2, m is 31 and 30.5^2 = 930.25 less 60 is
        // 29.5^2.
        d2 -= d1;
        ratio = (d3 + d2) / (twox + d1 - ratio);
      }
      d2 = std::trunc(ESTM[2] * ex + ESTM[3]);
      m = static_cast<int>(d2);
      c = std::fabs(enu);
      // d3 changes meaning here, so the ratio loop must come first.
      d3 = c + c;
      d1 = d3 - 1.0;
      // The start is arbitrary, since its scale cancels in the quotient that forms bk1.
      f1 = kXmin;
      f0 = (2.0 * (c + d2) / ex + 0.5 * ex / (c + d2 + 1.0)) * kXmin;
      for (int i = 3; i <= m; i++) {
        d2 -= 1.0;
        f2 = (d3 + d2 + d2) * f0;
        blpha = (1.0 + d1 / d2) * (f2 + blpha);
        f2 = f2 / ex + f1;
        f1 = f0;
        f0 = f2;
      }
      f1 = (d3 + 2.0) * f0 / ex + f1;
      d1 = 0.0;
      t1 = 1.0;
      for (int i = 0; i < 7; i++) {
        d1 = c * d1 + P[i];
        t1 = c * t1 + Q[i];
      }
      p0 = std::exp(c * (kA + c * (P[7] - c * d1 / t1) - std::log(ex))) / ex;
      f2 = (c + 0.5 - ratio) * f1 / ex;
      bk1 = p0 + (d3 * f0 - f2 + f0 + blpha) / (f2 + f1 + f0) * p0;
      if (!scaled) bk1 *= std::exp(-ex);
      wminf = ESTF[2] * ex + ESTF[3];
    } else {
      double dm = std::trunc(ESTM[4] / ex + ESTM[5]);
      m = static_cast<int>(dm);
      d2 = dm - 0.5;
      d2 *= d2;
      d1 = dm + dm;
      for (int i = 2; i <= m; i++) {
        dm -= 1.0;
        d1 -= 2.0;
        d2 -= d1;
        ratio = (d3 + d2) / (twox + d1 - ratio);
        blpha = (ratio + ratio * blpha) / dm;
      }
      bk1 = 1.0 / ((kD + kD * blpha) * std::sqrt(ex));
      if (!scaled) bk1 *= std::exp(-ex);
      wminf = ESTF[4] * (ex - std::fabs(ex - ESTF[6])) + ESTF[5];
    }
    bk2 = bk1 + bk1 * (enu + 0.5 - ratio) / ex;
  }
  // K(alpha + i, x) by forward recurrence while it cannot overflow, then ratios.
  ncalc = nb;
  bk[1] = bk1;
  if (iend == 0) return ncalc;
  j = 2 - k;
  if (j > 0) bk[j] = bk2;
  if (iend == 1) return ncalc;
  m = std::min(static_cast<int>(wminf - enu), iend);
  for (int i = 2; i <= m; i++) {
    t1 = bk1;
    bk1 = bk2;
    twonu += 2.0;
    // The test is arranged by the size of ex so that it cannot overflow itself.
    if (ex < 1.0) {
      if (bk1 >= (kXinf / twonu) * ex) break;
    } else {
      if (bk1 / ex >= kXinf / twonu) break;
    }
    bk2 = twonu / ex * bk1 + t1;
    ii = i;
    j++;
    if (j > 0) bk[j] = bk2;
  }
  m = ii;
  if (m == iend) return ncalc;
  ratio = bk2 / bk1;
  {
    const int mplus1 = m + 1;
    ncalc = -1;
    for (int i = mplus1; i <= iend; i++) {
      twonu += 2.0;
      // The same recurrence divided by the previous value; ratios stay in range where the values
      // might not.
      ratio = twonu / ex + 1.0 / ratio;
      j++;
      if (j > 1) {
        bk[j] = ratio;
      } else {
        if (bk2 >= kXinf / ratio) return ncalc;
        bk2 = ratio * bk2;
      }
    }
    ncalc = std::max(mplus1 - k, 1);
    if (ncalc == 1) bk[1] = bk2;
    if (nb == 1) return ncalc;
  }
products:
  for (int i = ncalc + 1; i <= nb; i++) {
    // Stops before a product leaves the range; only the first ncalc elements hold function values.
    if (bk[i - 1] >= kXinf / bk[i]) return ncalc;
    bk[i] = bk[i - 1] * bk[i];
    ncalc = i;
  }
  return ncalc;
}

double bessel_call(double nu, double x, bool scaled, char kind) {
  if (dist_error_pending()) return dNA;
  if (dist_check_count(nu, 0) || dist_check_positive(x)) return dNA;
  const double n = std::floor(nu);
  if (n > 1e7) {  // the sequence of orders would not fit in memory
    dist_set_error_once(kErrMathPrecision);
    return dNA;
  }
  // For nu = 2.7 the vector has 3 elements, alpha is about 0.7 and the last element is order 2.7.
  std::vector<double> values(static_cast<size_t>(n) + 1);
  const double alpha = nu - n;
  const int ncalc = kind == 'K' ? bessel_k_seq(x, alpha, scaled, values)
                                : bessel_i_seq(x, alpha, scaled, values);
  // The negative codes differ from the size too, so they also end up here.
  if (ncalc != static_cast<int>(values.size())) dist_set_error_once(kErrMathPrecision);
  return values.back();
}
