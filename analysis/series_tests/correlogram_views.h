#pragma once
// The correlogram views reached through the object view dispatch: the correlogram of a series or
// of a group's first member (CORRELOGRAM, CORREL, IDENT; option "d=" for its first or second
// difference) and the correlograms of an equation's residuals (CORREL, IDENT) and squared
// residuals (CORRELSQ).
#include <string>
#include <vector>

#include "analysis/series_tests/correlogram.h"

class Equation;

// The equation's Q-statistic adjustments: lagged dependent variables among the regressors are
// dynamic regressors; the probabilities hold for least squares without two of lagged dependent
// variables, ARMA terms and other regressors together. squared: those of the squared residuals.
CorrelogramAdjustments equation_correlogram_adjustments(const Equation& eq, bool squared);

// The series correlogram settings an option list gives: d= sets the difference order (0 when
// absent), a leading number the lag count (left alone otherwise).
void correlogram_options(const std::vector<std::string>& options, int& lags, int& differences);

// Registers the views with the object view dispatch (once, at start-up).
void register_correlogram_views();
