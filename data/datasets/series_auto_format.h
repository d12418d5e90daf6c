#pragma once
// The display format a series that arrives from outside gets from its values: day numbers
// become dates of the granularity their values show (annual to milliseconds); plain numbers get
// the general or fixed-decimal format that shows them exactly.
#include <cstdint>

#include "core/base/display_format.h"

class series;

// The format decision over an array of values: code is changed in place; *width (may be null)
// receives a column width when the decision sets one, and is left alone otherwise.
void auto_format_code(const double* values, int count, bool testDayNumbers, FormatCode& code, int* width);
// Applies auto_format_code to a numeric series; an alpha series keeps its format.
void series_auto_format(series& s, bool testDayNumbers);
