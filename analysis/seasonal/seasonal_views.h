#pragma once
// SEAS on a series: the moving-average seasonal adjustment by command,
// "x.seas(m|a) [adjusted [factors]]". The adjusted name defaults to the first seven letters of
// the series name followed by "SA"; the factor series is written only when named. The result
// is the table of seasonal factors.
#include <string>

class DenseTable;
class series;

// Null on error; commandText receives the command as it is recorded.
DenseTable* series_seasonal_adjust(series& s, const std::string& options, const std::string& text,
                                   std::string* commandText);

// Registers the procedure with the object view dispatch (once, at start-up).
void register_seasonal_views();
