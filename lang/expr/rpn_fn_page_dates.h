#pragma once
// Date functions of expressions that ask the page: whether an observation is the period a text
// names (@ISPERIOD), how much of its period a date or span covers (@AFTER, @EVENT, ...), the observation of a date text (@DTOO) and the label of an observation of
// the page (@OTOD) or of the current sample (@OTODS).
#include <cstdint>

class ExprPage;

bool rpn_is_page_date_opcode(int32_t op);
// @DAYCOUNT, @AFTER, @BEFORE, @DURING and @EVENT: shares of observation row + offset's period
// that a date, a span or a set of weekdays covers (the string arguments s and u; NA for a
// missing one). On undated pages @AFTER, @BEFORE and @DURING compare observation numbers.
bool rpn_is_page_calendar_opcode(int32_t op);
double rpn_page_calendar_value(int32_t op, ExprPage* page, int obs, int offset, double s, double u);
// The value at page row obs; offset is the instruction's observation offset (@ISPERIOD) and arg
// its argument (a string value for @ISPERIOD and @DTOO). Text results are string values.
double rpn_page_date_value(int32_t op, ExprPage* page, int obs, int offset, double arg);
