#pragma once
// Distribution functions, densities and quantiles of the other univariate distributions, the
// density derivatives of the binary-choice error distributions, and the bracketing-and-bisection
// quantile searches. Arguments follow the language order (x or p, the parameters, the upper-tail
// flag); upper selects P(X > x).
#include <functional>

double exp_cdf(double x, double m, int upper);
double exp_pdf(double x, double m);
double exp_quantile(double p, double m);

// Extreme value (minimum): F(x) = 1 - exp(-exp(x)).
double extreme_cdf(double x, int upper);
double extreme_pdf(double x);
double extreme_quantile(double p);

// Gamma with scale b and shape c.
double gamma_cdf(double x, double b, double c, int upper);
double gamma_pdf(double x, double b, double c);
double gamma_quantile(double p, double b, double c);

// Generalised error distribution with shape r and unit variance.
double ged_cdf(double x, double r, int upper);
double ged_pdf(double x, double r);
double ged_log_pdf(double x, double r);
double ged_quantile(double p, double r);

double laplace_cdf(double x, int upper);
double laplace_pdf(double x);
double laplace_quantile(double p);

double logistic_cdf(double x, int upper);
double logistic_pdf(double x);
double logistic_quantile(double p);

// Log-normal with mean m and standard deviation s of the logarithm.
double lognorm_cdf(double x, double m, double s, int upper);
double lognorm_pdf(double x, double m, double s);
double lognorm_quantile(double p, double m, double s);

// Pareto with minimum k and shape a.
double pareto_cdf(double x, double k, double a, int upper);
double pareto_pdf(double x, double k, double a);
double pareto_quantile(double p, double k, double a);

// Uniform on [a, b]; error 632 when a >= b.
double unif_cdf(double x, double a, double b, int upper);
double unif_pdf(double x, double a, double b);
double unif_quantile(double p, double a, double b);

// Weibull with scale m and shape a.
double weib_cdf(double x, double m, double a, int upper);
double weib_pdf(double x, double m, double a);
double weib_quantile(double p, double m, double a);

double beta_pdf(double x, double a, double b);
double beta_quantile(double p, double a, double b);

// Cauchy with location b and scale c.
double cauchy_quantile(double p, double b, double c);

// Binomial: n trials with success probability p.
double binom_cdf(double x, double n, double p);
double binom_pdf(double x, double n, double p);
double binom_quantile(double q, double n, double p);

// Negative binomial: failures before k successes with success probability p.
double negbin_cdf(double x, double k, double p);
double negbin_pdf(double x, double k, double p);
double negbin_quantile(double q, double k, double p);

double poisson_cdf(double x, double m);
double poisson_pdf(double x, double m);
double poisson_quantile(double q, double m);

// Standard bivariate normal density with correlation rho; NA (no error) for |rho| >= 1.
double bvnorm_pdf(double x, double y, double rho);

double norm_pdf_d1(double x);
double norm_pdf_d2(double x);
double logistic_pdf_d1(double x);
double logistic_pdf_d2(double x);
double extreme_pdf_d1(double x);
double extreme_pdf_d2(double x);

// The smallest integer x with F(x) >= p, bracketing from [lo, hi] and bisecting; error 63 when
// no bracket is found in 100 expansions or the bisection does not end on adjacent integers.
double discrete_quantile_search(const std::function<double(double)>& F, double p, double hi, double lo);
// The same on the real line, to a half-width of 1e-8.
double continuous_quantile_search(const std::function<double(double)>& F, double p, double hi, double lo);
