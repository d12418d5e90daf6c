/*
 * Maps a numeric opcode and an array of evaluated arguments to one distribution library call or
 * one random draw. Each of the two evaluators has a predicate naming the opcodes it answers, and
 * predicate and switch must be changed together: an opcode known only to the predicate ends as NA
 * from the default branch. Fixed-tail opcodes pass kLower or kUpper themselves, while opcodes with
 * a tail argument get the flag through WithTail. Nothing is kept here between calls; a draw moves
 * on the generator that the caller passes in.
 */
#include "lang/expr/rpn_fn_distributions.h"

#include <cmath>

#include "core/base/random_generators.h"
#include "core/distributions/bivariate_normal.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/multivariate.h"
#include "core/distributions/power_functions.h"
#include "core/distributions/random_draws.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/special_kernels.h"
#include "core/distributions/studentized_range.h"
#include "core/distributions/univariate_distributions.h"
#include "platform/tabrixcommon/na.h"

namespace {

// These go into the same parameter as the flag from dist_tail_flag, so both must use one coding: 0
// for the lower tail, 1 for the upper.
constexpr int kLower = 0;
constexpr int kUpper = 1;

// A tail argument: NA gives NA without a call, any other non-zero number selects the upper tail.
template <typename F>
double WithTail(double tail, F call) {
  // A negative flag is the NA signal, so it must be caught before call, which expects only 0 or 1.
  const int t = dist_tail_flag(tail);
  return t < 0 ? dNA : call(t);
}

// An integer-kind argument cut toward zero; NA gives NA without a call.
template <typename F>
double WithKind(double kind, F call) {
  // The NA test has to come before the cast, since converting a NaN to int is undefined. The cut
  // is toward zero: 2.9 gives 2 and -0.5 gives 0.
  return IsNA(kind) ? dNA : call(static_cast<int>(kind));
}

// The studentized range written as (q or p, df, means, ranges): df is cut toward zero.
double TukeyCdf(const double* a, int upper) {
  // The library wants ranges before means and df last, so the arguments are reordered: (3.5, 10.8,
  // 4, 1) becomes tukey_cdf(3.5, 1, 4, 10, upper). Only df is tested for NA here; the other three
  // are passed on as they come.
  return IsNA(a[1]) ? dNA : tukey_cdf(a[0], a[3], a[2], std::trunc(a[1]), upper);
}
// Uses the same argument order as TukeyCdf, with a probability in a[0]. The tail is fixed, so that
// probability is measured from the lower end.
double TukeyQuantile(const double* a) {
  return IsNA(a[1]) ? dNA : tukey_quantile(a[0], a[3], a[2], std::trunc(a[1]), kLower);
}

// Works from the logarithm and exponentiates last. NA is returned before the exp, and a logarithm
// above about 709.78 overflows a double to infinity.
double MvGamma(double p, double x) {
  const double l = mvgamma_log(p, x);
  return IsNA(l) ? dNA : std::exp(l);
}

}  // namespace

bool rpn_is_distribution_opcode(int32_t op) {
  // The gaps between the ranges matter. 25264, for example, sits between two distribution ranges
  // but is a draw, so merging them would send it to the wrong evaluator.
  return (op >= 25094 && op <= 25095) || (op >= 25097 && op <= 25110) || (op >= 25112 && op <= 25124) ||
         op == 25132 || (op >= 25228 && op <= 25247) || (op >= 25260 && op <= 25263) ||
         (op >= 25265 && op <= 25269) || op == 25344 || op == 25345 || (op >= 25353 && op <= 25357) || op == 25361 || op == 25362 ||
         (op >= 25365 && op <= 25397) || (op >= 25401 && op <= 25407) || op == 25419 || op == 25420 ||
         (op >= 25443 && op <= 25447) || op == 25449 || (op >= 25458 && op <= 25468) || op == 25477;
}

