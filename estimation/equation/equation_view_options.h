#pragma once
// The options of the equation's views and procedures whose readers are the equation's own
// members, one table per method (the estimation methods' tables are in least_squares_options.h,
// the forecast's beside its reader, the Wald test's beside the test). A method's options are
// filled against its table before the method runs (Equation::MethodOptions), so a word the
// method does not take is refused, named. The option P of every view is taken before the table.
#include "core/options/command_options.h"

// RESIDS: the first letter of the first word picks the view (t the table, s the standardized
// residuals, n the residuals alone, any other the actual, fitted and residual graph).
inline constexpr OptionSpec kResidualViewOptionSpecs[] = {{.name = "form", .form = OptionForm::Positional}};
inline constexpr OptionTable kResidualViewOptions{kResidualViewOptionSpecs};

// MAKERESIDS (Equation::MakeResiduals): s standardized; g (generalized residuals, the ordinary
// ones for least squares) and PROMPT (the dialog, not shown by this build) are accepted.
inline constexpr OptionSpec kMakeResidsOptionSpecs[] = {{.name = "s"}, {.name = "g"}, {.name = "prompt"}};
inline constexpr OptionTable kMakeResidsOptions{kMakeResidsOptionSpecs};

// INFSTATS and INFBETAS (Equation::InfluenceView): the table's rows and sort key, the sort of the
// rows shown, the DFBETAS. The view is always the table: g and t are accepted alike, as are the
// name of the DFBETAS graph ("g=") and PROMPT.
inline constexpr OptionSpec kInfluenceOptionSpecs[] = {
    {.name = "rows", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "50 100 150 200"},
    {.name = "sort", .form = OptionForm::Value, .value = OptionValueKind::Choice, .choices = "r rs df dr cov h"},
    {.name = "sortdisp"},
    {.name = "dodfbetas"},
    {.name = "g"},
    {.name = "t"},
    {.name = "g", .form = OptionForm::Value},
    {.name = "prompt"},
};
inline constexpr OptionTable kInfluenceOptions{kInfluenceOptionSpecs};

// GRADS and DERIVS (Equation::DerivativeView): t the series as a sheet, g as a graph.
inline constexpr OptionSpec kDerivativeViewOptionSpecs[] = {
    {.name = "t", .form = OptionForm::Switch},
    {.name = "g", .form = OptionForm::Switch},
};
inline constexpr OptionTable kDerivativeViewOptions{kDerivativeViewOptionSpecs};

// MAKEGRADS and MAKEDERIVS (Equation::MakeDerivativeSeriesProc): a key that begins with n names
// the group of the series made.
inline constexpr OptionSpec kMakeDerivativeOptionSpecs[] = {
    {.name = "n", .form = OptionForm::Value, .match = OptionMatch::Initial},
};
inline constexpr OptionTable kMakeDerivativeOptions{kMakeDerivativeOptionSpecs};

// CINTERVAL: NOPAIR (unpaired intervals), GRAPH (a graph too) and PROMPT (the dialog) are
// accepted and not acted on.
inline constexpr OptionSpec kConfidenceIntervalOptionSpecs[] = {
    {.name = "nopair"}, {.name = "graph"}, {.name = "prompt"}};
inline constexpr OptionTable kConfidenceIntervalOptions{kConfidenceIntervalOptionSpecs};
