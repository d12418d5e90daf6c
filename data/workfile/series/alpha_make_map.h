#pragma once
// MAKEMAP: an alpha series becomes a numeric series of label numbers with a value map. Without a
// dialog both names must be given (error 80 otherwise).
#include "platform/tabrixcommon/vstring.h"

class seriesAlpha;

// args: "series_name map_name"; an option starting with "N" numbers the labels in order of first
// appearance (else alphabetically). commandOut, when given, receives the command that repeats it.
bool alpha_make_map(seriesAlpha& alpha, const vstring& args, const vstring& option, vstring* commandOut);
