#pragma once
// Evaluation of a compiled assignment over the observations of a selection: sequentially, or
// in chunks on OpenMP threads for large samples, with the same results either way.
#include <string>

#include "lang/expr/expr_page.h"

class ObsSelection;
class RPNequation;

// The number of threads parallel evaluation uses (1..32; default the processor count).
int expr_thread_count();
void expr_set_thread_count(int n);
// Frees the per-thread state of the pool's worker threads (at shutdown; later regions make it
// again on demand). Runs on the thread that starts the regions, with no region running.
void expr_thread_pool_shutdown();

// Compiles text into equation with flags and evaluates it over selection (the whole page when
// null), storing each value into the target. Returns the target's handle, or null on a compile
// error or a target that may not be modified. Per-observation errors are collected: the first
// one is pending afterwards while every observation was computed.
void* rpn_evaluate(RPNequation& equation, const std::string& text, const ObsSelection* selection, int flags,
                   bool backward = false);
// Series generation: rpn_evaluate with the assignment flags; a pending error after the loop
// gets "- Missing data generated" added to its context.
void* rpn_genr(RPNequation& equation, const std::string& text, const ObsSelection* selection, bool backward = false);

// Evaluates equation (compiled and bound) at every included observation from first to last,
// writing value t to out[t]: in chunks on the pool's threads when requestedChunks > 1. Errors
// of the chunks are merged, in chunk order, into the calling thread's error record.
void rpn_solve_threaded(const RPNequation& equation, const ObsSelection& selection, int first, int last,
                        double* out, int requestedChunks);
// The same loop on the calling thread.
void rpn_solve_serial(const RPNequation& equation, const ObsSelection& selection, int first, int last, double* out,
                      bool backward);
