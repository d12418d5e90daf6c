#pragma once
// The options of the least-squares estimation commands LS (and NLS, least squares of an
// expression) and TSLS, and of the equation's methods of those names: the tables of the readers
// the estimation hands its options to, and the commands' own words.
#include <string_view>

#include "core/options/command_options.h"
#include "estimation/engine/nls_estimate.h"
#include "estimation/equation/equation_weights.h"

// The instruments of a two-stage fit: "nocinst" keeps the constant out of them. "noexinst"
// (no lagged regressors among the instruments of ARMA terms) is accepted; this build takes no
// ARMA terms, so it has nothing to leave out.
inline constexpr OptionSpec kInstrumentOptionSpecs[] = {{.name = "nocinst"}, {.name = "noexinst"}};
inline constexpr OptionTable kInstrumentOptions{kInstrumentOptionSpecs};

// The commands' own words: PROMPT and "?" (the estimation dialog) and P (print the output) are
// accepted and not acted on, since this build shows no dialog and prints by PRINT; INDICATOR
// (indicator saturation, LS only) is refused as not implemented when the estimation runs.
inline constexpr OptionSpec kLsCommandSpecs[] = {
    {.name = "prompt"}, {.name = "?"}, {.name = "p"}, {.name = "indicator"}};
inline constexpr OptionSpec kTslsCommandSpecs[] = {{.name = "prompt"}, {.name = "?"}, {.name = "p"}};

// Covariance, optimiser, iteration and start values (through kNlsOptions) and weights; the
// optimiser and start values act on expression specifications only.
inline constexpr const OptionTable* kLsIncludes[] = {&kNlsOptions, &kWeightOptions};
inline constexpr OptionTable kLsOptions{kLsCommandSpecs, kLsIncludes};
inline constexpr const OptionTable* kTslsIncludes[] = {&kNlsOptions, &kWeightOptions, &kInstrumentOptions};
inline constexpr OptionTable kTslsOptions{kTslsCommandSpecs, kTslsIncludes};

// The table of an equation's estimation method ("LS" or "TSLS").
inline const OptionTable& estimation_options(std::string_view method) {
  return method == "TSLS" ? kTslsOptions : kLsOptions;
}
