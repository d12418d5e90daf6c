#pragma once
// Expansion (products and powers of sums), factoring (common factors of sums) and display rules
// (subtraction, division and unary minus for printing).
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(TimesRule4)
TABRIXCAS_RULE(PowerRule5)
TABRIXCAS_RULE(PlusRule4)
TABRIXCAS_RULE(PlusRule3)
TABRIXCAS_RULE(PlusRule5)
TABRIXCAS_RULE(TimesRule5)
TABRIXCAS_RULE(TimesRule6)
TABRIXCAS_RULE(PowerRule6)

inline constexpr const char* kTooLargeMessage = "expression too large to expand";

}  // namespace tabrix::cas
