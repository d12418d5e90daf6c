// Expression matrices: cells that are numbers or compiled expressions over a workfile page, their
// kinds from the symbol classification, evaluation at offsets, reshaping and copying, and the
// symbolic products and Jacobians of whole sets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/errors/tabrixcommon_callback.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "core/objects/type_words.h"
#include "data/workfile/page.h"
#include "lang/expr/expression_text_evaluator.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation_array.h"
#include "lang/expr/rpn_expr_set.h"
#include "lang/expr/rpn_expr_set_text.h"
#include "lang/expr/rpn_symbol_classes.h"
#include "lang/expr/workfile_expr_page.h"
#include "libs/tabrixcas/interface/tabrixcas.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Lets a unique_ptr release a symbol table through the library's own destroy function instead of
// delete.
struct TableDeleter {
  void operator()(mathsymtable* t) const { mathsymtable_destroy(t); }
};
using SymbolTable = std::unique_ptr<mathsymtable, TableDeleter>;

constexpr int kObs = 8;

// A page of eight observations with series X and Y, an alpha series A, a scalar S and the
// page's coefficient vector C, current while the test runs.
class ExprSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    set_text_evaluator(&evaluate_expression_text);
    // The page gets its length before the series are made, because AddSeries writes rows 0 to 7.
    page.InitializeUndated(kObs);
    AddSeries("X", [](int i) { return i + 1.0; });
    AddSeries("Y", [](int i) { return 10.0 * (i + 1); });
    auto alpha = std::make_unique<seriesAlpha>(page, 20);
    alpha->SetName("A", false);
    page.AddObject(std::move(alpha));
    auto scalar = std::make_unique<Scalar>(2.5);
    scalar->SetName("S", false);
    page.AddObject(std::move(scalar));
    // Points into the page's own coefficient storage, so a later write to coefs[0] changes C(1)
    // without compiling anything again. Names count from 1 and the array from 0: C(1) is 3 and
    // C(2) is 0.5.
    coefs = static_cast<BaseMatrix*>(page.CoefficientVector())->Payload();
    coefs[0] = 3.0;
    coefs[1] = 0.5;
    // Makes the page current. Symbol classification looks names up in the current workfile and not
    // in a page passed to it.
    scope = std::make_unique<CurrentWorkfileScope>(&page);
    view = std::make_unique<WorkfileExprPage>(page);
    // The two tables differ in how they treat unknown names: the first takes them as series, the
    // second rejects them.
    seriesTable.reset(mathsymtable_create(classify_symbol_as_series, 1));
    strictTable.reset(mathsymtable_create(classify_symbol_strict, 1));
  }
  // The scope is ended while the page still exists. The evaluator pointer and the error state live
  // outside the fixture, so both are put back for the next test.
  void TearDown() override {
    seriesTable.reset();
    strictTable.reset();
    scope.reset();
    set_text_evaluator(nullptr);
    ClearError();
  }
  template <typename F>
  void AddSeries(const char* name, F value) {
    // The page takes ownership in the last step, so the series is filled and named while s still
    // holds it.
    auto s = std::make_unique<series>(page);
    for (int i = 0; i < kObs; ++i) s->SetValue(i, value(i));
    s->SetName(name, false);
    page.AddObject(std::move(s));
  }
  // X and Y repeat the formulas used in SetUp. They give the starting values and do not follow
  // later changes to the page.
  double X(int i) const { return i + 1.0; }
  double Y(int i) const { return 10.0 * (i + 1); }
  std::unique_ptr<RPNExprSet> General(int rows, int cols) {
    // The cells start unset. The compile flag lets a cell's text stand without an equals sign,
    // which would otherwise be error 14.
    return std::make_unique<RPNExprSet>(ExprSetShape::kGeneral, rows, cols, view.get(), kCompileLeftExpression);
  }

  // Declared first and so destroyed last, after the view and the scope that refer to it.
  workfile page;
  double* coefs = nullptr;
  std::unique_ptr<CurrentWorkfileScope> scope;
  std::unique_ptr<WorkfileExprPage> view;
  SymbolTable seriesTable;
  SymbolTable strictTable;
};

// ---- symbol classification ----

TEST_F(ExprSetTest, ClassifySymbolAnswersPageObjectsAndFixedNames) {
  // The answers are type codes: 44 for a series, 15 alpha, 35 scalar, 43 coefficients and 199 for
  // a rejected name. The default comes back only for a name that is not found, so @LOG2PI stays 35
  // even when the default is 44.
  struct Case {
    const char* name;
    int defaultType;
    int expected;
  } cases[] = {
      {"x", 199, 44},         {"A", 199, 15},        {"s", 199, 35},      {"C", 199, 43},
      {"NOSUCH", 199, 199},   {"NOSUCH", 44, 44},    {"@year", 199, 44},  {"@CELLID", 199, 44},
      {"@COEF", 199, 43},     {"@PI", 199, 35},      {"@LOG2PI", 44, 35}, {"@OTHER", 199, 199},
      {"@OTHER", 44, 44},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifySymbol(c.name, c.defaultType), c.expected) << c.name;
  EXPECT_EQ(classify_symbol_as_series("NOSUCH"), 44);
  EXPECT_EQ(classify_symbol_strict("NOSUCH"), 199);
  // A name far longer than any object name is only a name that is not found.
  EXPECT_EQ(ClassifySymbol(std::string(400, 'Q'), 44), 44);
}

TEST_F(ExprSetTest, ClassifySymbolWithoutWorkfileOrWithErrorPending) {
  {
    CurrentWorkfileScope none(nullptr);
    EXPECT_EQ(ClassifySymbol("X", 44), 44);
    EXPECT_EQ(ClassifySymbol("X", 199), 199);
    EXPECT_EQ(ClassifySymbol("@PI", 199), 35) << "fixed names need no page";
  }
  // X exists and the default is 44, so the answer 199 can only come from the pending error.
  SetError(14);
  EXPECT_EQ(ClassifySymbol("X", 44), 199);
  ClearError();
}

