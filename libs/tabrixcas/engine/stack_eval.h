#pragma once
// Numeric evaluation on a caller-supplied stack of doubles, and the "@subexpr" rewrite that
// prepares an expression for it: repeated subexpressions become temporaries ("T" wildcards) and
// symbols become numbered value slots ("S" wildcards).
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

// Evaluates the subtree of root; returns the number of values left on the stack.
int32_t stack_evaluate(const ENode* root, double* stack, const double* symbols);

TABRIXCAS_RULE(SubexprRule)

// Numeric callbacks of the entries that the stack evaluation runs.
int stack_sum(double* slot, int n, const FunctionEntry*);
int stack_product(double* slot, int n, const FunctionEntry*);
int stack_power(double* slot, int n, const FunctionEntry*);
int stack_log(double* slot, int n, const FunctionEntry*);
int stack_exp(double* slot, int n, const FunctionEntry*);
int stack_pass(double* slot, int n, const FunctionEntry*);

}  // namespace tabrix::cas
