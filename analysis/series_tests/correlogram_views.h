#pragma once
// The correlogram views reached through the object view dispatch: the correlogram of a series or
// of a group's first member (CORRELOGRAM, CORREL, IDENT; option "d=" for its first or second
// difference) and the correlograms of an equation's residuals (CORREL, IDENT) and squared
// residuals (CORRELSQ).
#include <string>
#include <vector>

#include "analysis/series_tests/correlogram.h"
#include "core/options/command_options.h"

class Equation;

// The equation's Q-statistic adjustments: lagged dependent variables among the regressors are
// dynamic regressors; the probabilities hold for least squares without two of lagged dependent
// variables, ARMA terms and other regressors together. squared: those of the squared residuals.
CorrelogramAdjustments equation_correlogram_adjustments(const Equation& eq, bool squared);

// The options of the correlograms: the lag count first; the series' and groups' also d= (any key
// beginning with d), the difference order 0, 1 or 2.
inline constexpr OptionSpec kCorrelogramLagSpecs[] = {
    {.name = "lags", .form = OptionForm::Positional, .value = OptionValueKind::Number}};
inline constexpr OptionTable kEquationCorrelogramOptions{kCorrelogramLagSpecs};
inline constexpr OptionSpec kCorrelogramSpecs[] = {
    {.name = "d", .form = OptionForm::Value, .value = OptionValueKind::Number, .match = OptionMatch::Initial}};
inline constexpr const OptionTable* kCorrelogramIncludes[] = {&kEquationCorrelogramOptions};
inline constexpr OptionTable kCorrelogramOptions{kCorrelogramSpecs, kCorrelogramIncludes};

// The series correlogram settings the options (kCorrelogramOptions) give: d= sets the difference
// order (0 when absent or out of range), the lag count is left alone without one.
void correlogram_options(const CommandOptions& options, int& lags, int& differences);

// Registers the views with the object view dispatch (once, at start-up).
void register_correlogram_views();
