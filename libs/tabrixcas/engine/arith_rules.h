/*
 * Gives the rules one common shape, so that they differ in nothing but their apply bodies.
 */
#pragma once
// Canonical and simplification rules of the arithmetic, logical, logarithm and exponential
// operators.
#include "libs/tabrixcas/engine/rule.h"

namespace tabrix::cas {

// The classes add no state of their own; m goes straight to the base. The macro stays defined past
// this header because the derivative rules are declared with it too.
#define TABRIXCAS_RULE(Name)                       \
  class Name final : public Rule {                 \
   public:                                         \
    explicit Name(uint32_t m) : Rule(m) {}         \
    int apply(ENode** node) override;              \
  };

TABRIXCAS_RULE(MinusRule)
TABRIXCAS_RULE(DivideRule)
TABRIXCAS_RULE(UMinusRule)
TABRIXCAS_RULE(UPlusRule)
TABRIXCAS_RULE(PlusRule)
TABRIXCAS_RULE(PlusRule2)
TABRIXCAS_RULE(TimesRule)
TABRIXCAS_RULE(TimesRule2)
TABRIXCAS_RULE(TimesRule3)
TABRIXCAS_RULE(PowerRule)
TABRIXCAS_RULE(PowerRule2)
TABRIXCAS_RULE(PowerRule3)
TABRIXCAS_RULE(AndRule)
TABRIXCAS_RULE(OrRule)
TABRIXCAS_RULE(LogRule)
TABRIXCAS_RULE(ExpRule)

}  // namespace tabrix::cas
