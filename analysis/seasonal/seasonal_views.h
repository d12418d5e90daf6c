#pragma once
// SEAS on a series: the moving-average seasonal adjustment by command,
// "x.seas(m|a) [adjusted [factors]]". The adjusted name defaults to the first seven letters of
// the series name followed by "SA"; the factor series is written only when named. The result
// is the table of seasonal factors.
#include <string>

#include "core/options/command_options.h"

class DenseTable;
class series;

// SEAS's option letters, each a word that begins with it: a additive, m multiplicative (the
// default); s, h, i, t and q are kept in the recorded command and change nothing here.
inline constexpr OptionSpec kSeasonalOptionSpecs[] = {
    {.name = "a", .match = OptionMatch::Initial}, {.name = "m", .match = OptionMatch::Initial},
    {.name = "s", .match = OptionMatch::Initial}, {.name = "h", .match = OptionMatch::Initial},
    {.name = "i", .match = OptionMatch::Initial}, {.name = "t", .match = OptionMatch::Initial},
    {.name = "q", .match = OptionMatch::Initial},
};
inline constexpr OptionTable kSeasonalOptions{kSeasonalOptionSpecs};

// Options filled against kSeasonalOptions. Null on error; commandText receives the command as it
// is recorded.
DenseTable* series_seasonal_adjust(series& s, const CommandOptions& options, const std::string& text,
                                   std::string* commandText);

// Registers the procedure with the object view dispatch (once, at start-up).
void register_seasonal_views();
