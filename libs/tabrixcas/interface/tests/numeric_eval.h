#pragma once
// An independent evaluator of printed expression text for the numeric checks of the tests:
// arithmetic, comparisons, parentheses, variables and a few elementary functions.
#include <map>
#include <string>

namespace tabrix::cas::testing {

// Evaluates text with the given variable values; throws std::runtime_error on text it cannot
// read.
double eval_text(const std::string& text, const std::map<std::string, double>& vars);

}  // namespace tabrix::cas::testing
