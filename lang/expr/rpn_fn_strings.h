#pragma once
// String operators and functions of expressions. A function releases the string-stack slots of
// its string arguments; a string result takes the slot of its first string argument (a fresh
// one when it has none), so k string arguments free k slots for a number, k - 1 for a string.
#include <cstdint>

// Whether op is a string operator or function answered by rpn_string_value.
bool rpn_is_string_opcode(int32_t op);
// The value of string opcode op over its arguments args[0..n-1] in source order, n being
// rpn_argument_count(op): a number, or a string value of the calling thread's string stack.
double rpn_string_value(int32_t op, const double* args);
