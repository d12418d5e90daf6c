/*
 * Tests the checked math functions and the handler that turns math failures into error codes. A
 * failing argument gives NA and a code, NA or infinite input gives NA silently, and underflow
 * gives zero. Both tables start each case from a cleared error state and compare the code and the
 * stored name.
 */
#include "core/errors/math_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/errors/error_state.h"
#include "core/errors/tests/error_test_support.h"
#include "platform/tabrixcommon/na.h"

using MathErrorsTest = ErrorProtocolTest;

// Logarithm, square root and overflow have codes of their own and store no name. Code 68 is shared
// by several functions, so it needs the name to tell which one failed.
TEST_F(MathErrorsTest, WrappersReportDomainPoleAndOverflow) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<double()> call;
    int code;
    const char* name;
  };
  const Case cases[] = {
      {"log of a negative", [] { return checked_log(-1); }, 64, ""},
      {"log of zero", [] { return checked_log(0); }, 64, ""},
      {"sqrt of a negative", [] { return checked_sqrt(-4); }, 67, ""},
      {"negative base, fractional power", [] { return checked_pow(-8, 1.0 / 3); }, 471, ""},
      {"zero to a negative power", [] { return checked_pow(0, -1); }, 68, "^"},
      {"pow overflow", [] { return checked_pow(10, 400); }, 60, ""},
      {"exp overflow", [] { return checked_exp(1000); }, 60, ""},
      {"sinh overflow", [] { return checked_sinh(1000); }, 60, ""},
      {"cosh overflow", [] { return checked_cosh(-1000); }, 60, ""},
      {"asin out of range", [] { return checked_asin(2); }, 68, "ARCSIN"},
      {"acos out of range", [] { return checked_acos(-1.5); }, 68, "ARCCOS"},
      {"log10 of a negative", [] { return checked_log10(-1); }, 68, "LOG10"},
      {"NA argument", [] { return checked_log(dNA); }, 0, ""},
      {"infinite argument counts as NA", [&] { return checked_asin(inf); }, 0, ""},
      {"minus infinity to log", [&] { return checked_log(-inf); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentErrorState().code = 0;
    ClearError();
    // NA is expected in the cases with code 0 too: a missing or infinite argument passes through
    // as missing and is not an error.
    EXPECT_TRUE(IsNA(c.call()));
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(CurrentErrorState().name, c.name);
  }
}

TEST_F(MathErrorsTest, ValidArgumentsGiveTheLibraryResult) {
  // A negative base is accepted when the exponent is whole: -8 cubed is -512 and -8 to the power
  // -1 is -0.125.
  EXPECT_EQ(checked_pow(-8, 3), -512);
  EXPECT_EQ(checked_pow(-8, -1), -0.125);
  // Negative zero is not below zero, so it raises no error.
  EXPECT_EQ(checked_sqrt(-0.0), 0.0);
  EXPECT_EQ(checked_log(1), 0.0);
  EXPECT_DOUBLE_EQ(checked_log10(1000), 3.0);
  EXPECT_DOUBLE_EQ(checked_asin(1), std::acos(-1.0) / 2);
  EXPECT_EQ(ErrorCode(), 0);
}

// A result too small for a double becomes 0 and stays silent, while one too large raises code 60.
TEST_F(MathErrorsTest, UnderflowGivesZeroWithoutError) {
  EXPECT_EQ(checked_exp(-1000), 0.0);
  EXPECT_EQ(checked_pow(10, -400), 0.0);
  EXPECT_EQ(ErrorCode(), 0);
}

// The first error wins: the logarithm would raise 64, but 15 stays, and the result is still NA.
TEST_F(MathErrorsTest, APendingErrorIsNotReplaced) {
  SetError(15);
  EXPECT_TRUE(IsNA(checked_log(-1)));
  EXPECT_EQ(ErrorCode(), 15);
}

// Overflow gives 60 and loss of precision 63. For the domain and singularity kinds the name
// decides, and a null or empty one gives 61. The arguments matter for pow: base -2 with exponent 2
// gives 68, while the wrapper gives 471 for -8 to the power 1/3.
TEST_F(MathErrorsTest, HandlerCodesByKindAndName) {
  struct Case {
    int kind;
    const char* name;
    double x, y;
    int code;
    const char* shown;
  };
  const Case cases[] = {
      {kMathOverflow, "exp", 1000, 0, 60, ""},       {kMathTotalLoss, "sin", 1e300, 0, 63, ""},
      {kMathPartialLoss, "cos", 1e20, 0, 63, ""},    {kMathDomain, "", 2, 0, 61, ""},
      {kMathDomain, nullptr, 2, 0, 61, ""},           {kMathSingularity, "atan", 0, 0, 68, "ARCTAN"},
      {kMathDomain, "sqrt", 0, 0, 67, ""},            {kMathDomain, "pow", -2, 2, 68, "^"},
      {kMathDomain, "logb", -1, 0, 68, "LOGB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CurrentErrorState().code = 0;
    ClearError();
    MathErrorHandler(c.kind, c.name, c.x, c.y);
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(CurrentErrorState().name, c.shown);
  }
}

TEST_F(MathErrorsTest, RangeMessageShowsTheRenamedFunction) {
  checked_asin(3);
  // Two blanks follow the name: one joins name and text, the other begins the text of code 68.
  EXPECT_EQ(ErrorMessage().str(), "ARCSIN  function given an out of range argument.");
}
