#pragma once
// Moving-window functions of expressions: a statistic over the n rows of one series that end at
// the current observation. The "@MOV" forms need the whole window present (any missing value or
// a window end outside the page gives NA); the "@M" forms cut the window to the rows that exist
// and skip missing values.
#include <cstdint>

class ExprPage;

// Whether op is a moving-window function answered by rpn_window_value.
bool rpn_is_window_opcode(int32_t op);

// The value of window opcode op at page row obs for a series with lag `lag` whose value at page
// row r is values[r] (the bound operand data), over a window of n rows (cut toward zero; NA when
// below 1). `value` is the value counted by @MOVVALCOUNT and @MVALCOUNT.
double rpn_window_value(int32_t op, const ExprPage& page, const double* values, int lag, int obs, double n,
                        double value);
