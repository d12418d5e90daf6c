#pragma once
// The value of an expression text for the common library (vstring::evaluate): compiled against
// the current page and evaluated at the first observation of its current sample.

// The evaluator; usesSeries (when given) tells whether the text reads series, objects or the
// calendar.
double evaluate_expression_text(const char* text, bool* usesSeries);
// Registers evaluate_expression_text with the common library's callback (start-up calls it).
void register_expression_text_evaluator();
