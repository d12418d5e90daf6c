#pragma once
// Lags, differences, log differences, moving sums and averages and percent changes: canonical
// forms, display forms and the expansion into explicit lags.
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(LagRule1)
TABRIXCAS_RULE(LagRule2)
TABRIXCAS_RULE(DifferenceRule1)
TABRIXCAS_RULE(DifferenceRule2)
TABRIXCAS_RULE(DifferenceRule3)
TABRIXCAS_RULE(DifferenceRule5)
TABRIXCAS_RULE(DifferenceRule6)
TABRIXCAS_RULE(DifferenceRule7)
TABRIXCAS_RULE(LogDiffRule1)
TABRIXCAS_RULE(MovavRule1)
TABRIXCAS_RULE(MovsumRule1)
TABRIXCAS_RULE(PchRule1)
TABRIXCAS_RULE(PchaRule1)
TABRIXCAS_RULE(PchyRule1)
TABRIXCAS_RULE(ExpandTimeRule)

// Longest explicit lag expansion (terms of one operator).
inline constexpr int32_t kLagExpansionLimit = 10000;
// Highest difference order expanded: its binomial coefficients stay exact in 64 bits.
inline constexpr int32_t kDifferenceOrderLimit = 60;

}  // namespace tabrix::cas
