#pragma once
// Compiles one expression against a test page and evaluates it at the first row, returning the
// value and the error code it left (-999 when compiling failed).
#include <string>

#include "core/base/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/memory_page.h"

inline double EvalScalar(MemoryPage& page, const std::string& text, int compileFlags, int* error) {
  ClearError();
  RPNequation eq(&page);
  rpn_compile(eq, text, compileFlags);
  double v = -999;
  if (ErrorCode() == 0) {
    eq.BindData(true);
    v = eq.EvalAt(0);
  }
  *error = ErrorCode();
  return v;
}