TEST_F(ExprSetTest, SymbolicPriorityOfTexts) {
  // The kinds run from 0 for invalid through 1 random, 2 constant, 3 coefficients and 4 data to 5
  // for data with coefficients. Scalars count as constants, so "S + @PI" is 2, and one random call
  // outweighs the data beside it.
  struct Case {
    const char* text;
    int kind;
  } cases[] = {
      {"2*3", 2}, {"S + @PI", 2}, {"c(1) + 1", 3}, {"x + s", 4}, {"c(1)*x(-1)", 5}, {"@rnorm() + x", 1}, {"NA", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SymbolicPriority(c.text, seriesTable.get()), c.kind) << c.text;
  EXPECT_EQ(SymbolicPriority("NOSUCH + 1", strictTable.get()), 0) << "a rejected name makes it invalid";
  EXPECT_EQ(SymbolicPriority("NOSUCH + 1", seriesTable.get()), 4) << "an unknown name counts as data";
  // Without a current workfile even a text of plain numbers is invalid.
  CurrentWorkfileScope none(nullptr);
  EXPECT_EQ(SymbolicPriority("2*3", seriesTable.get()), 0);
}

// ---- setting and reading cells ----

TEST_F(ExprSetTest, SymmetricCellsAreSharedAcrossTheDiagonal) {
  RPNExprSet set(ExprSetShape::kSymmetric, 3, 3, view.get(), kCompileLeftExpression);
  EXPECT_EQ(set.SetFromText("X*C(1)", 2, 1, seriesTable.get(), 0), 1);
  EXPECT_EQ(ErrorCode(), 0);
  // Cell (1, 2) is the same cell as (2, 1), which already holds an expression. The second text is
  // refused with 711 and the first one stays.
  EXPECT_EQ(set.SetFromText("Y", 1, 2, seriesTable.get(), 0), 0);
  EXPECT_EQ(ErrorCode(), 711);
  ClearError();
  EXPECT_EQ(set.CellState(1, 2), 0);
  EXPECT_EQ(set.CellText(1, 2), set.CellText(2, 1));
  // Set above the diagonal and read below it.
  set.SetNumber(4.0, 0, 2);
  EXPECT_EQ(set.Value(2, 0), 4.0);
  EXPECT_TRUE(set.EvaluateCells());
  // Cell (2, 1) lives at packed element 1 + 1*3 - 1 = 4 of the triangle.
  EXPECT_DOUBLE_EQ(set.Values().Payload()[4], X(0) * coefs[0]);
  EXPECT_DOUBLE_EQ(set.Value(1, 2), X(0) * coefs[0]);
}

TEST_F(ExprSetTest, ConstantTextIsStoredAsItsNumber) {
  auto set = General(2, 2);
  EXPECT_EQ(set->SetFromText("2*3", 0, 0, seriesTable.get(), 0), 1);
  // S is read when the text is set: 2.5 * 2 + 1 = 6. No expression is kept, so a later change of S
  // would not reach this cell.
  EXPECT_EQ(set->SetFromText("S*2 + 1", 1, 0, seriesTable.get(), 0), 1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(set->CellState(0, 0), kCellNumber);
  EXPECT_EQ(set->Value(0, 0), 6.0);
  EXPECT_DOUBLE_EQ(set->Value(1, 0), 6.0);
  EXPECT_EQ(set->ExpressionCount(), 0);
  EXPECT_EQ(set->CellKind(0, 0), kExprKindConstant);
  EXPECT_EQ(set->CellText(0, 0), "6");
}

TEST_F(ExprSetTest, RejectedSymbolLeavesTheCellUnset) {
  auto set = General(1, 2);
  set->SetNumber(1.0, 0, 0);
  // A rejected name is reported by the return value 0 alone, without an error, and the cell can be
  // tried again.
  EXPECT_EQ(set->SetFromText("NOSUCH*2", 0, 1, strictTable.get(), 0), 0);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(set->CellState(0, 1), kCellUnset);
  EXPECT_EQ(set->CellKind(0, 1), kExprKindInvalid);
  EXPECT_FALSE(set->AllSet());
  // The second argument picks the direction, 1 for a column and 0 for a row. Column 0 is complete,
  // while column 1 and row 0 both contain the unset cell (0, 1).
  EXPECT_TRUE(set->LineSet(0, 1));
  EXPECT_FALSE(set->LineSet(1, 1));
  EXPECT_FALSE(set->LineSet(0, 0));
  EXPECT_EQ(set->SetFromText("3", 0, 1, strictTable.get(), 0), 1) << "an unset cell may still be set";
  EXPECT_TRUE(set->AllSet());
}

TEST_F(ExprSetTest, EmptyTextAndNAKeepTheCellUnset) {
  auto set = General(1, 3);
  EXPECT_EQ(set->SetFromText("", 0, 0, seriesTable.get(), 0), 0);
  // NA means unset here, so storing it returns 0 just as an empty text does.
  EXPECT_EQ(set->SetNumber(dNA, 0, 1), 0);
  EXPECT_EQ(set->CellState(0, 0), kCellUnset);
  EXPECT_EQ(set->CellState(0, 1), kCellUnset);
  EXPECT_EQ(set->CellText(0, 1), "NA");
  EXPECT_EQ(set->SetNumber(0.1, 0, 2), 1);
  EXPECT_EQ(set->CellText(0, 2), "0.1");
  // The text carries the digits that 1/3 needs without padding 0.1 to the same length.
  EXPECT_EQ(set->SetNumber(1.0 / 3.0, 0, 2), 1) << "a number cell takes another number";
  EXPECT_EQ(set->CellText(0, 2), "0.3333333333333333");
  EXPECT_EQ(set->SetFromText("1", 0, 2, seriesTable.get(), 0), 0);
  EXPECT_EQ(ErrorCode(), 711) << "a number cell is not set again from a text";
  ClearError();
}

// A cell outside the set is an error when written. When read, it gives the invalid kind, NA or
// false.
TEST_F(ExprSetTest, CellsOutsideTheSetAreRefused) {
  auto set = General(2, 2);
  EXPECT_EQ(set->SetNumber(1.0, 2, 0), 0);
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  EXPECT_EQ(set->SetFromText("X", 0, -1, seriesTable.get(), 0), 0);
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  EXPECT_EQ(set->CellKind(5, 5), kExprKindInvalid);
  EXPECT_TRUE(IsNA(set->Value(5, 5)));
  EXPECT_FALSE(set->LineSet(2, 1));
}

TEST_F(ExprSetTest, ExpressionCellsGetTheirKinds) {
  auto set = General(3, 1);
  set->SetFromText("C(1)*2", 0, 0, seriesTable.get(), 0);
  set->SetFromText("X + S", 1, 0, seriesTable.get(), 0);
  // The last argument is the cell's offset, the row at which EvaluateCells computes it. Cells of
  // one set may have different offsets.
  set->SetFromText("C(2)*X(-1)", 2, 0, seriesTable.get(), 1);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(set->CellKind(0, 0), kExprKindCoefficients);
  EXPECT_EQ(set->CellKind(1, 0), kExprKindData);
  EXPECT_EQ(set->CellKind(2, 0), kExprKindDataAndCoefficients);
  EXPECT_EQ(set->CellOffset(2, 0), 1);
  EXPECT_EQ(set->CellOffset(0, 0), 0);
  EXPECT_FALSE(set->AllConstant());
  EXPECT_FALSE(set->NoDataCells());
  EXPECT_FALSE(set->AnyRandom());
}

TEST_F(ExprSetTest, EvaluatedCellsMatchHandComputation) {
  auto set = General(2, 2);
  set->SetFromText("LOG(X)*C(2)", 0, 0, seriesTable.get(), 1);
  // Offset 3 and the lag combine: X(-1) reads row 2, which is 3, and Y reads row 3, which is 40,
  // so the cell is 43.
  set->SetFromText("X(-1) + Y", 1, 0, seriesTable.get(), 3);
  set->SetFromText("C(1)^2", 0, 1, seriesTable.get(), 0);
  set->SetNumber(7.0, 1, 1);
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(set->ExpressionCount(), 3);
  EXPECT_TRUE(set->EvaluateCells());
  EXPECT_DOUBLE_EQ(set->Value(0, 0), std::log(X(1)) * 0.5);
  EXPECT_DOUBLE_EQ(set->Value(1, 0), X(2) + Y(3));
  EXPECT_DOUBLE_EQ(set->Value(0, 1), 9.0);
  EXPECT_EQ(set->Value(1, 1), 7.0);
}

TEST_F(ExprSetTest, FailingCellKeepsNAAndClearsTheError) {
  auto set = General(2, 1);
  set->SetFromText("X(-1)", 0, 0, seriesTable.get(), 0);
  set->SetFromText("LOG(X - 1)", 1, 0, seriesTable.get(), 0);
  ASSERT_EQ(ErrorCode(), 0);
  // The result stays true although both cells fail, so a caller has to look for NA in the values
  // to find a failed cell.
  EXPECT_TRUE(set->EvaluateCells());
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(set->Value(0, 0))) << "no observation before the first";
  EXPECT_TRUE(IsNA(set->Value(1, 0))) << "log of 0";
}

TEST_F(ExprSetTest, EvaluateCellsAtSkipsCoefficientCellsAfterTheFirstObservation) {
  auto set = General(2, 1);
  set->SetFromText("C(1)*2", 0, 0, seriesTable.get(), 0);
  set->SetFromText("X*C(1)", 1, 0, seriesTable.get(), 1);
  ASSERT_EQ(ErrorCode(), 0);
  // The expressions are bound here before EvaluateCellsAt is used. The tests that call
  // EvaluateCells do without this step.
  for (int k = 0; k < set->ExpressionCount(); ++k) set->Expression(k).BindData(true);
  EXPECT_TRUE(set->EvaluateCellsAt(0));
  EXPECT_DOUBLE_EQ(set->Value(0, 0), 6.0);
  EXPECT_DOUBLE_EQ(set->Value(1, 0), X(1) * 3.0);
  // C(1) changes between the two calls so that a skipped cell shows its old value. The first cell
  // stays at 6 until EvaluateCoefficientCells makes it 8. The second is computed at row 5 + 1,
  // where X is 7, and gives 28.
  coefs[0] = 4.0;
  EXPECT_TRUE(set->EvaluateCellsAt(5));
  EXPECT_DOUBLE_EQ(set->Value(0, 0), 6.0) << "kind 3 is not evaluated at t >= 1";
  EXPECT_DOUBLE_EQ(set->Value(1, 0), X(6) * 4.0);
  EXPECT_TRUE(set->EvaluateCoefficientCells());
  EXPECT_DOUBLE_EQ(set->Value(0, 0), 8.0);
  EXPECT_DOUBLE_EQ(set->Value(1, 0), X(6) * 4.0) << "data cells are left alone";
}

TEST_F(ExprSetTest, ReplacingTheFirstOfThreeExpressionsKeepsTheOthersInPlace) {
  auto set = General(3, 1);
  set->SetFromText("X", 0, 0, seriesTable.get(), 0);
  set->SetFromText("Y*C(1)", 1, 0, seriesTable.get(), 0);
  set->SetFromText("X + Y", 2, 0, seriesTable.get(), 2);
  ASSERT_EQ(set->ExpressionCount(), 3);
  // The state of an expression cell is the index of its expression. Removing expression 0 moves
  // the others down, so the cells that held 1 and 2 must now hold 0 and 1, with their offsets and
  // kinds moved along.
  EXPECT_EQ(set->ReplaceWithNumber(-1.5, 0, 0), 1);
  EXPECT_EQ(set->ExpressionCount(), 2);
  EXPECT_EQ(set->CellState(0, 0), kCellNumber);
  EXPECT_EQ(set->CellState(1, 0), 0);
  EXPECT_EQ(set->CellState(2, 0), 1);
  EXPECT_EQ(set->CellOffset(2, 0), 2);
  EXPECT_EQ(set->CellKind(1, 0), kExprKindDataAndCoefficients);
  EXPECT_TRUE(set->EvaluateCells());
  EXPECT_EQ(set->Value(0, 0), -1.5);
  EXPECT_DOUBLE_EQ(set->Value(1, 0), Y(0) * 3.0);
  EXPECT_DOUBLE_EQ(set->Value(2, 0), X(2) + Y(2));
  // Replacing with NA drops the expression and leaves the cell unset, and the call returns 0.
  EXPECT_EQ(set->ReplaceWithNumber(dNA, 2, 0), 0);
  EXPECT_EQ(set->CellState(2, 0), kCellUnset);
  EXPECT_EQ(set->ExpressionCount(), 1);
}

TEST_F(ExprSetTest, SetWithoutExpressions) {
  auto set = General(2, 2);
  set->FillConstant(1.0);
  EXPECT_TRUE(set->AllConstant());
  EXPECT_TRUE(set->NoDataCells());
  EXPECT_FALSE(set->AnyRandom());
  // False means that there was nothing to evaluate. The set is complete and its numbers are valid.
  EXPECT_FALSE(set->EvaluateCells());
  EXPECT_FALSE(set->EvaluateCellsAt(0));
  EXPECT_FALSE(set->EvaluateCoefficientCells());
  EXPECT_TRUE(set->AllSet());
}

TEST_F(ExprSetTest, RandomCellIsReported) {
  RPNExprSet set(ExprSetShape::kVector, 2, 1, view.get(), kCompileLeftExpression);
  EXPECT_EQ(set.SetFromText("NRND + X", 0, 0, seriesTable.get(), 0), 1);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(set.CellKind(0), kExprKindRandom);
  EXPECT_TRUE(set.AnyRandom());
  set.SetNumber(2.0, 1);
  // One unusable cell in the list is enough for false. Without cell 0 the answer is true, and an
  // empty list counts as usable.
  EXPECT_FALSE(set.CellsUsable({0, 1}));
  EXPECT_TRUE(set.CellsUsable({1}));
  EXPECT_TRUE(set.CellsUsable({}));
}

TEST_F(ExprSetTest, FillingAndSettingWholeSets) {
  auto set = General(2, 2);
  set->SetFromText("X", 0, 0, seriesTable.get(), 0);
  // Fills just the open cells; the expression at (0, 0) keeps its index.
  set->FillUnset(0.0);
  EXPECT_EQ(set->CellState(0, 0), 0);
  EXPECT_EQ(set->Value(1, 1), 0.0);
  EXPECT_TRUE(set->AllSet());

  Matrix source(3, 3);  // larger than the set: the extra elements have no cell
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) source.At(r, c) = r + 10 * c;
  source.At(1, 0) = dNA;
  // Replaces the whole content, expressions included. The element r + 10 * c shows where each
  // value came from, so cell (0, 1) must read 10.
  set->SetFromMatrix(source);
  EXPECT_EQ(set->ExpressionCount(), 0);
  EXPECT_EQ(set->Value(0, 1), 10.0);
  EXPECT_EQ(set->CellState(1, 0), kCellUnset);
  EXPECT_EQ(set->Value(1, 1), 11.0);

  RPNExprSet vec(ExprSetShape::kVector, 3, 1, view.get(), kCompileLeftExpression);
  Vector wrong(2, true);
  // A vector has to match the set's length exactly, unlike the larger matrix accepted above.
  vec.SetFromVector(wrong);
  EXPECT_EQ(ErrorCode(), 16);
  ClearError();
  Vector right(3, true);
  right[0] = 1;
  right[1] = dNA;
  right[2] = 3;
  vec.SetFromVector(right);
  EXPECT_EQ(vec.CellState(1), kCellUnset);
  EXPECT_EQ(vec.Value(2), 3.0);
  EXPECT_FALSE(vec.AllSet());
}

