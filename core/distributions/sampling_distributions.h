#pragma once
// Normal, chi-square, Student t and F distributions and the p-values of coefficient tests.
// upper selects P(X > x) instead of P(X <= x).

double norm_pdf(double x);
double norm_cdf(double x, int upper);
// Cody's erf (kind 0), erfc (1) and exp(x^2) erfc(x) (2).
double erfc_rational(double x, int kind);
// Wichura's AS 241 (PPND16); NA without an error at p = 0 and p = 1.
double norm_quantile(double p);

double chisq_pdf(double x, double df);
double chisq_cdf(double x, double df, int upper);
double chisq_pvalue(double x, double df);
// Best and Roberts's AS 91; error 60 at p = 1, error 63 when the iteration does not converge.
double chisq_quantile(double p, double df);

double tdist_pdf(double t, double df);
double tdist_cdf(double t, double df, int upper);
double tdist_pvalue2(double t, double df);
double tdist_quantile(double p, double df);

double fdist_pdf(double x, double df1, double df2);
double fdist_cdf(double x, double df1, double df2, int upper);
double fdist_pvalue(double x, double df1, double df2);
double fdist_quantile(double p, double df1, double df2);

// type 0 two-sided, 1 upper tail, 2 lower tail. t (or z) receives coef/se, or NA.
double ttest_pvalue(double coef, double se, double df, double* t, int type);
double ztest_pvalue(double coef, double se, double* z, int type);
