#pragma once
// Families that take over ids something else served first (the series statistics bridge,
// through the expression engine) keep that handler, so calls they cannot read themselves, such
// as expressions of series, still reach it.
#include <initializer_list>

#include "lang/command/function_dispatch.h"

void register_family_keeping_earlier(std::initializer_list<int> ids, FunctionHandler handler);
// The handler that served id before; null when there was none.
FunctionHandler earlier_function_handler(int id);
