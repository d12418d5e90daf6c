#pragma once
// Gamma and beta functions: log-gamma and gamma (Gil, Segura and Temme's auxiliary functions),
// digamma (AS 103), trigamma (AS 121), factorials, binomial coefficients, the beta function and
// its derivatives, and the regularised incomplete beta function with its inverse (AS 109) and
// derivatives. Results are NA for rejected input; errors go to the thread's error state.
#include <cstdint>

inline constexpr double kDistGiant = 1.7976931348623156e305;
inline constexpr double kDblEpsilon = 2.220446049250313e-16;

// Auxiliary functions.
double log1p_rational(double x);           // log(1 + x), DiDonato and Morris's rational form
double log1p_refined(double x);            // log(1 + x), refined near 0
double expm1_ratio(double x, double eps);  // (exp(x) - 1)/x
double expm1mx_ratio(double x, double eps);  // (exp(x) - 1 - x)/(x^2/2)
double sinh_series(double x, double eps);
double cheb_sum(int n, double t, const double* c);  // c0/2 + sum c_k T_k(t)
double lgamma1p_ratio(double x);  // ln Gamma(1 + x)/(x (1 - x))
double lngam1(double x);          // ln Gamma(1 + x), -0.5 <= x <= 1.5
double gamma_aux(double x);       // (1 - 1/Gamma(1 + x))/(x (1 - x))
double stirling_rem(double x);    // x >= 3: ln Gamma(x) - ((x - 0.5) ln x - x + ln sqrt(2 pi))
double log_gamma_body(double x);  // x > 0
double gamma_raw(double x);

// ln Gamma(x) with checks: 603 for x <= 0; NA without an error above 2.5599833278516387e305.
double log_gamma(double x);
// Gamma(x): NA without an error at 0 and the negative integers; 60 on overflow.
double gamma_fn(double x);
double digamma(double x);
double trigamma(double x);
double gamma_der(double x);  // Gamma(x) psi(x)

double fact_fn(double x);
double factlog_fn(double x);
double binom_coef(double n, double k);
double binom_coef_log(double n, double k);
// C(n, k) exactly, or -1 when it overflows 64 bits.
int64_t int_binom_coef(int64_t n, int64_t k);

double beta_fn(double a, double b);
double beta_log(double a, double b);
// type 1 d/da, 2 d/db, 3 d2/da2, 4 d2/da db, 5 d2/db2 (of ln B or of B).
double beta_log_der(double a, double b, int type);
double beta_der(double a, double b, int type);

// I_x(a, b), or 1 - I_x(a, b) when upper, for x in [0, 1].
double beta_inc(double x, double a, double b, int upper);
// beta_inc extended to all real x.
double beta_cdf(double x, double a, double b, int upper);
// type 1 d/dx, 2 d/da, 3 d/db, 4 d2/dx2, 5 d2/dx da, 6 d2/dx db, 7 d2/da2, 8 d2/da db,
// 9 d2/db2.
double beta_inc_der(double x, double a, double b, int type);
// x with I_x(a, b) = p. With swapped given, it receives whether the complementary problem
// (1 - p with (b, a)) was solved, and the solution of that problem is returned as it is.
double beta_inc_inv(double p, double a, double b, bool* swapped = nullptr);
