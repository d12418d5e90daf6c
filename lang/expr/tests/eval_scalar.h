#pragma once
// Compiles expressions against a test page and evaluates them: at the first row with the error
// code left, at chosen rows expecting a clean compile, or just the compile error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

// The value at the first row (-999 when compiling failed) and the error code it left.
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

// Compiles the text, which must succeed, and binds its data; false when compiling failed.
inline bool CompileAndBind(RPNequation& eq, const std::string& text) {
  ClearError();
  rpn_compile(eq, text, 0);
  EXPECT_EQ(ErrorCode(), 0) << text;
  if (ErrorCode() != 0) return false;
  eq.BindData(true);
  return true;
}

// An expression with the value (NA for a missing one) and error code it must give at the first row.
struct ScalarCase {
  const char* text;
  double expected;
  int error;
};

// Checks every case, values to within `tolerance`.
inline void ExpectScalarCases(MemoryPage& page, int compileFlags, const std::vector<ScalarCase>& cases,
                              double tolerance) {
  for (const ScalarCase& c : cases) {
    int error = 0;
    const double v = EvalScalar(page, c.text, compileFlags, &error);
    if (IsNA(c.expected)) EXPECT_TRUE(IsNA(v)) << c.text;
    else EXPECT_NEAR(v, c.expected, tolerance) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The values at rows [0, rows); every row is -999 when compiling failed.
inline std::vector<double> EvalRows(MemoryPage& page, const std::string& text, int rows) {
  RPNequation eq(&page);
  std::vector<double> out(static_cast<size_t>(rows), -999);
  if (CompileAndBind(eq, text)) {
    for (int t = 0; t < rows; ++t) out[static_cast<size_t>(t)] = eq.EvalAt(t);
  }
  ClearError();
  return out;
}

// The value at one row; -999 when compiling failed.
inline double EvalAtRow(MemoryPage& page, const std::string& text, int row) {
  RPNequation eq(&page);
  const double v = CompileAndBind(eq, text) ? eq.EvalAt(row) : -999;
  ClearError();
  return v;
}

// The error code compiling the text leaves, cleared afterwards.
inline int CompileErrorOf(MemoryPage& page, const std::string& text) {
  ClearError();
  RPNequation eq(&page);
  rpn_compile(eq, text, 0);
  const int code = ErrorCode();
  ClearError();
  return code;
}