// Each case reads a fixed number of elements with no length check, so the array must hold as many
// values as the opcode takes; 25477, for instance, reads up to a[4].
double rpn_distribution_value(int32_t op, const double* a) {
  switch (op) {
    // One argument.
    case 25094: case 25103: return logistic_cdf(a[0], kLower);
    case 25095: case 25104: return logistic_cdf(a[0], kUpper);
    case 25097: return norm_cdf(a[0], kLower);
    // The upper tail is requested as such and not formed as 1 minus the lower one, which for a
    // normal x of 10 would already round to 0 in doubles.
    case 25098: return norm_cdf(a[0], kUpper);
    case 25099: return log_norm_cdf(a[0], kLower);
    case 25100: return log_norm_cdf(a[0], kUpper);
    case 25101: return norm_pdf(a[0]);
    case 25102: return norm_quantile(a[0]);
    case 25105: return logistic_pdf(a[0]);
    case 25106: return logistic_quantile(a[0]);
    case 25107: return extreme_cdf(a[0], kLower);
    case 25108: return extreme_cdf(a[0], kUpper);
    case 25109: return extreme_pdf(a[0]);
    case 25110: return extreme_quantile(a[0]);
    case 25112: return laplace_cdf(a[0], kLower);
    case 25113: return laplace_cdf(a[0], kUpper);
    case 25114: return laplace_pdf(a[0]);
    case 25115: return laplace_quantile(a[0]);
    case 25116: return fact_fn(a[0]);
    case 25117: return factlog_fn(a[0]);
    case 25118: return gamma_fn(a[0]);
    case 25119: return log_gamma(a[0]);
    case 25120: return gamma_der(a[0]);
    case 25121: return digamma(a[0]);
    case 25122: return erf_fn(a[0]);
    case 25123: return erfc_fn(a[0]);
    case 25124: return trigamma(a[0]);
    case 25132: return log1mexp(a[0]);
    // Two arguments.
    case 25228: return tdist_pvalue2(a[0], a[1]);
    case 25229: return tdist_pdf(a[0], a[1]);
    case 25230: return tdist_cdf(a[0], a[1], kLower);
    case 25231: return tdist_cdf(a[0], a[1], kUpper);
    case 25232: return tdist_quantile(a[0], a[1]);
    case 25233: return chisq_pvalue(a[0], a[1]);
    case 25234: return chisq_cdf(a[0], a[1], kLower);
    case 25235: return chisq_cdf(a[0], a[1], kUpper);
    case 25236: return chisq_pdf(a[0], a[1]);
    case 25237: return chisq_quantile(a[0], a[1]);
    case 25238: return poisson_cdf(a[0], a[1]);
    case 25239: return poisson_pdf(a[0], a[1]);
    case 25240: return poisson_quantile(a[0], a[1]);
    case 25241: return binom_coef(a[0], a[1]);
    case 25242: return binom_coef_log(a[0], a[1]);
    case 25243: return beta_fn(a[0], a[1]);
    case 25244: return beta_log(a[0], a[1]);
    // The incomplete gamma takes its parameter first, then x.
    case 25245: return incgamma(a[1], a[0], kLower);
    // The library call has x first, hence the swapped indexes: arguments (2, 0.5) are passed as
    // incgamma(0.5, 2, kUpper).
    case 25246: return incgamma(a[1], a[0], kUpper);
    // The inverse keeps the swap, with the parameter a[0] passed second.
    case 25247: return gammainc_inv(a[1], a[0]);
    case 25260: return exp_cdf(a[0], a[1], kLower);
    case 25261: return exp_cdf(a[0], a[1], kUpper);
    case 25262: return exp_pdf(a[0], a[1]);
    case 25263: return exp_quantile(a[0], a[1]);
    case 25265: return ged_cdf(a[0], a[1], kLower);
    case 25266: return ged_cdf(a[0], a[1], kUpper);
    case 25267: return ged_pdf(a[0], a[1]);
    case 25268: return ged_quantile(a[0], a[1]);
    case 25269: return ged_log_pdf(a[0], a[1]);
    case 25344: return powm1(a[0], a[1]);
    case 25345: return pow1pm1(a[0], a[1]);
    // Tail forms of the one-argument distributions: an NA x gives NA as well.
    case 25353:
      return IsNA(a[0]) ? dNA : WithTail(a[1], [&](int t) { return norm_cdf(a[0], t); });
    // Unlike its neighbours this hands over the raw tail value, not a flag from WithTail, so
    // reading the tail is left to log_norm_cdf_flag.
    case 25354: return IsNA(a[0]) ? dNA : log_norm_cdf_flag(a[0], a[1]);
    case 25355:
      return IsNA(a[0]) ? dNA : WithTail(a[1], [&](int t) { return logistic_cdf(a[0], t); });
    case 25356:
      return IsNA(a[0]) ? dNA : WithTail(a[1], [&](int t) { return extreme_cdf(a[0], t); });
    case 25357:
      return IsNA(a[0]) ? dNA : WithTail(a[1], [&](int t) { return laplace_cdf(a[0], t); });
    // The multivariate gamma: @MVGAMMA takes (dimension, x), @MVGAMMALOG (x, dimension).
    case 25361: return MvGamma(a[0], a[1]);
    // Arguments (5, 3) call mvgamma_log(3, 5). Opcode 25361 with (3, 5) reaches the same call and
    // then takes the exponential.
    case 25362: return mvgamma_log(a[1], a[0]);
    // Three arguments.
    case 25365: case 25368: return fdist_cdf(a[0], a[1], a[2], kUpper);
    case 25366: return fdist_pdf(a[0], a[1], a[2]);
    // The lower tail stands between two opcodes that both give the upper tail, so the usual
    // lower-then-upper numbering doesn't hold for this group.
    case 25367: return fdist_cdf(a[0], a[1], a[2], kLower);
    case 25369: return fdist_quantile(a[0], a[1], a[2]);
    case 25370: return weib_cdf(a[0], a[1], a[2], kLower);
    case 25371: return weib_cdf(a[0], a[1], a[2], kUpper);
    case 25372: return weib_pdf(a[0], a[1], a[2]);
    case 25373: return weib_quantile(a[0], a[1], a[2]);
    case 25374: return binom_cdf(a[0], a[1], a[2]);
    case 25375: return binom_pdf(a[0], a[1], a[2]);
    case 25376: return binom_quantile(a[0], a[1], a[2]);
    case 25377: return negbin_cdf(a[0], a[1], a[2]);
    case 25378: return negbin_pdf(a[0], a[1], a[2]);
    case 25379: return negbin_quantile(a[0], a[1], a[2]);
    case 25380: return lognorm_cdf(a[0], a[1], a[2], kLower);
    case 25381: return lognorm_cdf(a[0], a[1], a[2], kUpper);
    case 25382: return lognorm_pdf(a[0], a[1], a[2]);
    case 25383: return lognorm_quantile(a[0], a[1], a[2]);
    // The third argument is an integer selector and not a parameter of the function, so it goes
    // through WithKind: 1.9 acts as 1, and NA skips the call.
    case 25384: return WithKind(a[2], [&](int k) { return beta_der(a[0], a[1], k); });
    case 25385: return beta_inc(a[0], a[1], a[2], kLower);
    case 25386: return beta_inc(a[0], a[1], a[2], kUpper);
    case 25387: return beta_inc_inv(a[0], a[1], a[2]);
    case 25388: return WithKind(a[2], [&](int k) { return beta_log_der(a[0], a[1], k); });
    case 25389: return beta_pdf(a[0], a[1], a[2]);
    case 25390: return beta_cdf(a[0], a[1], a[2], kLower);
    case 25391: return beta_cdf(a[0], a[1], a[2], kUpper);
    case 25392: return beta_quantile(a[0], a[1], a[2]);
    // The incomplete gamma swap applies here too, and the selector stays last.
    case 25393: return WithKind(a[2], [&](int k) { return gammainc_der(a[1], a[0], k); });
    case 25394: return gamma_pdf(a[0], a[1], a[2]);
    case 25395: return gamma_cdf(a[0], a[1], a[2], kLower);
    case 25396: return gamma_cdf(a[0], a[1], a[2], kUpper);
    case 25397: return gamma_quantile(a[0], a[1], a[2]);
    case 25401: return unif_pdf(a[0], a[1], a[2]);
    // This three-argument form has the lower tail only; the upper tail is reached through 25468
    // with a non-zero fourth argument.
    case 25402: return unif_cdf(a[0], a[1], a[2], kLower);
    case 25403: return unif_quantile(a[0], a[1], a[2]);
    case 25404: return pareto_cdf(a[0], a[1], a[2], kLower);
    case 25405: return pareto_cdf(a[0], a[1], a[2], kUpper);
    case 25406: return pareto_pdf(a[0], a[1], a[2]);
    case 25407: return pareto_quantile(a[0], a[1], a[2]);
    case 25419: return cbvnorm_eval(a[0], a[1], a[2]);
    case 25420: return bvnorm_pdf(a[0], a[1], a[2]);
    // The tail follows the parameters in a[2]. A tail of 0 makes the same call as 25230 and a tail
    // of 1 the same as 25231. Here x isn't tested for NA first, as it is in 25353 to 25357.
    case 25443: return WithTail(a[2], [&](int t) { return tdist_cdf(a[0], a[1], t); });
    case 25444: return WithTail(a[2], [&](int t) { return chisq_cdf(a[0], a[1], t); });
    // Same swap as in 25245 and 25246; leaving it out would exchange x and the parameter without
    // any error.
    case 25445: return WithTail(a[2], [&](int t) { return incgamma(a[1], a[0], t); });
    case 25446: return WithTail(a[2], [&](int t) { return exp_cdf(a[0], a[1], t); });
    case 25447: return WithTail(a[2], [&](int t) { return ged_cdf(a[0], a[1], t); });
    // Four arguments.
    case 25449: return WithKind(a[3], [&](int k) { return beta_inc_der(a[0], a[1], a[2], k); });
    // The whole array is passed because TukeyCdf does the reordering itself.
    case 25458: return TukeyCdf(a, kLower);
    case 25459: return TukeyCdf(a, kUpper);
    case 25460: return TukeyQuantile(a);
    // From here to 25468 the tail is a[3], behind three values passed in source order.
    case 25461: return WithTail(a[3], [&](int t) { return fdist_cdf(a[0], a[1], a[2], t); });
    case 25462: return WithTail(a[3], [&](int t) { return weib_cdf(a[0], a[1], a[2], t); });
    case 25463: return WithTail(a[3], [&](int t) { return lognorm_cdf(a[0], a[1], a[2], t); });
    case 25464: return WithTail(a[3], [&](int t) { return beta_inc(a[0], a[1], a[2], t); });
    case 25465: return WithTail(a[3], [&](int t) { return beta_cdf(a[0], a[1], a[2], t); });
    case 25466: return WithTail(a[3], [&](int t) { return gamma_cdf(a[0], a[1], a[2], t); });
    case 25467: return WithTail(a[3], [&](int t) { return pareto_cdf(a[0], a[1], a[2], t); });
    case 25468: return WithTail(a[3], [&](int t) { return unif_cdf(a[0], a[1], a[2], t); });
    // Five arguments.
    case 25477: return WithTail(a[4], [&](int t) { return TukeyCdf(a, t); });
    // Reached only by opcodes that rpn_is_distribution_opcode rejects.
    default: return dNA;
  }
}

