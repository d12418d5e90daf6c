#pragma once
// Regularised incomplete gamma ratios P(a, x) and Q(a, x), their inverse in x (Gil, Segura and
// Temme 2012) and their derivatives (AS 187).

// P(a, x), or Q(a, x) when upper. NA with error 60 if the dominant part cannot be represented.
double incgamma(double a, double x, int upper);
// The same with the flag as a double (NA gives NA).
double incgamma_flag(double a, double x, double upper);
// Both ratios; false when the dominant part failed or a series did not converge (P = Q = NA).
bool incgam_pq(double a, double x, double& p, double& q);

// Pieces of the computation, exposed for the inverse and for tests.
double incgam_alpha(double x);
double incgam_dompart(double a, double x, bool q_form);
double incgam_ptaylor(double a, double x, double dp);
double incgam_qtaylor(double a, double x, double dp);
double incgam_qfraction(double a, double x, double dp);
double incgam_uniform(double a, double x, double dp, bool p_form);
double incgam_saeta(double a, double eta);
double incgam_lnec(double x);  // log(1 + x) - x
double gamma_star(double x);
double erf_general(double x, bool complement, bool scaled);
double ratfun_eval(double x, int n, const double* num, const double* den);

// x with P(a, x) = p; error 60 at p = 1.
double gammainc_inv(double a, double p);
double incgam_inverse(double a, double p, double q);
double lambda_eta(double eta);
double inverfc_fn(double y);
double normal_tail_start(double y);
double incgam_eps1(double eta);
double incgam_eps2(double eta);
double incgam_eps3(double eta);

// type 1 dP/dx, 2 dP/da, 3 d2P/dx2, 4 d2P/dx da, 5 d2P/da2; NA without an error for NA
// arguments or another type; error 63 when the series or fraction does not converge.
double gammainc_der(double a, double x, int type);