TEST_F(ExprSetTest, TransposeMovesCellsAndPositions) {
  auto set = General(2, 3);
  set->SetFromText("X*C(1)", 0, 2, seriesTable.get(), 0);
  set->SetFromText("Y", 1, 0, seriesTable.get(), 1);
  set->SetNumber(5.0, 1, 2);
  ASSERT_EQ(ErrorCode(), 0);
  // The cells move but the expressions keep their order, so X*C(1) is still expression 0, now at
  // (2, 0), and Y is still expression 1, now at (0, 1) with its offset of 1.
  set->Transpose();
  EXPECT_EQ(set->Rows(), 3);
  EXPECT_EQ(set->Cols(), 2);
  EXPECT_EQ(set->CellState(2, 0), 0);
  EXPECT_EQ(set->CellState(0, 1), 1);
  EXPECT_EQ(set->Value(2, 1), 5.0);
  EXPECT_EQ(set->CellState(0, 0), kCellUnset);
  EXPECT_EQ(set->CellOffset(0, 1), 1);
  EXPECT_TRUE(set->EvaluateCells());
  EXPECT_DOUBLE_EQ(set->Value(2, 0), X(0) * 3.0);
  EXPECT_DOUBLE_EQ(set->Value(0, 1), Y(1));
  EXPECT_EQ(set->Value(2, 1), 5.0);
}

