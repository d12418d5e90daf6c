// Sample IF conditions evaluated by the engine, and assignments on a workfile page of the data
// layer: the page's own lag test (cross-sections of a panel) and its series.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/base/error_state.h"
#include "data/sample/sample.h"
#include "data/sample/sample_condition.h"
#include "data/series/series.h"
#include "data/workfile/page.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/sample_condition_engine.h"
#include "lang/expr/workfile_expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class WorkfileEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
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
  sample s(&page, vstring("@all if x > 2 and x(-1) < 6"));
  ASSERT_EQ(ErrorCode(), 0);
  std::vector<int> included;
  for (int t = 0; t < 6; ++t) {
    if (s.IsIncluded(t)) included.push_back(t);
  }
  // x(-1) is NA at row 0 and after the missing value; 7 at row 3 follows NA.
  EXPECT_EQ(included, (std::vector<int>{1, 5}));
}

TEST_F(WorkfileEngineTest, AssignmentCreatesAndFillsASeries) {
  WorkfileExprPage view(page);
  RPNequation eq(&view);
  rpn_genr(eq, "y = x * 2 + x(1)", nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  auto* y = static_cast<series*>(page.FindObject(vstring("Y"), 0, false));
  ASSERT_NE(y, nullptr);
  EXPECT_DOUBLE_EQ(y->Value(0), 1 * 2 + 5);
  EXPECT_TRUE(IsNA(y->Value(1)));
  EXPECT_TRUE(IsNA(y->Value(5)));
  EXPECT_DOUBLE_EQ(y->Value(4), 2 * 2 + 9);
}

}  // namespace
