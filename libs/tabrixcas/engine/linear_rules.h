#pragma once
// Predicates about an expression with respect to variables, and linear forms taken apart.
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(IsNumericRule)
TABRIXCAS_RULE(IsConstantRule)
TABRIXCAS_RULE(IsLinearRule)
TABRIXCAS_RULE(IsPolynomialRule)
TABRIXCAS_RULE(LinExpandRule)
TABRIXCAS_RULE(LinCoefsRule)
TABRIXCAS_RULE(LinCollectRule)

bool is_linear(const ENode* e, const ENode* vars);
bool is_polynomial(const ENode* e, const ENode* vars);

}  // namespace tabrix::cas
