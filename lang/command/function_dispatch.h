#pragma once
// The one switch from a node's id (function, matrix procedure, operator or statement) to the
// handler of its family. The evaluator serves the operators, comparisons, display and sizing
// statements and the constants itself; the function families register their handlers by id
// when their layer starts, and an id that no handler serves is error 150.
#include <initializer_list>

#include "lang/command/matrix_eval.h"

using FunctionHandler = ObjectRef (*)(Node& node);

ObjectRef dispatch_function(Node& node);
// Routes each id to the handler (replacing an earlier one); null removes the route.
void register_function_family(std::initializer_list<int> ids, FunctionHandler handler);
FunctionHandler registered_function_handler(int id);
