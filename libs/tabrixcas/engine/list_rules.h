#pragma once
// List, set and structure rules: sorting, joining, set operations, symbol lists, index ranges
// and flattening.
#include "libs/tabrixcas/engine/arith_rules.h"

namespace tabrix::cas {

TABRIXCAS_RULE(SortRule)
TABRIXCAS_RULE(JoinRule)
TABRIXCAS_RULE(UnionRule)
TABRIXCAS_RULE(IntersectRule)
TABRIXCAS_RULE(ComplementRule)
TABRIXCAS_RULE(SymlistRule)
TABRIXCAS_RULE(IRange1DRule)
TABRIXCAS_RULE(IRange2DRule)
TABRIXCAS_RULE(FlattenRule)

}  // namespace tabrix::cas
