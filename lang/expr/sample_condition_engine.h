#pragma once
// Sample IF conditions compiled and evaluated by the expression engine: the implementation of
// the data layer's condition hook.
#include "data/workfile/sample/sample_condition.h"

class ExprSampleConditionCompiler : public SampleConditionCompiler {
public:
  std::unique_ptr<SampleCondition> Compile(workfile& page, const vstring& text, const vstring& rangeText,
                                           bool tolerant) override;
};

// Registers the engine as the samples' condition compiler (start-up calls it once).
void register_expr_sample_conditions();
