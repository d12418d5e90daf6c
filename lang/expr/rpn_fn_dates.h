#pragma once
// Date functions of expressions over date numbers (day + milliseconds / 86,400,000): moving by
// periods and counting them, rounding to period bounds, components, formatting and scanning,
// making dates from numbers, the clock and time-zone conversion; and the functions of the
// current observation's date. Frequency, format and zone texts release their string slots; a
// string result takes the slot of the first text.
#include <cstdint>

class ExprPage;

// Whether op is a date-number function answered by rpn_date_value.
bool rpn_is_date_opcode(int32_t op);
// The value of date opcode op over its arguments args[0..n-1] in source order, n being
// rpn_argument_count(op).
double rpn_date_value(int32_t op, const double* args);

// The observation date functions @YEAR .. @HOURF, @DATE and @ENDDATE (opcodes 25019..25029) of
// page row `row` (the caller has applied the observation test): components are -1 and date
// numbers NA when the row has no date.
double rpn_observation_date_value(int32_t op, const ExprPage& page, int row);
// @STRDATE(f) and @DATEPART(f) of page row `row`; the format's slot is released and a string
// result takes it. Without a page: the empty string and NA.
double rpn_observation_date_text_value(int32_t op, const ExprPage* page, int row, double format);
