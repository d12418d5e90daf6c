/*
 * Holds the one registered condition compiler, null until set; the pointer is not owned, so the
 * compiler must outlive its use.
 */
#include "data/workfile/sample/sample_condition.h"

namespace {
SampleConditionCompiler* g_compiler = nullptr;
}

SampleConditionCompiler* sample_condition_compiler() { return g_compiler; }

SampleConditionCompiler* set_sample_condition_compiler(SampleConditionCompiler* compiler) {
  SampleConditionCompiler* previous = g_compiler;
  g_compiler = compiler;
  return previous;
}
