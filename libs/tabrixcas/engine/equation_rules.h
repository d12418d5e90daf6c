#pragma once
// Equation lists: substitution, replacement of subexpressions, keeping the equations that depend
// on given symbols, pattern search and implicit form.
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(ReplaceRule)
TABRIXCAS_RULE(ReplaceRuleEx)
TABRIXCAS_RULE(EqKeepRule)
TABRIXCAS_RULE(FindRule)
TABRIXCAS_RULE(ImplicitRule)

}  // namespace tabrix::cas
