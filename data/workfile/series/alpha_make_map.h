#pragma once
// MAKEMAP: an alpha series becomes a numeric series of label numbers with a value map. Without a
// dialog both names must be given (error 80 otherwise).
#include "core/options/command_options.h"
#include "platform/tabrixcommon/vstring.h"

class seriesAlpha;

// An option starting with "N" ("nosort") numbers the labels in order of first appearance (else
// alphabetically).
inline constexpr OptionSpec kAlphaMakeMapOptionSpecs[] = {{.name = "n", .match = OptionMatch::Initial}};
inline constexpr OptionTable kAlphaMakeMapOptions{kAlphaMakeMapOptionSpecs};
// args: "series_name map_name". commandOut, when given, receives the command that repeats it.
bool alpha_make_map(seriesAlpha& alpha, const vstring& args, const CommandOptions& options, vstring* commandOut);
