#pragma once
// Process-wide library state: the function table with its rules (built once under a lock) and
// the parser of each thread.
#include "libs/tabrixcas/engine/function_table.h"
#include "libs/tabrixcas/engine/parser.h"

namespace tabrix::cas {

// Builds the table on the first call in the process and gives the calling thread its parser.
void library_init();
// Frees every thread's parser and the table; nothing may use the library afterwards.
void library_cleanup();
// The calling thread's parser, or null before library_init on this thread.
ExprParser* thread_parser();
// The shared table, or null before the first library_init.
const FunctionTable* library_function_table();

// Attaches the rules and numeric callbacks to a freshly populated table (parser bound to it).
void register_rules(FunctionTable& table, ExprParser& parser);

}  // namespace tabrix::cas