TEST_F(ExprSetTest, CopyFromRecompilesEveryExpression) {
  // Starts as 1 x 1 to show that copying takes over the source's size. The source is destroyed at
  // the end of the inner block, so the later checks can pass only if the copy owns its
  // expressions.
  auto copy = General(1, 1);
  {
    auto source = General(2, 2);
    source->SetFromText("X*C(1)", 1, 1, seriesTable.get(), 2);
    source->SetFromText("Y", 0, 0, seriesTable.get(), 0);
    source->SetNumber(4.0, 1, 0);
    ASSERT_EQ(ErrorCode(), 0);
    copy->CopyFrom(*source);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_NE(&copy->Expression(0), &source->Expression(0));
    EXPECT_EQ(copy->Expression(0).text, source->Expression(0).text);
  }
  EXPECT_EQ(copy->Rows(), 2);
  EXPECT_EQ(copy->Cols(), 2);
  EXPECT_EQ(copy->CellKind(1, 1), kExprKindDataAndCoefficients);
  EXPECT_EQ(copy->CellOffset(1, 1), 2);
  EXPECT_EQ(copy->CellState(0, 1), kCellUnset);
  EXPECT_TRUE(copy->EvaluateCells());
  EXPECT_DOUBLE_EQ(copy->Value(1, 1), X(2) * 3.0);
  EXPECT_DOUBLE_EQ(copy->Value(0, 0), Y(0));
  EXPECT_EQ(copy->Value(1, 0), 4.0);
}

TEST_F(ExprSetTest, CopyColumnFromTakesTheFirstColumnOnly) {
  auto source = General(2, 2);
  source->SetFromText("X", 0, 1, seriesTable.get(), 0);
  source->SetFromText("Y", 1, 0, seriesTable.get(), 0);
  auto copy = General(5, 5);
  // The X in the second column is left behind, so Y, expression 1 in the source, becomes
  // expression 0 in the copy.
  copy->CopyColumnFrom(*source);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(copy->Rows(), 2);
  EXPECT_EQ(copy->Cols(), 1);
  EXPECT_EQ(copy->ExpressionCount(), 1);
  EXPECT_EQ(copy->CellState(1, 0), 0);
  EXPECT_TRUE(copy->EvaluateCells());
  EXPECT_DOUBLE_EQ(copy->Value(1, 0), Y(0));
}

// ---- equation arrays ----

TEST_F(ExprSetTest, EquationArrayCompilesLines) {
  RPNequationArray array(view.get());
  EXPECT_TRUE(array.AddEquation("z = x*2", kCompileGenr));
  // Empty text is refused without raising an error, while text that does not compile raises one.
  EXPECT_FALSE(array.AddEquation("", kCompileGenr));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(array.AddEquation("x*2", kCompileGenr));
  EXPECT_EQ(ErrorCode(), 14) << "an expression without = needs the left-expression flag";
  ClearError();
  EXPECT_TRUE(array.AddEquation("x*2", kCompileLeftExpression));
  EXPECT_EQ(array.Count(), 2);

  // The text is 120 characters long. The error detail quotes its first 80 in upper case, followed
  // by dots.
  const std::string longText = "nosuch + " + std::string(111, '1');
  EXPECT_FALSE(array.AddEquation(longText, kCompileLeftExpression));
  EXPECT_NE(ErrorCode(), 0);
  const std::string detail = CurrentErrorState().detail.str();
  vstring upper(longText.substr(0, 80));
  upper.upr();
  EXPECT_EQ(detail, "in \"" + upper.str() + "...\"");
  ClearError();
  // The failed line leaves nothing behind in the array.
  EXPECT_EQ(array.Count(), 2);
  array.RemoveLast();
  EXPECT_EQ(array.Count(), 1);
}

