#pragma once
// Random draws from the univariate distributions. Every draw takes its uniforms from the given
// generator's Uniform and its standard normals from rndgen_normal. Draws by inversion take one
// uniform first and then evaluate the quantile, so a rejected parameter still consumes it.
#include "libs/common/random/random_generator_fwd.h"

double rnd_draw(RndGen& gen);                                // @RND
double runif_draw(double a, double b, RndGen& gen);          // @RUNIF
double rnorm_draw(RndGen& gen);                              // @RNORM, @NRND
double rbeta_draw(double a, double b, RndGen& gen);          // @RBETA
double rchisq_draw(double df, RndGen& gen);                  // @RCHISQ
double rexp_draw(double m, RndGen& gen);                     // @REXP
double rextreme_draw(RndGen& gen);                           // @REXTREME
double rfdist_draw(double df1, double df2, RndGen& gen);     // @RFDIST
double rgamma_draw(double b, double c, RndGen& gen);         // @RGAMMA
double rged_draw(double r, RndGen& gen);                     // @RGED
double rlaplace_draw(RndGen& gen);                           // @RLAPLACE
double rlogistic_draw(RndGen& gen);                          // @RLOGISTIC
double rpareto_draw(double k, double a, RndGen& gen);        // @RPARETO
double rtdist_draw(double df, RndGen& gen);                  // @RTDIST
double rweib_draw(double m, double a, RndGen& gen);          // @RWEIB
double cauchy_draw(double location, double scale, RndGen& gen);

double lognorm_draw(double m, double s, RndGen& gen);        // @RLOGNORM
double rndint_draw(double n, RndGen& gen);                   // @RNDINT: an integer in 0..n
double binom_draw(double n, double p, RndGen& gen);          // @RBINOM
double poisson_draw(double m, RndGen& gen);                  // @RPOISSON
double negbin_draw(double k, double p, RndGen& gen);         // @RNEGBIN: failures before k successes
