#pragma once
// Distribution, special-function and random-draw opcodes: each one is a single call of the
// distribution library with the opcode's arguments in a fixed order and, for distribution
// functions, a tail flag.
#include <cstdint>

#include "libs/common/random/random_generator_fwd.h"

// Whether op is a distribution or special-function opcode answered by rpn_distribution_value.
bool rpn_is_distribution_opcode(int32_t op);
// The value of distribution opcode op over its arguments args[0..n-1] in source order, n being
// rpn_argument_count(op).
double rpn_distribution_value(int32_t op, const double* args);

// Whether op is a random-draw opcode (RND, NRND and the @R... draws).
bool rpn_is_draw_opcode(int32_t op);
// One draw of op with its arguments (none for RND, NRND, @REXTREME, @RLOGISTIC, @RLAPLACE) from
// gen. Parallel evaluation gives every chunk its own pool generator, so the draws of a series
// depend on the seed and on the number of chunks (the thread count), not on thread timing.
double rpn_draw_value(int32_t op, const double* args, RndGen& gen);
