#pragma once
// Stata dates: the display format names the unit, the value counts units from 1960 (years are
// calendar years). Converted to day numbers from 0001-01-01 with the time of day as fraction.
#include <cstdint>
#include <string>

namespace tabrix::io {

// 'd', 'h', 'm', 'q', 'w', 'y' for "%d" and "%t<kind>..." formats, else 0 (%tc, %tb, %9.0g...).
char stata_date_kind(const std::string& format);
// The day number (fraction = time of day) of a Stata value, or NaN when it has no date in the
// years 1 to 9999.
double stata_value_to_day(char kind, double value);

}  // namespace tabrix::io
