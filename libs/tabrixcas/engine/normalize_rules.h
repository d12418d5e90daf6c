#pragma once
// "@normalize"(y := f(x), x): isolates a symbol on the left of an assignment by peeling one
// operation at a time off the left side and applying its inverse to the right side.
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(NormalizeRule1)
TABRIXCAS_RULE(NormalizeRule2)
TABRIXCAS_RULE(NormalizeRule3)
TABRIXCAS_RULE(NormalizeRule4)
TABRIXCAS_RULE(NormalizeRule5)

}  // namespace tabrix::cas
