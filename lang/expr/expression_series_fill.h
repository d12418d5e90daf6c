#pragma once
// The values of a page's expression series (LOG(X) named in a list or an estimation), computed
// by the engine over every observation of the page.
#include <string>

class series;
class workfile;

// Computes expression into target over the whole page: a numeric target takes a number result,
// an alpha target a string result (860 or 861 otherwise). Observations where the expression is
// undefined (a division by zero) are NA; only a compile error or a user break fails.
bool fill_expression_series(workfile& page, const std::string& expression, series& target);
// Installs fill_expression_series as the data layer's expression-series filler (start-up).
void register_expression_series_filler();
