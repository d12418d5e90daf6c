#pragma once
// The studentized range distribution (Copenhaver and Holland 1988, in the form of AS 190): the
// probability that the range of `means` standard normal means, the largest of `ranges`
// independent such ranges, divided by an independent chi scale with df degrees of freedom, is at
// most q; and its quantile by a secant search from the AS 190 starting value.
//
// Out-of-range parameters (ranges < 1, means < 2, df < 2) give NA without an error; a
// probability outside [0, 1] sets error 605. Error 63 marks an integration or a search that did
// not converge; the last value is still returned.

// P(max of rr ranges of cc standard normals <= w): the limit of tukey_cdf as df grows.
double tukey_wprob(double w, double rr, double cc);
// Distribution function (upper = 0) or upper tail (upper = 1) at q.
double tukey_cdf(double q, double rr, double cc, double df, int upper);
// The starting value of the quantile search for probability p.
double tukey_quantile_start(double p, double cc, double df);
// The quantile of the lower tail (upper = 0) or of the upper tail (upper = 1) at p.
double tukey_quantile(double p, double rr, double cc, double df, int upper);