TEST_F(ExprSetTest, EquationArrayEvaluatesTargetsAtAnObservation) {
  RPNequationArray array(view.get());
  ASSERT_TRUE(array.AddEquation("y = x*3", kCompileAssignment));
  ASSERT_TRUE(array.AddEquation("x = y(-1) + 1", kCompileAssignment));
  // The second equation reads a lag of Y, which the first one sets, and that makes the array
  // dynamic. The array at the end lags X, which it does not set, and is static.
  EXPECT_TRUE(array.IsDynamic());
  array.BindAll();
  // The equations run in order at row 2: Y becomes 3 * 3 = 9, then X becomes Y(1) + 1 = 21. Y(-1)
  // reads row 1, which the first equation did not touch.
  array.EvaluateAllAt(2);
  ASSERT_EQ(ErrorCode(), 0);
  series* y = static_cast<series*>(page.FindObject(vstring("Y"), 0, false));
  series* x = static_cast<series*>(page.FindObject(vstring("X"), 0, false));
  EXPECT_DOUBLE_EQ(y->Value(2), X(2) * 3);
  EXPECT_DOUBLE_EQ(x->Value(2), Y(1) + 1);
  EXPECT_DOUBLE_EQ(y->Value(3), Y(3)) << "other observations stay";
  // Swapping changes the order in which the equations run, so X now comes first.
  array.Swap(0, 1);
  EXPECT_NE(array.Equation(0).text.find("X ="), std::string::npos) << array.Equation(0).text;

  RPNequationArray staticArray(view.get());
  ASSERT_TRUE(staticArray.AddEquation("y = x(-1)*3", kCompileAssignment));
  EXPECT_FALSE(staticArray.IsDynamic());
}

TEST_F(ExprSetTest, JacobianMatrixQueries) {
  RPNequationArray array(view.get());
  auto jacobian = General(2, 2);
  jacobian->SetFromText("C(1)", 0, 0, seriesTable.get(), 0);
  jacobian->SetNumber(1.0, 0, 1);
  jacobian->SetFromText("X", 1, 0, seriesTable.get(), 0);
  jacobian->SetNumber(0.0, 1, 1);
  array.SetJacobian(std::move(jacobian));
  // Numbers and coefficient cells are usable before any row is chosen. A cell with data is not,
  // and it also spoils its column and the whole matrix.
  EXPECT_TRUE(array.JacobianCellUsable(0, 0));
  EXPECT_FALSE(array.JacobianCellUsable(1, 0));
  EXPECT_FALSE(array.JacobianColumnUsable(0));
  EXPECT_TRUE(array.JacobianColumnUsable(1));
  EXPECT_FALSE(array.JacobianUsable());
  // Evaluates the cells that are still expressions, here X at row 0.
  EXPECT_TRUE(array.JacobianFinish());
  EXPECT_DOUBLE_EQ(array.Jacobian()->Value(1, 0), X(0));
  array.CheckNoRandom();
  EXPECT_EQ(ErrorCode(), 0);
  // With the data cell turned into a number, what remains is numbers and one coefficient
  // expression, so the matrix is usable.
  array.Jacobian()->ReplaceWithNumber(2.0, 1, 0);
  EXPECT_TRUE(array.JacobianUsable());
}

TEST_F(ExprSetTest, CheckNoRandomRaises707) {
  RPNequationArray array(view.get());
  auto jacobian = General(1, 1);
  jacobian->SetFromText("NRND*X", 0, 0, seriesTable.get(), 0);
  ASSERT_EQ(ErrorCode(), 0);
  array.SetJacobian(std::move(jacobian));
  // The check looks at the Jacobian's cells and raises an error when one of them is random. In the
  // test above it leaves the error code at 0.
  array.CheckNoRandom();
  EXPECT_EQ(ErrorCode(), 707);
  EXPECT_EQ(CurrentErrorState().detail.str(), "in system or model specification");
  ClearError();
}

// ---- symbolic operations ----

TEST_F(ExprSetTest, ProductSkipsZeroTerms) {
  auto a = General(2, 2);
  a->SetFromText("X", 0, 0, seriesTable.get(), 1);
  a->SetNumber(0.0, 0, 1);
  a->SetNumber(0.0, 1, 0);
  a->SetFromText("C(1)", 1, 1, seriesTable.get(), 0);
  auto b = General(2, 2);
  b->SetNumber(2.0, 0, 0);
  b->SetNumber(3.0, 0, 1);
  b->SetNumber(4.0, 1, 0);
  b->SetFromText("Y", 1, 1, seriesTable.get(), 0);
  auto out = General(2, 2);
  // A has one nonzero entry in each row, so each result is a single term: cell (0, 1) is X * 3,
  // and the 0 * Y beside it is dropped.
  RPNExprSet::Product(*a, *b, *out, seriesTable.get(), false, false);
  ASSERT_EQ(ErrorCode(), 0);
  // The offset comes from the first cell of A's row, so the cells of one row should agree on it.
  // Row 0 takes 1 from X, and row 1 is computed at 0.
  EXPECT_EQ(out->CellOffset(0, 0), 1) << "the offset of A's cell (i, 0)";
  EXPECT_EQ(out->CellOffset(0, 1), 1);
  EXPECT_TRUE(out->AllSet());
  EXPECT_TRUE(out->EvaluateCells());
  // Row 0 is X(+1) times B's row 0; row 1 is C(1) times B's row 1.
  EXPECT_DOUBLE_EQ(out->Value(0, 0), 2.0 * X(1));
  EXPECT_DOUBLE_EQ(out->Value(0, 1), 3.0 * X(1));
  EXPECT_DOUBLE_EQ(out->Value(1, 0), 4.0 * 3.0);
  EXPECT_DOUBLE_EQ(out->Value(1, 1), 3.0 * Y(0));
  EXPECT_EQ(out->CellKind(1, 0), kExprKindCoefficients);
  EXPECT_EQ(out->CellKind(1, 1), kExprKindDataAndCoefficients);
}

TEST_F(ExprSetTest, NumericProductsMatchMatrixAlgebra) {
  // A (2 x 3) times B' with B (2 x 3): out = A B', a 2 x 2 of numbers.
  const double av[2][3] = {{1, 2, 3}, {4, 5, 6}};
  const double bv[2][3] = {{7, 8, 9}, {1, 0, -1}};
  auto a = General(2, 3);
  auto b = General(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      a->SetNumber(av[i][j], i, j);
      b->SetNumber(bv[i][j], i, j);
    }
  auto out = General(2, 2);
  // The last two flags transpose the left and the right factor. Cell (0, 0) is 1*7 + 2*8 + 3*9 =
  // 50 and cell (1, 0) is 4*7 + 5*8 + 6*9 = 122. Numbers on both sides give numbers, with no
  // expression compiled.
  RPNExprSet::Product(*a, *b, *out, seriesTable.get(), false, true);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(out->ExpressionCount(), 0);
  EXPECT_EQ(out->Value(0, 0), 50.0);
  EXPECT_EQ(out->Value(0, 1), -2.0);
  EXPECT_EQ(out->Value(1, 0), 122.0);
  EXPECT_EQ(out->Value(1, 1), -2.0);
  // A' A transposing the left factor: 3 x 3, (0, 0) = 1 + 16, (2, 1) = 2*3 + 5*6.
  auto ata = General(3, 3);
  RPNExprSet::Product(*a, *a, *ata, seriesTable.get(), true, false);
  EXPECT_EQ(ata->Value(0, 0), 17.0);
  EXPECT_EQ(ata->Value(2, 1), 36.0);
}