// Shares no opcode with rpn_is_distribution_opcode, so a dispatcher may test the two in either
// order.
bool rpn_is_draw_opcode(int32_t op) {
  return op == 25044 || op == 25045 || (op >= 25050 && op <= 25052) || (op >= 25125 && op <= 25129) ||
         (op >= 25251 && op <= 25259) || op == 25264;
}

// The generator is taken by reference so that its state carries over to the next draw; working on
// a copy would repeat the same numbers. The first five cases never read the argument array.
double rpn_draw_value(int32_t op, const double* a, RndGen& gen) {
  switch (op) {
    case 25044: return gen.Uniform();
    case 25045: return rndgen_normal(gen);
    case 25050: return rextreme_draw(gen);
    case 25051: return rlogistic_draw(gen);
    case 25052: return rlaplace_draw(gen);
    case 25125: return rtdist_draw(a[0], gen);
    case 25126: return rexp_draw(a[0], gen);
    case 25127: return poisson_draw(a[0], gen);
    case 25128: return rchisq_draw(a[0], gen);
    case 25129: return rged_draw(a[0], gen);
    // Two-parameter draws pass their arguments in source order, with no swap for the gamma as in
    // 25245.
    case 25251: return rfdist_draw(a[0], a[1], gen);
    case 25252: return rbeta_draw(a[0], a[1], gen);
    case 25253: return rgamma_draw(a[0], a[1], gen);
    case 25254: return rweib_draw(a[0], a[1], gen);
    case 25255: return binom_draw(a[0], a[1], gen);
    case 25256: return negbin_draw(a[0], a[1], gen);
    case 25257: return lognorm_draw(a[0], a[1], gen);
    case 25258: return cauchy_draw(a[0], a[1], gen);
    case 25259: return rpareto_draw(a[0], a[1], gen);
    case 25264: return runif_draw(a[0], a[1], gen);
    // An unknown opcode gives NA without touching the generator, so the sequence of later draws is
    // unchanged.
    default: return dNA;
  }
}
