#pragma once
// The number test and conversion of expression words, and the syntax-error classification.
#include <string>

// 1 when the whole text is a number: digits, at most one "." before an exponent letter (E, e, D
// or d) that follows a digit, a sign only right after the exponent letter, digits after it.
int rpn_is_number(const std::string& text);
double rpn_number_value(const std::string& text);
// 1 when the pending error means that the expression text itself is wrong.
int rpn_is_syntax_error();