TEST_F(ExprSetTest, SandwichCarriesAVarianceThroughALinearMap) {
  // S = [[2, 1], [1, 3]], A = [[1, 2], [0, 1], [1, 1]] (3 x 2): A S A' is 3 x 3.
  RPNExprSet s(ExprSetShape::kSymmetric, 2, 2, view.get(), kCompileLeftExpression);
  // Three numbers fill the 2 x 2 set, because (0, 1) shares its cell with (1, 0).
  s.SetNumber(2.0, 0, 0);
  s.SetNumber(1.0, 1, 0);
  s.SetNumber(3.0, 1, 1);
  auto a = General(3, 2);
  const double av[3][2] = {{1, 2}, {0, 1}, {1, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) a->SetNumber(av[i][j], i, j);
  RPNExprSet out(ExprSetShape::kSymmetric, 3, 3, view.get(), kCompileLeftExpression);
  // The last flag picks the side of the transpose: true gives A S A' and false, used further down,
  // gives A' S A. The sizes follow from it, a 3 x 2 map taking a 2 x 2 variance to 3 x 3.
  RPNExprSet::Sandwich(s, *a, out, seriesTable.get(), true);
  ASSERT_EQ(ErrorCode(), 0);
  // Hand computation: S A' = [[2,1,3],[5,3,4]]; A S A' = [[18,7,11],[7,3,4],[11,4,7]].
  const double expected[3][3] = {{18, 7, 11}, {7, 3, 4}, {11, 4, 7}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(out.Value(i, j), expected[i][j]) << i << "," << j;
  // A' S A with a coefficient in S: 2 x 2, (0, 0) = s00 + 2 s01 ... with A = [[1,0],[1,1]].
  RPNExprSet v(ExprSetShape::kSymmetric, 2, 2, view.get(), kCompileLeftExpression);
  v.SetFromText("C(1)", 0, 0, seriesTable.get(), 0);
  v.SetNumber(1.0, 1, 0);
  v.SetNumber(2.0, 1, 1);
  auto m = General(2, 2);
  m->SetNumber(1.0, 0, 0);
  // This zero keeps C(1) out of cells (1, 0) and (1, 1), which are therefore exactly 3 and 2.
  m->SetNumber(0.0, 0, 1);
  m->SetNumber(1.0, 1, 0);
  m->SetNumber(1.0, 1, 1);
  RPNExprSet w(ExprSetShape::kSymmetric, 2, 2, view.get(), kCompileLeftExpression);
  RPNExprSet::Sandwich(v, *m, w, seriesTable.get(), false);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(w.CellKind(0, 0), kExprKindCoefficients);
  EXPECT_TRUE(w.EvaluateCells());
  // M' V M: (0,0) = c1 + 2*1 + 2 = c1 + 4, (1,0) = 1 + 2 = 3, (1,1) = 2.
  EXPECT_DOUBLE_EQ(w.Value(0, 0), 3.0 + 4.0);
  EXPECT_EQ(w.Value(1, 0), 3.0);
  EXPECT_EQ(w.Value(1, 1), 2.0);
}

TEST_F(ExprSetTest, JacobianOfCellsByAVariableList) {
  RPNExprSet e(ExprSetShape::kVector, 3, 1, view.get(), kCompileLeftExpression);
  e.SetFromText("C(1)*X + C(1)^2", 0, 0, seriesTable.get(), 1);
  e.SetNumber(5.0, 1);
  ASSERT_EQ(ErrorCode(), 0);
  // The list in braces sets the columns of the result, one for each variable in the order written.
  SymbolicNode variables(mathexpr_create(seriesTable.get(), "{C(1), C(2)}"));
  // The size given here does not matter, since Derivative makes it 3 x 2: a row for each cell and
  // a column for each variable.
  auto out = General(1, 1);
  RPNExprSet::Derivative(e, variables.get(), *out, seriesTable.get());
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(out->Rows(), 3);
  ASSERT_EQ(out->Cols(), 2);
  EXPECT_EQ(out->CellOffset(0, 0), 1);
  EXPECT_EQ(out->CellKind(0, 0), kExprKindDataAndCoefficients);
  EXPECT_EQ(out->CellState(0, 1), kCellNumber) << "no C(2) in the cell: the number 0";
  EXPECT_EQ(out->Value(0, 1), 0.0);
  EXPECT_EQ(out->Value(1, 0), 0.0) << "a number cell gives 0 in every column";
  EXPECT_EQ(out->Value(1, 1), 0.0);
  EXPECT_EQ(out->CellState(2, 0), kCellUnset) << "an unset cell gives no row";
  EXPECT_EQ(out->CellState(2, 1), kCellUnset);
  EXPECT_TRUE(out->EvaluateCells());
  // The derivative by C(1) is X + 2 * C(1). It keeps the cell's offset of 1, so the value is 2 + 6
  // = 8.
  EXPECT_DOUBLE_EQ(out->Value(0, 0), X(1) + 2 * 3.0);
}

TEST_F(ExprSetTest, JacobianRowOrderOfAGeneralSet) {
  auto e = General(2, 2);
  // The two cells lie off the diagonal on purpose. In a 2 x 2 set the diagonal cells get rows 0
  // and 3 in either order and would not show a mix-up.
  e->SetFromText("X*C(1)", 0, 1, seriesTable.get(), 0);
  e->SetFromText("C(2)^2", 1, 0, seriesTable.get(), 0);
  SymbolicNode variables(mathexpr_create(seriesTable.get(), "{C(1), C(2)}"));
  auto byColumns = General(4, 2);
  RPNExprSet::Jacobian(*e, variables.get(), *byColumns, seriesTable.get(), 1);
  ASSERT_EQ(ErrorCode(), 0);
  // order 1: row i + j*rows; cell (0, 1) is row 2, cell (1, 0) is row 1.
  EXPECT_EQ(byColumns->CellKind(2, 0), kExprKindData);
  EXPECT_EQ(byColumns->CellKind(1, 1), kExprKindCoefficients);
  EXPECT_EQ(byColumns->CellState(0, 0), kCellUnset);
  auto byRows = General(4, 2);
  RPNExprSet::Jacobian(*e, variables.get(), *byRows, seriesTable.get(), 0);
  // order 0: row j + i*cols; cell (0, 1) is row 1, cell (1, 0) is row 2.
  EXPECT_EQ(byRows->CellKind(1, 0), kExprKindData);
  EXPECT_EQ(byRows->CellKind(2, 1), kExprKindCoefficients);
  EXPECT_TRUE(byRows->EvaluateCells());
  EXPECT_DOUBLE_EQ(byRows->Value(1, 0), X(0));
  EXPECT_DOUBLE_EQ(byRows->Value(2, 1), 2 * 0.5);
}

}  // namespace

namespace {

// ---- the Jacobian of an equation array ----

class ModelJacobianTest : public ExprSetTest {
protected:
  void Compile(std::initializer_list<const char*> lines) {
    // A failed ASSERT leaves this helper and not the test that called it, so the test goes on with
    // the lines compiled so far.
    for (const char* line : lines) ASSERT_TRUE(array.AddEquation(line, kCompileAssignment)) << line;
  }
  // No page is given to the array. The fixture's page is the current workfile while the test runs.
  RPNequationArray array{nullptr};
};

TEST_F(ModelJacobianTest, DependentVariablesOnePerEquation) {
  Compile({"Y = C(1)*X + 2", "X = 0.5*Y(-1) + S*Y"});
  ASSERT_TRUE(array.EnsureEndogenous());
  // The variables follow the order of the equations, so entry 0 belongs to the first equation. The
  // Jacobian's columns use this order too.
  ASSERT_EQ(array.Endogenous().size(), 2u);
  EXPECT_EQ(array.Endogenous()[0].name, "Y");
  EXPECT_EQ(array.Endogenous()[1].name, "X");
  std::vector<RPNOperand> all;
  EXPECT_EQ(array.CollectEndogenous(all, false), 2);
}

TEST_F(ModelJacobianTest, TwoEquationsForOneVariableAreRefused) {
  Compile({"Y = X", "Y = 2*X"});
  // Each equation must have a variable of its own, and Y is already taken by the first line.
  EXPECT_FALSE(array.EnsureEndogenous());
  EXPECT_EQ(ErrorCode(), 636);
  ClearError();
}

TEST_F(ModelJacobianTest, LeftSideWithCoefficientsNamesItsVariable) {
  ASSERT_TRUE(array.AddEquation("Y*C(1) = X", kCompileAssignment | kCompileLeftExpression));
  ASSERT_TRUE(array.EnsureEndogenous());
  EXPECT_EQ(array.Endogenous()[0].name, "Y") << "the zero series in front is passed over";
}

TEST_F(ModelJacobianTest, SymbolicJacobianOfAllCells) {
  Compile({"Y = C(1)*X + 2", "X = 0.5*Y(-1) + S*Y"});
  // With true, derivatives that contain data or coefficients are kept as expressions, so no cell
  // is left for the numeric step. JacobianFinish then turns them into values.
  array.JacobianSymbolic(true);
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_NE(array.Jacobian(), nullptr);
  EXPECT_FALSE(array.NeedsNumericDerivs());
  array.JacobianFinish();
  const RPNExprSet& j = *array.Jacobian();
  // d/dY and d/dX of Y - (C(1) X + 2) and of X - (0.5 Y(-1) + S Y).
  EXPECT_DOUBLE_EQ(j.Value(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(j.Value(0, 1), -3.0);
  // The derivative is by the current Y, so the lagged term 0.5*Y(-1) adds nothing and -S = -2.5
  // remains.
  EXPECT_DOUBLE_EQ(j.Value(1, 0), -2.5);
  EXPECT_DOUBLE_EQ(j.Value(1, 1), 1.0);
  EXPECT_TRUE(array.JacobianUsable());
  // The determinant is 1 * 1 - (-3) * (-2.5) = -6.5, and its absolute value is returned.
  EXPECT_DOUBLE_EQ(array.JacobianAbsDeterminant(), 6.5);
}

TEST_F(ModelJacobianTest, NumericDerivativesFillTheCellsLeftOpen) {
  Compile({"Y = X^3 + 2", "X = LOG(Y)*S"});
  // With false, constant derivatives are stored and the others stay unset for JacobianNumeric to
  // fill.
  array.JacobianSymbolic(false);
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_TRUE(array.NeedsNumericDerivs());
  // Refers to the array's own matrix, so the checks after JacobianNumeric see the cells it filled.
  const RPNExprSet& j = *array.Jacobian();
  EXPECT_EQ(j.CellState(0, 0), kCellNumber) << "a constant derivative is kept";
  EXPECT_EQ(j.CellState(0, 1), kCellUnset);
  array.JacobianNumeric(3, 1e-6, 1e-9, false);
  ASSERT_EQ(ErrorCode(), 0);
  // At observation 3: X = 4, Y = 40.
  EXPECT_NEAR(j.Value(0, 1), -3 * X(3) * X(3), 1e-6);
  EXPECT_NEAR(j.Value(1, 0), -2.5 / Y(3), 1e-9);
  EXPECT_DOUBLE_EQ(j.Value(1, 1), 1.0);
}

TEST_F(ModelJacobianTest, NumericDerivativeAtAMissingValueFails) {
  Compile({"Y = X^3 + 2", "X = LOG(Y)*S"});
  // Row 3 is the row evaluated below, so the missing value is one that the derivative needs.
  static_cast<series*>(page.FindObject(vstring("X"), 0, false))->SetValue(3, dNA);
  array.JacobianSymbolic(false);
  array.JacobianNumeric(3, 1e-6, 1e-9, false);
  EXPECT_NE(ErrorCode(), 0);
  // The detail names the failing equation, which is how a user of a long model can find it.
  EXPECT_NE(CurrentErrorState().detail.str().find("in evaluating \""), std::string::npos)
      << CurrentErrorState().detail.str();
  ClearError();
}

}  // namespace

namespace {

// ---- evaluating an equation array over a sample ----

class ArrayEvaluationTest : public ExprSetTest {
protected:
  void Compile(std::initializer_list<const char*> lines) {
    for (const char* line : lines) ASSERT_TRUE(array.AddEquation(line, kCompileAssignment)) << line;
  }
  // The name must be on the page, because the result is used without a check. The alpha series is
  // fetched this way too and cast once more by its test.
  series& Series(const char* name) { return *static_cast<series*>(page.FindObject(vstring(name), 0, false)); }
  RPNequationArray array{nullptr};
};

TEST_F(ArrayEvaluationTest, EquationReadingItsOwnTargetRunsInOrder) {
  Compile({"Y = Y(-1) + X"});
  // The rows must run upwards, since each one reads the result before it: 10 + 2 = 12, then 12 + 3
  // = 15, 19 and 24. Row 0 supplies the start and row 5 keeps its 60.
  array.EvaluateEquation(0, ObsSelection::Range(1, 4));
  ASSERT_EQ(ErrorCode(), 0);
  const double expected[] = {10, 12, 15, 19, 24, 60};
  for (int t = 0; t < 6; ++t) EXPECT_DOUBLE_EQ(Series("Y").Value(t), expected[t]) << t;
}

TEST_F(ArrayEvaluationTest, SampleGapsAreLeftAlone) {
  Compile({"Y = X*2", "A = @STR(X)"});
  // Rows 1 and 3 are selected. Row 2 lies between them, so it would show whether the gap had been
  // filled as well.
  const ObsSelection sample = ObsSelection::FromMask({0, 1, 0, 1, 0, 0, 0, 0});
  array.EvaluateAll(sample, true);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_DOUBLE_EQ(Series("Y").Value(0), 10.0);
  EXPECT_DOUBLE_EQ(Series("Y").Value(1), 4.0);
  EXPECT_DOUBLE_EQ(Series("Y").Value(2), 30.0);
  EXPECT_DOUBLE_EQ(Series("Y").Value(3), 8.0);
  auto& alpha = static_cast<seriesAlpha&>(Series("A"));
  EXPECT_EQ(alpha.GetText(1).str(), "2");
  EXPECT_EQ(alpha.GetText(3).str(), "4");
  EXPECT_EQ(alpha.GetText(2).str(), "");
}

TEST_F(ArrayEvaluationTest, ByObservationAndByEquationDiffer) {
  Compile({"Y = X(-1)*2", "X = Y + 1"});
  // With false the loop goes by observation. Row 1 gives Y = 2 and X = 3, row 2 then uses that new
  // X for 6 and 7, and row 3 gives 14 and 15.
  array.EvaluateAll(ObsSelection::Range(1, 3), false);
  ASSERT_EQ(ErrorCode(), 0);
  // Each observation solves both equations before the next: Y(t) = 2 X(t-1), X(t) = Y(t) + 1.
  EXPECT_DOUBLE_EQ(Series("Y").Value(1), 2.0);
  EXPECT_DOUBLE_EQ(Series("X").Value(1), 3.0);
  EXPECT_DOUBLE_EQ(Series("Y").Value(3), 14.0);
  EXPECT_DOUBLE_EQ(Series("X").Value(3), 15.0);
}

TEST_F(ArrayEvaluationTest, ByEquationRunsEachOverTheWholeSample) {
  Compile({"Y = X(-1)*2", "X = Y + 1"});
  // With true, Y is finished for rows 1 to 3 before X changes. It reads the old X(2) = 3 and gives
  // 6, and X(3) is then 7, where the other order gave 15.
  array.EvaluateAll(ObsSelection::Range(1, 3), true);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_DOUBLE_EQ(Series("Y").Value(3), 6.0);
  EXPECT_DOUBLE_EQ(Series("X").Value(3), 7.0);
  EXPECT_DOUBLE_EQ(Series("X").Value(4), 5.0) << "outside the sample";
}

}  // namespace

namespace {

// ---- compiling a text of equations ----

// A page object that hands out a specification text.
class SpecObject : public nobject {
public:
  // The type code is chosen by the test, so one class can stand for an equation or for a model.
  SpecObject(int type, std::string text) : nobject(0), type_(type), text_(std::move(text)) {}
  int TypeCode() const override { return type_; }
  vstring TypeWord() const override { return vstring("SPEC"); }
  vstring ModelText() const override { return vstring(text_); }

private:
  int type_;
  std::string text_;
};

class CompileLinesTest : public ExprSetTest {
protected:
  void AddSpec(const char* name, int type, const char* text) {
    auto object = std::make_unique<SpecObject>(type, text);
    object->SetName(name, false);
    page.AddObject(std::move(object));
  }
  RPNequationArray array{nullptr};
};

TEST_F(CompileLinesTest, EmptyLinesAreSkipped) {
  // Blank lines and lines of spaces are skipped, and the carriage return before the line end does
  // no harm.
  EXPECT_TRUE(array.CompileLines("y = x*2\n\n   \nx = y(-1) + 1\r\n", kCompileAssignment, false));
  EXPECT_EQ(array.Count(), 2);
  // A text without any equation is error 84, although a single empty line given to AddEquation
  // raises nothing.
  EXPECT_FALSE(array.CompileLines("", kCompileAssignment, false));
  EXPECT_EQ(ErrorCode(), 84);
  ClearError();
}

TEST_F(CompileLinesTest, IncludesOnlyInModels) {
  AddSpec("EQ1", kObjEquation, "y = x*3");
  // A line that starts with a colon includes the named object's text. The last argument allows
  // this, and without it the line is error 14.
  EXPECT_FALSE(array.CompileLines("x = 1\n:eq1", kCompileAssignment, false));
  EXPECT_EQ(ErrorCode(), 14);
  ClearError();
  // Removes whatever the failed call left, so that the count of 2 comes from the next call alone.
  array.Clear();
  EXPECT_TRUE(array.CompileLines("x = y(-1)\n:eq1", kCompileAssignment, true));
  ASSERT_EQ(array.Count(), 2);
  EXPECT_EQ(array.Equation(1).targetName, "Y");
}

TEST_F(CompileLinesTest, IncludeSuffixesOfAnEquation) {
  struct Case {
    const char* line;
    const char* clause;
  } cases[] = {
      {":eq1 + x", "VARIABLE=X"},
      {":eq1 - x", "VARMINUS=X"},
      {":eq1 @ 2 5", "2 5"},
  };
  // The equation has its own clause "1 4", so the cases show that the suffix of the including line
  // replaces it. A plus or minus sign turns into a VARIABLE or VARMINUS clause, and an @ sign
  // gives a new sample.
  AddSpec("EQ1", kObjEquation, "y = x*3 @ 1 4");
  for (const Case& c : cases) {
    array.Clear();
    ASSERT_TRUE(array.CompileLines(c.line, kCompileAssignment, true)) << c.line;
    ASSERT_EQ(array.Count(), 1);
    EXPECT_EQ(array.Equation(0).sampleClause, c.clause) << c.line;
    EXPECT_EQ(array.Equation(0).targetName, "Y");
  }
}

TEST_F(CompileLinesTest, IncludeFailures) {
  AddSpec("EMPTY", kObjModel, "");
  // This object's text includes the object itself. Compiling it has to end in an error and not in
  // endless nesting.
  AddSpec("LOOP", kObjModel, ":loop");
  EXPECT_FALSE(array.CompileLines(":empty", kCompileAssignment, true));
  // An included object without text has an error of its own, and the detail holds the object's
  // name.
  EXPECT_EQ(ErrorCode(), 844);
  EXPECT_EQ(CurrentErrorState().detail.str(), "EMPTY");
  ClearError();
  EXPECT_FALSE(array.CompileLines(":loop", kCompileAssignment, true));
  EXPECT_EQ(ErrorCode(), 14) << "an object that includes itself ends";
  ClearError();
  EXPECT_FALSE(array.CompileLines(":nosuch", kCompileAssignment, true));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
}

}  // namespace
