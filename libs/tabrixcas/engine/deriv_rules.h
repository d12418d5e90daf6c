#pragma once
// Symbolic differentiation by rewriting "@deriv" calls, lists of derivatives and Taylor
// polynomials.
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(DerivRule)
TABRIXCAS_RULE(DerivRule2)
TABRIXCAS_RULE(DerivRule3)
TABRIXCAS_RULE(DerivRule4)
TABRIXCAS_RULE(DerivRule5)
TABRIXCAS_RULE(DerivRule6)
TABRIXCAS_RULE(DerivRule7)
TABRIXCAS_RULE(DerivRule8)
TABRIXCAS_RULE(DerivxRule)
TABRIXCAS_RULE(HasUnknownDerivsRule)
TABRIXCAS_RULE(TaylorRule)

inline constexpr const char* kDerivOrderMessage = "derivative order too high";
// Highest order of a Taylor polynomial or a list of derivatives.
inline constexpr int32_t kDerivListLimit = 100;

}  // namespace tabrix::cas
