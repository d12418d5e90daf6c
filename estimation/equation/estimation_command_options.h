#pragma once
// The options of the estimator commands beside LS, NLS and TSLS (whose tables are in
// least_squares_options.h).
#include <string_view>

#include "core/options/option_table.h"

// The estimators not built here refuse every line as not implemented (error 400); they take any
// option word, since calling a valid option unrecognized would mislead.
inline bool unbuilt_estimator_option_word(std::string_view) { return true; }
inline constexpr OptionTable kUnbuiltEstimatorOptions{.accepts = unbuilt_estimator_option_word};
