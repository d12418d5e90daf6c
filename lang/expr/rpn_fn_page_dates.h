#pragma once
// Date functions of expressions that ask the page: whether an observation is the period a text
// names (@ISPERIOD), the observation of a date text (@DTOO) and the label of an observation of
// the page (@OTOD) or of the current sample (@OTODS).
#include <cstdint>

class ExprPage;

bool rpn_is_page_date_opcode(int32_t op);
// The value at page row obs; offset is the instruction's observation offset (@ISPERIOD) and arg
// its argument (a string value for @ISPERIOD and @DTOO). Text results are string values.
double rpn_page_date_value(int32_t op, ExprPage* page, int obs, int offset, double arg);
