// Compile flags of model equations: the add-factor words and the residual form.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/tests/memory_page.h"

namespace {

// Compiles model equations over a three-row page and checks the instruction order, header words,
// residual value and error code. The test of the add-factor words reads its program through this
// walk, which starts at word 5, after the header, and moves by NextCodePosition. Operand words are
// therefore skipped and cannot be mistaken for opcodes. A negative position or kEnd stops the
// walk, and kEnd is kept as the last entry.
std::vector<int32_t> Instructions(const RPNequation& eq) {
  std::vector<int32_t> ops;
  for (int i = 5; i >= 0 && i < static_cast<int>(eq.Program().size()); i = eq.NextCodePosition(i)) {
    ops.push_back(eq.Program()[static_cast<size_t>(i)]);
    if (eq.Program()[static_cast<size_t>(i)] == rpn::kEnd) break;
  }
  return ops;
}

class ModelEquationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {1, 2, 3});
    page.AddSeries("Y", {4, 5, 6});
  }
  void TearDown() override { ClearError(); }
  MemoryPage page{3};
};

TEST_F(ModelEquationTest, AddFactorWordsFollowTheVariableAndTheExpression) {
  RPNequation eq(&page);
  rpn_compile(eq, "y = 0.5*y + x", kCompileAssignment | kCompileModelEquation, 0, false);
  ASSERT_EQ(ErrorCode(), 0);
  const std::vector<int32_t> ops = Instructions(eq);
  // ... y 25195 ... 25192 25194 end
  const auto read = std::find(ops.begin(), ops.end(), rpn::kSeries);
  ASSERT_NE(read, ops.end());
  // The override word has to come straight after the read of y; one placed after the product would
  // apply to 0.5*y instead.
  EXPECT_EQ(*(read + 1), rpn::kSubOverride);
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[ops.size() - 3], rpn::kAddFactor);
  EXPECT_EQ(ops[ops.size() - 2], rpn::kAddOverride);
  EXPECT_EQ(ops.back(), rpn::kEnd);
  // Word 0 holds the position of kEnd and word 1 the full program length.
  EXPECT_EQ(eq.Program()[0], static_cast<int32_t>(std::distance(eq.Program().begin(),
                                                                std::find(eq.Program().begin() + 5, eq.Program().end(), rpn::kEnd))));
  EXPECT_EQ(eq.Program()[1], static_cast<int32_t>(eq.Program().size()));
  // Outside a model the words pass the value through.
  eq.BindData(true);
  EXPECT_DOUBLE_EQ(eq.EvalAt(1), 0.5 * 5 + 2);
}

TEST_F(ModelEquationTest, ResidualFormIsLeftMinusRight) {
  RPNequation eq(&page);
  rpn_compile(eq, "y = 2*x + 1", kCompileAssignment | kCompileResidualForm);
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_FALSE(eq.IsOwnResidualForm());
  RPNequation& residual = eq.MutableResidualForm();
  residual.BindData(true);
  // At row 2, y is 6 and x is 3, so the residual is 6 - 7 = -1.
  EXPECT_DOUBLE_EQ(residual.EvalAt(2), 6 - (2 * 3 + 1));
  RPNequation plain(&page);
  rpn_compile(plain, "2*x", kCompileResidualForm);
  ASSERT_EQ(ErrorCode(), 0);
  // Without an assignment there is no left side to subtract from, so the equation serves as its
  // own residual form and no second object exists.
  EXPECT_TRUE(plain.IsOwnResidualForm());
  EXPECT_EQ(&plain.ResidualForm(), &plain);
}

TEST_F(ModelEquationTest, MissingVariableIsAnError) {
  RPNequation eq(&page);
  rpn_compile(eq, "2 + 3", kCompileModelEquation);
  // Two constants read no series, which a model equation does not accept.
  EXPECT_EQ(ErrorCode(), 1011);
  ClearError();
}

}  // namespace
