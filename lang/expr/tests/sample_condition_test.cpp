// Sample IF conditions evaluated by the engine, and assignments on a workfile page of the data
// layer: the page's own lag test (cross-sections of a panel) and its series.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/sample/sample_condition.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/expr/expression_text_evaluator.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/expr/workfile_expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Runs the tests with the engine installed as the compiler of sample conditions, on an undated
// six-row page whose X is missing at row 2. The compiler is shared by the whole process, so the
// one found at the start is put back at the end.
class WorkfileEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // Passing null serves to fetch the compiler in place before the engine registers its own.
    previous = set_sample_condition_compiler(nullptr);
    register_expr_sample_conditions();
    page.InitializeUndated(6);
    auto x = std::make_unique<series>(page);
    const double values[] = {1, 5, dNA, 7, 2, 9};
    for (int i = 0; i < 6; ++i) x->SetValue(i, values[i]);
    x->SetName("X", false);
    page.AddObject(std::move(x));
  }
  void TearDown() override {
    set_sample_condition_compiler(previous);
    ClearError();
  }
  SampleConditionCompiler* previous = nullptr;
  workfile page;
};

TEST_F(WorkfileEngineTest, IfConditionKeepsObservationsWhereItHolds) {
  // The condition must be true to keep a row; false and NA both drop it. Row 5 passes with 9 > 2
  // and 2 < 6, and row 4 fails because 2 > 2 is false.
  sample s(&page, vstring("@all if x > 2 and x(-1) < 6"));
  ASSERT_EQ(ErrorCode(), 0);
  std::vector<int> included;
  for (int t = 0; t < 6; ++t) {
    if (s.IsIncluded(t)) included.push_back(t);
  }
  // x(-1) is NA at row 0 and after the missing value; 7 at row 3 follows NA.
  EXPECT_EQ(included, (std::vector<int>{1, 5}));
}

TEST_F(WorkfileEngineTest, TolerantConditionReadsMissingNamesAsNA) {
  ExprSampleConditionCompiler compiler;
  std::unique_ptr<SampleCondition> strict = compiler.Compile(page, vstring("gone > 1"), vstring("@all"), false);
  // Strict compiling gives no condition at all and error 6 for the unknown name, so the error is
  // cleared before the tolerant attempt.
  EXPECT_EQ(strict, nullptr);
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  std::unique_ptr<SampleCondition> tolerant = compiler.Compile(page, vstring("gone > 1 or x > 6"), vstring("@all"), true);
  ASSERT_NE(tolerant, nullptr);
  // At row 0 the unknown name gives NA and 1 > 6 is false, which leaves NA. At row 3 the true 7 >
  // 6 decides the OR.
  EXPECT_TRUE(IsNA(tolerant->ValueAt(0)));
  EXPECT_EQ(tolerant->ValueAt(3), 1.0);
  ClearError();
}

TEST_F(WorkfileEngineTest, AssignmentCreatesAndFillsASeries) {
  WorkfileExprPage view(page);
  RPNequation eq(&view);
  rpn_genr(eq, "y = x * 2 + x(1)", nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  auto* y = static_cast<series*>(page.FindObject(vstring("Y"), 0, false));
  ASSERT_NE(y, nullptr);
  EXPECT_DOUBLE_EQ(y->Value(0), 1 * 2 + 5);
  // The lead makes row 1 read the missing x at row 2, and makes row 5 read past the end; both give
  // NA.
  EXPECT_TRUE(IsNA(y->Value(1)));
  EXPECT_TRUE(IsNA(y->Value(5)));
  EXPECT_DOUBLE_EQ(y->Value(4), 2 * 2 + 9);
}

}  // namespace

namespace {

TEST(ExpressionTextEvaluatorTest, NumbersPercentagesAndExpressions) {
  ClearError();
  workfile page;
  page.InitializeUndated(3);
  auto x = std::make_unique<series>(page);
  x->SetValue(0, 4);
  x->SetName("X", false);
  page.AddObject(std::move(x));
  // The evaluator takes no page argument, so the page has to be made the current one for x to be
  // found.
  CurrentWorkfileScope current(&page);
  // Starts as true so that the first expectation proves the evaluator clears it for a text without
  // series.
  bool usesSeries = true;
  EXPECT_DOUBLE_EQ(evaluate_expression_text("2^10 / 4", &usesSeries), 256);
  EXPECT_FALSE(usesSeries);
  // A percentage keeps its written size: "12.5%" is 12.5 and not 0.125.
  EXPECT_DOUBLE_EQ(evaluate_expression_text("12.5%", nullptr), 12.5);
  // X holds 4 in its first row and sqr is the square root, so the result is 2 + 1 = 3.
  EXPECT_DOUBLE_EQ(evaluate_expression_text("sqr(x) + 1", &usesSeries), 3);
  EXPECT_TRUE(usesSeries);
  EXPECT_TRUE(IsNA(evaluate_expression_text("1/0", nullptr)));
  EXPECT_EQ(ErrorCode(), 66);
  ClearError();
}

}  // namespace
