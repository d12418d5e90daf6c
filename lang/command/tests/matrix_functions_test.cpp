// The built-in function families over the evaluator: reference values are closed forms, hand
// computation or numpy/statistics values computed once.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/workfile/series/alpha_vector.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

// Fixture that puts a handful of small named objects on a page, evaluates expression strings
// against them and hands back plain numbers or error codes. Other suites below reuse it through
// aliases or derive from it, so a changed value here shifts hand-computed expectations in many
// tests. Objects are added under upper-case names while the expressions use lower case, so the
// tests depend on lookup ignoring case.
class MatrixFunctionsTest : public MatrixEvalTest {
protected:
  // The base set-up runs first because the Add calls need its page. Each object has a role: A has
  // determinant 4*6 - 7*2 = 10, S is singular (its second row is twice the first), WITHNA has its
  // NA in row 1, column 2, V holds 1 to 5 shuffled so that values equal their sorted positions,
  // and DUP has a tie on 3.
  void SetUp() override {
    MatrixEvalTest::SetUp();
    AddMatrix("M", {{1, 2}, {3, 4}});
    AddMatrix("A", {{4, 7}, {2, 6}});
    AddMatrix("S", {{1, 2}, {2, 4}});
    AddMatrix("WITHNA", {{1, dNA}, {3, 4}});
    AddVector("V", {5, 1, 4, 2, 3});
    AddVector("DUP", {3, 1, 3, 2});
  }
  // Builds a column vector from the listed values and hands the raw pointer to the page; nothing
  // here deletes it. The length comes from the list, so the index stays in range.
  Vector* AddVector(const std::string& name, std::initializer_list<double> values) {
    auto* v = new Vector(static_cast<int>(values.size()), true);
    int i = 0;
    for (double x : values) (*v)[i++] = x;
    return page.Add(name, v);
  }
  // Returns the result in storage order: a full matrix column by column, so m reads 1, 3, 2, 4,
  // and a sym as its packed lower triangle. A result that is no matrix and an evaluation error
  // both give an empty list, so either shows up as a size mismatch in the caller. It does not
  // clear an earlier error code; the table loops call ClearError first.
  std::vector<double> Elements(const std::string& expression) {
    ObjectRef r = Eval(expression);
    const BaseMatrix* m = as_matrix(r.obj);
    if (!m || ErrorCode()) return {};
    return std::vector<double>(m->begin(), m->end());
  }
  // Clears before the evaluation so that the code belongs to this expression, and after it so that
  // an expected failure does not leak into the next check. A return of 0 means the expression
  // raised no error.
  int ErrorOf(const std::string& expression) {
    ClearError();
    Eval(expression);
    const int code = ErrorCode();
    ClearError();
    return code;
  }
};

// Statistics that reduce a whole object to one number, ignoring its shape. NA elements are left
// out rather than spreading: @mean(withna) is (1 + 3 + 4) / 3.
TEST_F(MatrixFunctionsTest, WholeObjectStatistics) {
  struct Case { const char* expression; double expected; };
  // For m the squared deviations from 2.5 sum to 5, so @var divides by 4 (1.25) and @vars by 3
  // (5/3); likewise @stdevp and @stdev. @kurt is not reduced by 3: the fourth powers average
  // 2.5625, and 2.5625 / 1.25^2 = 1.64. Positions count from 1, so @imin(v) is 2 for the value 1.
  const Case cases[] = {
      {"@sum(m)", 10},         {"@sumsq(m)", 30},        {"@mean(m)", 2.5},        {"@var(m)", 1.25},
      {"@vars(m)", 5.0 / 3},   {"@stdev(m)", 1.2909944487358056}, {"@stdevp(m)", std::sqrt(1.25)},
      {"@median(m)", 2.5},     {"@prod(m)", 24},         {"@min(m)", 1},           {"@max(m)", 4},
      {"@imin(v)", 2},         {"@imax(v)", 1},          {"@first(v)", 5},         {"@last(v)", 3},
      {"@ifirst(withna)", 1},  {"@obs(withna)", 3},      {"@nas(withna)", 1},      {"@rows(v)", 5},
      {"@columns(m)", 2},      {"@skew(m)", 0},          {"@kurt(m)", 1.64},       {"@gmean(m)", 2.213363839400643},
      {"@hmean(m)", 1.92},     {"@valcount(dup, 3)", 2}, {"@valcount(withna, na)", 1},
      {"@mean(withna)", 8.0 / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    EXPECT_NEAR(Number(c.expression), c.expected, 1e-12);
    EXPECT_EQ(ErrorCode(), 0);
  }
}

TEST_F(MatrixFunctionsTest, QuantileMethods) {
  // Sorted 1..5 at q = 0.3: rankit position 2.0, ordinary 1.5, Blom 1.95.
  EXPECT_DOUBLE_EQ(Number("@quantile(v, 0.3)"), 2.0);
  // The method can be chosen by number or by letter; 2 and "o" both take position q * n = 0.3 * 5
  // = 1.5. The default uses q * n + 0.5 = 2.0 and Blom q * (n + 0.25) + 0.375 = 1.95. As the
  // sorted values are 1 to 5, the interpolated value equals the position.
  EXPECT_DOUBLE_EQ(Number("@quantile(v, 0.3, 2)"), 1.5);
  EXPECT_DOUBLE_EQ(Number("@quantile(v, 0.3, \"o\")"), 1.5);
  EXPECT_DOUBLE_EQ(Number("@quantile(v, 0.3, \"b\")"), 1.95);
  // The letter is case sensitive: a capital B does not pick Blom's 1.95 but gives 2.0, the same
  // value as the default.
  EXPECT_DOUBLE_EQ(Number("@quantile(v, 0.3, \"B\")"), 2.0);
  EXPECT_DOUBLE_EQ(Number("@quantile(v, 0.3, 1)"), 2.0);
  Eval("@quantile(v, 0.5, 7)");
  EXPECT_EQ(ErrorMessage().str(), "Invalid argument value for quantile type.");
  // Three different refusals: a method number outside the accepted set (603), a method number that
  // is not whole (606) and a probability above 1 (605).
  EXPECT_EQ(ErrorOf("@quantile(v, 0.5, 0)"), 603);
  EXPECT_EQ(ErrorOf("@quantile(v, 0.5, 1.5)"), 606);
  EXPECT_EQ(ErrorOf("@quantile(v, 1.5)"), 605);
}

// Pins the error code for each kind of bad call, then the message texts, then calls that reach the
// dispatcher without going through expression text.
TEST_F(MatrixFunctionsTest, ArgumentErrors) {
  struct Case { const char* expression; int error; };
  // 215 marks too few arguments, 216 too many, 247 an object type the function does not take, 265
  // an NA in the input and 127 operands of unequal size (four elements against five). @maxes
  // accepts a count from 1 to the number of elements, so both 0 and 6 fail for the five-element v.
  const Case cases[] = {
      {"@mean(m, 1)", 216}, {"@quantile(v)", 215}, {"@quantile(v, 1, 1, 1)", 216}, {"@valcount(v, \"x\")", 194},
      {"@mean(\"abc\")", 247}, {"@mean(1)", 247}, {"@cmean(m, 1)", 216}, {"@cquantile(m)", 215},
      {"@det(withna)", 265}, {"@det(m, 1, 2)", 216}, {"@maxes(v, 0)", 33}, {"@maxes(v, 6)", 33},
      {"@abs(1, 2)", 216}, {"@log(\"abc\")", 2991}, {"@betaincder(1, 2, 3)", 215}, {"@cbeta(1, 2)", 215},
      {"@cnorm(1, 2, 3)", 216}, {"@det(a, 1, 2)", 216}, {"@exp(m, v)", 216}, {"@eeq(m, v)", 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
  Eval("@mean(\"abc\")");
  EXPECT_EQ(ErrorMessage().str(), "String sent to function which operates on a svector or alpha.");
  ClearError();
  // A call node without arguments is built by hand and dispatched directly, which tests the
  // dispatcher's own argument check apart from the parser. The message shows which function the
  // number 752 selects.
  auto bare = make_node(752);
  dispatch_function(*bare);
  EXPECT_EQ(ErrorCode(), 215);
  EXPECT_EQ(ErrorMessage().str(), "More arguments required in @CNORM.");
  ClearError();
  // A product assigned to a sym is stored packed. @cmean refuses that type with 247, although it
  // takes the full matrix m.
  Run("sym sy = a * @transpose(a)");
  EXPECT_EQ(ErrorOf("@cmean(sy)"), 247);
}

// One result per column, in column order. An NA is skipped inside its column, so the second column
// of withna (NA, 4) has maximum 4 and an NA count of 1.
TEST_F(MatrixFunctionsTest, ColumnStatistics) {
  EXPECT_EQ(Elements("@csum(m)"), (std::vector<double>{4, 6}));
  EXPECT_EQ(Elements("@cmean(m)"), (std::vector<double>{2, 3}));
  EXPECT_EQ(Elements("@cmax(withna)"), (std::vector<double>{3, 4}));
  EXPECT_EQ(Elements("@cnas(withna)"), (std::vector<double>{0, 1}));
  // Row positions within each column, counted from 1: the columns (4, 2) and (7, 6) both peak in
  // row 1.
  EXPECT_EQ(Elements("@cimax(a)"), (std::vector<double>{1, 1}));
  EXPECT_EQ(Elements("@cvalcount(s, 2)"), (std::vector<double>{1, 1}));
  EXPECT_EQ(Elements("@cquantile(m, 0.5)"), (std::vector<double>{2, 3}));
  // Column deviations divide by n - 1: the column (1, 3) has squared deviations summing to 2, over
  // 1, hence the square root of 2. Dividing by n would give 1.
  const std::vector<double> sd = Elements("@cstdev(m)");
  ASSERT_EQ(sd.size(), 2u);
  EXPECT_DOUBLE_EQ(sd[0], std::sqrt(2.0));
}

// Functions that reduce a matrix to one number, run on the regular matrix a and the singular
// matrix s.
TEST_F(MatrixFunctionsTest, ScalarMatrixFunctions) {
  // numpy: det 10, cond_1 14.3, cond_2 10.403882032022075, ||a||_2 10.199942172395918.
  struct Case { const char* expression; double expected; };
  // The second argument of @norm picks the kind: 1 is the largest column sum (7 + 6 = 13), -1 the
  // largest row sum (4 + 7 = 11), 0 the root of the sum of squares (105) and 2 the spectral norm.
  // For a vector the default is the largest absolute value, 5 for v. @cond(a, 1) is 13 * 1.1 =
  // 14.3. The singular s raises no error here: its determinant is 0 and its condition number a
  // finite 2^52.
  const Case cases[] = {
      {"@det(a)", 10},           {"@trace(a)", 10},        {"@norm(a, 1)", 13},      {"@norm(a, -1)", 11},
      {"@norm(a, 0)", std::sqrt(105.0)}, {"@norm(a, 2)", 10.199942172395918}, {"@cond(a, 1)", 14.3},
      {"@cond(a, 2)", 10.403882032022075}, {"@rank(a)", 2}, {"@rank(s)", 1}, {"@issingular(a)", 0},
      {"@issingular(s)", 1},     {"@det(s)", 0},           {"@cond(s, 1)", 4503599627370496.0},
      {"@norm(v)", 5}, {"@norm(v, 2)", std::sqrt(55.0)}, {"@norm(v, 1)", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    // The tolerance is relative for large values and absolute below 1. A fixed 1e-9 could not be
    // met near 4.5e15, where neighbouring doubles lie further apart than that.
    EXPECT_NEAR(Number(c.expression), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)));
    EXPECT_EQ(ErrorCode(), 0);
  }
}

// The inverse is (1/10) [[6, -7], [-2, 4]], read column by column. Unlike @det and @cond above,
// @inverse reports the singular s as error 15.
TEST_F(MatrixFunctionsTest, InverseTransposeExtremesAndDistinctValues) {
  const std::vector<double> inverse = Elements("@inverse(a)");
  const std::vector<double> expected = {0.6, -0.2, -0.7, 0.4};
  ASSERT_EQ(inverse.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(inverse[i], expected[i], 1e-14);
  EXPECT_EQ(ErrorOf("@inverse(s)"), 15);
  // The transpose read by columns is m read by rows, hence 1, 2, 3, 4.
  EXPECT_EQ(Elements("@transpose(m)"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(object_ref_type(Eval("@transpose(v)")), kObjRowVector);
  // @maxes lists from the largest down and @mins from the smallest up. Asking for as many values
  // as there are elements is still allowed, and one more is error 33.
  EXPECT_EQ(Elements("@maxes(v, 2)"), (std::vector<double>{5, 4}));
  EXPECT_EQ(Elements("@mins(v, 2)"), (std::vector<double>{1, 2}));
  EXPECT_EQ(Elements("@maxes(v, 5)"), (std::vector<double>{5, 4, 3, 2, 1}));
  // Distinct values keep the order of first appearance (3, 1, 2) and are not sorted.
  EXPECT_EQ(Elements("@uniquevals(dup)"), (std::vector<double>{3, 1, 2}));
}

// Element-wise functions accept scalars and matrices. A matrix argument gives a new matrix of the
// same shape and leaves the named object unchanged.
TEST_F(MatrixFunctionsTest, ElementWiseNumericFunctions) {
  EXPECT_DOUBLE_EQ(Number("@exp(0)"), 1.0);
  ObjectRef r = Eval("@exp(m)");
  // The result must be marked as owned by the reference, since it is a fresh object and not the
  // page's M. The later check that M still holds 4 at (1, 1) shows that the function did not write
  // into its argument.
  EXPECT_EQ(r.owned, 1);
  const std::vector<double> e = Elements("@exp(m)");
  ASSERT_EQ(e.size(), 4u);
  EXPECT_DOUBLE_EQ(e[3], std::exp(4.0));
  EXPECT_EQ(Object<Matrix>("M")->At(1, 1), 4.0);
  EXPECT_EQ(Elements("@epow(m, 2)"), (std::vector<double>{1, 9, 4, 16}));
  EXPECT_EQ(Elements("@emult(m, m)"), (std::vector<double>{1, 9, 4, 16}));
  // The comparison is strict, so the element equal to 2 gives 0. Over the stored order 1, 3, 2, 4
  // the mask is 0, 1, 0, 1.
  EXPECT_EQ(Elements("@egt(m, 2)"), (std::vector<double>{0, 1, 0, 1}));
  EXPECT_EQ(Elements("@emax(m, 2.5)"), (std::vector<double>{2.5, 3, 2.5, 4}));
  EXPECT_EQ(Elements("@eisna(withna)"), (std::vector<double>{0, 0, 1, 0}));
  // The mask chooses element by element: 10 where it is 1 and the element of m where it is 0. A
  // scalar branch is thus spread over the shape, and an NA condition, tested below in scalar form,
  // gives NA.
  EXPECT_EQ(Elements("@erecode(@egt(m, 2), 10, m)"), (std::vector<double>{1, 10, 2, 10}));
  EXPECT_DOUBLE_EQ(Number("@erecode(1, 2, 3)"), 2);
  EXPECT_DOUBLE_EQ(Number("@erecode(0, 2, 3)"), 3);
  EXPECT_TRUE(IsNA(Number("@erecode(na, 2, 3)")));
  // A SYM compared with a full matrix is expanded first.
  EXPECT_EQ(Elements("@eeq(s, @transpose(s))").size(), 4u);
}

// The same function names also take text. @emax and @emin compare alphabetically, and @erecode
// picks one of two texts by a numeric condition.
TEST_F(MatrixFunctionsTest, TextForms) {
  EXPECT_DOUBLE_EQ(Number("@eisna(\"\")"), 1);
  EXPECT_DOUBLE_EQ(Number("@enisna(\"a\")"), 1);
  EXPECT_TRUE(IsNA(Number("@eeq(\"a\", \"\")")));
  EXPECT_DOUBLE_EQ(Number("@eeqna(\"\", \"\")"), 1);
  EXPECT_DOUBLE_EQ(Number("@eeq(\"a\", \"a\")"), 1);
  EXPECT_EQ(Text("@emax(\"apple\", \"banana\")"), "banana");
  EXPECT_EQ(Text("@emin(\"apple\", \"banana\")"), "apple");
  EXPECT_EQ(Text("@erecode(1, \"yes\", \"no\")"), "yes");
  EXPECT_EQ(Text("@erecode(0, \"yes\", \"no\")"), "no");
  EXPECT_EQ(Text("@erecode(na, \"yes\", \"no\")"), "");
}

// Several names cover more than one function, told apart by how many arguments are passed.
TEST_F(MatrixFunctionsTest, DistributionsRoutedByArgumentCount) {
  // statistics.NormalDist().cdf(1.96); chi-square(1) cdf of 3.84 as erf(sqrt(3.84 / 2)).
  EXPECT_NEAR(Number("@cnorm(1.96)"), 0.9750021048517796, 1e-14);
  // A second argument of 1 asks for the upper tail, so the two calls are complements that add to
  // 1.
  EXPECT_NEAR(Number("@cnorm(1.96, 1)") + Number("@cnorm(1.96)"), 1.0, 1e-14);
  EXPECT_NEAR(Number("@cchisq(3.84, 1)"), 0.9499564787512949, 1e-12);
  // The second argument of @floor is a number of decimals: 2.567 is cut to 2.56. @round(2.5) gives
  // 3, so a half is not rounded to the even neighbour.
  EXPECT_NEAR(Number("@floor(2.567, 2)"), 2.56, 1e-12);
  EXPECT_DOUBLE_EQ(Number("@round(2.5)"), 3);
  const std::vector<double> c = Elements("@cnorm(m)");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_NEAR(c[0], 0.8413447460685429, 1e-14);
  // The three-argument form must match the form with a final 1 exactly; the tolerance of 0 lets no
  // rounding difference through.
  EXPECT_NEAR(Number("@qtukey(0.95, 3, 10)"), Number("@qtukey(0.95, 3, 10, 1)"), 0);
}

// The checks are on bounds that hold for every draw, so the test needs no seed. The filled range
// is tested as closed, while @rnd must stay below 1.
TEST_F(MatrixFunctionsTest, RandomFillAndDraws) {
  Run("matrix(3, 2) r = 0");
  Run("runif(r, 2, 3)");
  ASSERT_EQ(ErrorCode(), 0);
  for (double x : *Object<Matrix>("R")) {
    EXPECT_GE(x, 2);
    EXPECT_LE(x, 3);
  }
  const double u = Number("@rnd");
  EXPECT_GE(u, 0);
  EXPECT_LT(u, 1);
  // A call node built by hand and given one argument is refused as having too many (216).
  auto withArgument = make_node(1319, make_number_node(1));
  dispatch_function(*withArgument);
  EXPECT_EQ(ErrorCode(), 216);
}

}  // namespace

namespace {

using MatrixCreationTest = MatrixFunctionsTest;

// Creation functions checked for shape and stored elements together.
TEST_F(MatrixCreationTest, FilledPatternedAndSequences) {
  struct Case { const char* expression; int rows; int cols; std::vector<double> elements; };
  // Elements are listed in storage order. @identity(2) has three of them because it is packed as a
  // sym. A column count of 0 in @ones means one column. @duplicinv averages the two off-diagonal
  // positions, which gives the 0.5 entries. @grid(0, 1, 5) includes both ends, so its step is 1 /
  // 4, and @range runs downwards when the first bound is the larger. @seq takes start, step and
  // count; @seqm multiplies instead of adding.
  const Case cases[] = {
      {"@zeros(3)", 3, 1, {0, 0, 0}},
      {"@zeros(3, 2)", 3, 2, {0, 0, 0, 0, 0, 0}},
      {"@ones(2, 0)", 2, 1, {1, 1}},
      {"@filledmatrix(2, 3)", 2, 3, {0, 0, 0, 0, 0, 0}},
      {"@filledvector(2, 7)", 2, 1, {7, 7}},
      {"@filledrowvector(2, 7)", 1, 2, {7, 7}},
      {"@identity(2)", 2, 2, {1, 0, 1}},
      {"@unitvector(3, 2)", 3, 1, {0, 1, 0}},
      // Rows (1,0,0), (0,1,0), (0,1,0), (0,0,1), stored by columns.
      {"@duplic(2)", 4, 3, {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1}},
      {"@duplicinv(2)", 3, 4, {1, 0, 0, 0, 0.5, 0, 0, 0.5, 0, 0, 0, 1}},
      {"@elimin(2)", 3, 4, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"@fill(1, 2, 3)", 3, 1, {1, 2, 3}},
      {"@grid(0, 1, 5)", 5, 1, {0, 0.25, 0.5, 0.75, 1}},
      {"@range(5, 2)", 4, 1, {5, 4, 3, 2}},
      {"@range(3, 3)", 1, 1, {3}},
      {"@seq(1, 2, 4)", 4, 1, {1, 3, 5, 7}},
      {"@seqm(1, 2, 4)", 4, 1, {1, 2, 4, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    ObjectRef r = Eval(c.expression);
    const BaseMatrix* m = as_matrix(r.obj);
    ASSERT_NE(m, nullptr);
    // The shape is compared apart from the elements because equal elements can belong to different
    // shapes: {7, 7} is 2 x 1 for @filledvector and 1 x 2 for @filledrowvector.
    EXPECT_EQ(m->Rows(), c.rows);
    EXPECT_EQ(m->Cols(), c.cols);
    EXPECT_EQ(std::vector<double>(m->begin(), m->end()), c.elements);
  }
}

TEST_F(MatrixCreationTest, CommutationMatrixTransposesVec) {
  // K vec(A) = vec(A') for a 2 x 3 A.
  ObjectRef k = Eval("@commute(2, 3)");
  const auto* km = dynamic_cast<const Matrix*>(k.obj);
  ASSERT_NE(km, nullptr);
  // A is [[1, 2, 3], [4, 5, 6]]. Reading its columns gives vecA, and reading its rows gives vecAt,
  // which are the columns of the transpose. Row 1 of the product, counting from 0, must therefore
  // pick vecA[2] = 2.
  const double vecA[6] = {1, 4, 2, 5, 3, 6}, vecAt[6] = {1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 6; ++i) {
    double s = 0;
    for (int j = 0; j < 6; ++j) s += km->At(i, j) * vecA[j];
    EXPECT_EQ(s, vecAt[i]);
  }
}

TEST_F(MatrixCreationTest, Errors) {
  struct Case { const char* expression; int error; };
  // Refused sizes: a zero dimension (19), a grid of a single point (3142), a point count that is
  // not whole (288), an empty sequence (3103) and a unit position beyond the length (119).
  const Case cases[] = {{"@commute(0, 3)", 19}, {"@grid(0, 1, 1)", 3142}, {"@grid(0, 1, 2.5)", 288},
                        {"@seq(1, 2, 0)", 3103}, {"@range(1)", 215},     {"@zeros(1, 2, 3)", 216},
                        {"@unitvector(3, 4)", 119}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
  // Without a page even a simple creation fails with error 20. The page is put back right after
  // the check, because the evaluations that follow need it.
  host.SetPage(nullptr);
  EXPECT_EQ(ErrorOf("@zeros(2)"), 20);
  host.SetPage(&page);
  const std::vector<double> draws = Elements("@mrnd(50)");
  ASSERT_EQ(draws.size(), 50u);
  for (double u : draws) EXPECT_TRUE(u >= 0 && u < 1);
}

}  // namespace

namespace {

using RunningFunctionsTest = MatrixFunctionsTest;

// Running totals, trend removal and their column versions. Functions with the col prefix restart
// at each column, while the plain ones run through the whole storage order.
TEST_F(RunningFunctionsTest, RunningTotalsAndTrends) {
  // m is stored 1, 3, 2, 4; v is 5, 1, 4, 2, 3, whose line by position has slope -0.3 and
  // intercept 3.6.
  struct Case { const char* expression; std::vector<double> elements; };
  // @cumsum(m) carries on across the column boundary (1, 4, 6, 10), whereas @colcumsum restarts at
  // 2 (1, 4, 2, 6). An NA makes every later total NA as well. Trend positions count from 0: the
  // column (1, 3) has slope 2 and intercept 1. For v the fitted line starts at 3.6 and falls by
  // 0.3, so @detrend leaves 5 - 3.6 = 1.4, then 1 - 3.3 = -2.3.
  const Case cases[] = {
      {"@cumsum(m)", {1, 4, 6, 10}},     {"@colcumsum(m)", {1, 4, 2, 6}},  {"@cumprod(m)", {1, 3, 6, 24}},
      {"@cumsumsq(m)", {1, 10, 14, 30}}, {"@colcumprod(m)", {1, 3, 2, 8}}, {"@cumsum(withna)", {1, 4, dNA, dNA}},
      {"@demean(v)", {2, -2, 1, -1, 0}}, {"@coldemean(m)", {-1, 1, -1, 1}}, {"@ctrendcoef(m)", {2, 2}},
      {"@cintercept(m)", {1, 2}},        {"@detrend(v)", {1.4, -2.3, 1.0, -0.7, 0.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    const std::vector<double> got = Elements(c.expression);
    ASSERT_EQ(got.size(), c.elements.size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (IsNA(c.elements[i])) EXPECT_TRUE(IsNA(got[i]));
      else EXPECT_NEAR(got[i], c.elements[i], 1e-12);
    }
  }
  EXPECT_NEAR(Number("@trendcoef(v)"), -0.3, 1e-12);
  EXPECT_NEAR(Number("@intercept(v)"), 3.6, 1e-12);
  // A scalar gets a message of its own, unlike the text for strings seen with @mean.
  Eval("@cumsum(1)");
  EXPECT_EQ(ErrorMessage().str(), "Scalar sent to function which operates on a matrix or vector.");
  EXPECT_EQ(ErrorOf("@cumsum(m, m)"), 216);
}

}  // namespace

namespace {

using CovarianceFunctionsTest = MatrixFunctionsTest;

// One matrix argument gives the covariance matrix of its columns as a sym; two vectors give a
// single number. @cov divides by n, @covs by n - 1.
TEST_F(CovarianceFunctionsTest, MatricesAndVectorPairs) {
  // numpy: np.cov(X.T, bias=True), np.cov(X.T), np.corrcoef(X.T); a row with an NA is left out.
  AddMatrix("X", {{1, 2}, {2, 1}, {dNA, 9}, {3, 5}});
  // Against v the products of deviations (means 3 and 3.2) sum to -3, so @covs gives -3 / 4 =
  // -0.75. With squared deviations of 10 and 14.8, the correlation is -3 / sqrt(148).
  AddVector("B", {1, 2, 3, 4, 6});
  ObjectRef cov = Eval("@cov(x)");
  const auto* s = dynamic_cast<const TriangularMatrix*>(cov.obj);
  ASSERT_NE(s, nullptr);
  // The third row of X is dropped whole, so the 9 beside the NA does not count in the second
  // column either. The rows (1, 2), (2, 1), (3, 5) remain, with means 2 and 8/3: the variance of
  // the first column is 2/3, the covariance (2/3 + 0 + 7/3) / 3 = 1 and the second variance 26/9.
  EXPECT_NEAR(s->At(0, 0), 2.0 / 3, 1e-15);
  EXPECT_NEAR(s->At(1, 0), 1.0, 1e-15);
  EXPECT_NEAR(s->At(1, 1), 26.0 / 9, 1e-14);
  const auto* sample = dynamic_cast<const TriangularMatrix*>(Eval("@covs(x)").obj);
  ASSERT_NE(sample, nullptr);
  EXPECT_NEAR(sample->At(1, 1), 13.0 / 3, 1e-14);
  const auto* cor = dynamic_cast<const TriangularMatrix*>(Eval("@cor(x)").obj);
  ASSERT_NE(cor, nullptr);
  EXPECT_NEAR(cor->At(1, 0), 0.72057669, 1e-8);
  EXPECT_NEAR(Number("@cor(v, b)"), -0.2465984809580359, 1e-14);
  EXPECT_NEAR(Number("@covs(v, b)"), -0.75, 1e-14);
  // Vectors of different lengths give 16 and a lone vector 215, because a vector needs a partner.
  // A matrix already supplies its columns, so a second argument is one too many (216).
  EXPECT_EQ(ErrorOf("@cov(v, dup)"), 16);
  EXPECT_EQ(ErrorOf("@cov(v)"), 215);
  EXPECT_EQ(ErrorOf("@cov(x, 1)"), 216);
  Eval("@cor(\"abc\")");
  EXPECT_EQ(ErrorMessage().str(), "String is an invalid object type for this function.");
}

// These functions return the positions, counted from 1, at which the element-wise comparison hits,
// in ascending order. The result is as long as the number of hits.
TEST_F(CovarianceFunctionsTest, PositionsOfComparisonHits) {
  AddVector("T", {3, 1, 4});
  AddVector("N", {dNA, 2, dNA});
  AddVector("P", {dNA, 3});
  EXPECT_EQ(Elements("@iegt(t, 2)"), (std::vector<double>{1, 3}));
  EXPECT_EQ(Elements("@ieisna(n)"), (std::vector<double>{1, 3}));
  EXPECT_EQ(Elements("@ienisna(n)"), (std::vector<double>{2}));
  // An NA element is listed as a hit here: position 1 holds NA and position 2 holds 3, and both
  // come back.
  EXPECT_EQ(Elements("@iegt(p, 2)"), (std::vector<double>{1, 2}));
  EXPECT_EQ(Elements("@ieeq(t, t)"), (std::vector<double>{1, 2, 3}));
  // A matrix is refused (2989), and two vectors must have the same length (127).
  EXPECT_EQ(ErrorOf("@iegt(m, 2)"), 2989);
  EXPECT_EQ(ErrorOf("@iegt(t, v)"), 127);
}

}  // namespace

namespace {

// Adds PD, the positive definite sym [[4, 2], [2, 3]] with determinant 8, for the factorisation
// tests here and in the suite that aliases this fixture. Setting (1, 0) is enough for both
// off-diagonal places because the storage is a triangle.
class OrderingFunctionsTest : public MatrixFunctionsTest {
protected:
  void SetUp() override {
    MatrixFunctionsTest::SetUp();
    auto* s = page.Add("PD", new TriangularMatrix(2));
    s->At(0, 0) = 4;
    s->At(1, 0) = 2;
    s->At(1, 1) = 3;
  }
};

TEST_F(OrderingFunctionsTest, SortsRanksAndStandardising) {
  // scipy.stats.rankdata of (3, 1, 3, 2): average 3.5 1 3.5 2, min 3 1 3 2, max 4 1 4 2.
  struct Case { const char* expression; std::vector<double> elements; };
  // Ties are settled by the third argument of @ranks: the default averages, "f" gives the lowest
  // rank, "l" the highest and "i" numbers equal values in order of appearance. @pctiles is the
  // average rank over the count: 3.5 / 4 = 87.5 percent. @makediagonal(dup) is a packed 4 x 4 sym
  // with ten elements, while the version with offset 1 is a full 3 x 3 matrix. @lag moves values
  // down within each column, filling with NA, and a negative lag moves them up. @stdize divides by
  // the n - 1 deviation.
  const Case cases[] = {
      {"@sort(dup)", {1, 2, 3, 3}},
      {"@sort(dup, \"d\")", {3, 3, 2, 1}},
      {"@ranks(dup)", {3.5, 1, 3.5, 2}},
      {"@ranks(dup, \"a\", \"f\")", {3, 1, 3, 2}},
      {"@ranks(dup, \"a\", \"l\")", {4, 1, 4, 2}},
      {"@ranks(dup, \"a\", \"i\")", {3, 1, 4, 2}},
      {"@ranks(dup, \"d\")", {1.5, 4, 1.5, 3}},
      {"@pctiles(dup)", {87.5, 25, 87.5, 50}},
      {"@colsort(a)", {2, 4, 6, 7}},
      {"@rowsort(a, \"d\")", {7, 6, 4, 2}},
      {"@colranks(a)", {2, 1, 2, 1}},
      {"@rowranks(a)", {1, 1, 2, 2}},
      {"@einv(m)", {1, 1.0 / 3, 0.5, 0.25}},
      {"@makediagonal(dup)", {3, 0, 0, 0, 1, 0, 0, 3, 0, 2}},
      {"@makediagonal(@fill(1, 2), 1)", {0, 0, 0, 1, 0, 0, 0, 2, 0}},
      {"@nan(withna, 0)", {1, 3, 0, 4}},
      {"@lag(m, 1)", {dNA, 1, dNA, 2}},
      {"@lag(m, -1)", {3, dNA, 4, dNA}},
      {"@stdize(m)", {-1.161895003862225, 0.3872983346207417, -0.3872983346207417, 1.161895003862225}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    const std::vector<double> got = Elements(c.expression);
    ASSERT_EQ(got.size(), c.elements.size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (IsNA(c.elements[i])) EXPECT_TRUE(IsNA(got[i]));
      else EXPECT_NEAR(got[i], c.elements[i], 1e-12);
    }
  }
}

// The factor comes back as a full lower-triangular matrix, [[2, 0], [1, sqrt(2)]] read by columns,
// with a zero stored above the diagonal.
TEST_F(OrderingFunctionsTest, CholeskyAndEigen) {
  // numpy.linalg.cholesky and eigh of [[4, 2], [2, 3]].
  const std::vector<double> l = Elements("@cholesky(pd)");
  ASSERT_EQ(l.size(), 4u);
  EXPECT_DOUBLE_EQ(l[0], 2);
  EXPECT_DOUBLE_EQ(l[1], 1);
  EXPECT_EQ(l[2], 0);
  EXPECT_NEAR(l[3], std::sqrt(2.0), 1e-15);
  const std::vector<double> values = Elements("@eigenvalues(pd)");
  ASSERT_EQ(values.size(), 2u);
  // Eigenvalues come in ascending order, (7 - sqrt(17)) / 2 and (7 + sqrt(17)) / 2, and the first
  // column of the vectors belongs to the smaller one.
  EXPECT_NEAR(values[0], 1.4384471871911697, 1e-13);
  EXPECT_NEAR(values[1], 5.561552812808830, 1e-13);
  const std::vector<double> vectors = Elements("@eigenvectors(pd)");
  ASSERT_EQ(vectors.size(), 4u);
  // An eigenvector is fixed only up to its sign, so absolute values are compared.
  EXPECT_NEAR(std::fabs(vectors[0]), 0.6154122094026356, 1e-13);
  EXPECT_NEAR(std::fabs(vectors[1]), 0.7882054380161092, 1e-13);
  Eval("@cholesky(m)");
  EXPECT_EQ(ErrorMessage().str(), "Matrix sent to function which operates on a sym.");
  ClearError();
  // A 2 x 2 sym filled with ones has determinant 0 and is therefore not positive definite, which
  // @cholesky reports as 15. The full matrix m, by contrast, is refused for its type.
  Run("sym ns = @filledsym(2, 1)");
  EXPECT_EQ(ErrorOf("@cholesky(ns)"), 15);
  EXPECT_EQ(ErrorOf("@stdize(v)"), 1934);
  EXPECT_EQ(ErrorOf("@einv(m, m)"), 216);
  EXPECT_EQ(ErrorOf("@makediagonal(m)"), 205);
}

}  // namespace

namespace {

using PlacementFunctionsTest = MatrixFunctionsTest;

TEST_F(PlacementFunctionsTest, ExtractionReshapingAndProducts) {
  AddMatrix("W", {{1, 2, 3}, {4, 5, 6}});
  struct Case { const char* expression; int rows; std::vector<double> elements; };
  // @subextract takes the start row and column, then optionally the end row and column; without an
  // end it runs to the last element. @reshape keeps the storage order and changes just where the
  // columns break. @vech and @unvech read and write the lower triangle column by column, so six
  // elements make a 3 x 3 sym.
  const Case cases[] = {
      {"@colextract(w, 2)", 2, {2, 5}},
      {"@rowextract(w, 2)", 1, {4, 5, 6}},
      {"@subextract(w, 1, 2)", 2, {2, 5, 3, 6}},
      {"@subextract(w, 2, 2, 2, 3)", 1, {5, 6}},
      {"@getmaindiagonal(w)", 2, {1, 5}},
      {"@vec(w)", 6, {1, 4, 2, 5, 3, 6}},
      {"@vech(m)", 3, {1, 3, 4}},
      // A 2 x 3 matrix to 3 rows: columns (w11, w21, w12) and (w22, w13, w23).
      {"@reshape(w, 3)", 3, {1, 4, 2, 5, 3, 6}},
      {"@unvec(@vec(w), 2)", 2, {1, 4, 2, 5, 3, 6}},
      {"@unvech(@fill(1, 2, 3, 4, 5, 6))", 3, {1, 2, 3, 4, 5, 6}},
      {"@outer(@fill(1, 2), @fill(3, 4))", 2, {3, 6, 4, 8}},
      {"@replace(withna, na, 9)", 2, {1, 3, 9, 4}},
      {"@replace(m, 4, 0)", 2, {1, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    ObjectRef r = Eval(c.expression);
    const BaseMatrix* m = as_matrix(r.obj);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Rows(), c.rows);
    EXPECT_EQ(std::vector<double>(m->begin(), m->end()), c.elements);
  }
  EXPECT_DOUBLE_EQ(Number("@dot(v, v)"), 55);
  struct ErrorCase { const char* expression; int error; };
  // Element counts must fit the new shape: six elements do not divide into 4 rows, and five are
  // not of the form n (n + 1) / 2. An end row before the start row is an index error (119), like a
  // column past the last.
  const ErrorCase errors[] = {{"@reshape(w, 4)", 19}, {"@reshape(w, 2.5)", 606}, {"@unvech(@fill(1, 2, 3, 4, 5))", 19},
                              {"@colextract(w, 4)", 119}, {"@subextract(w, 2, 1, 1)", 119}, {"@dot(v, dup)", 127}};
  for (const ErrorCase& c : errors) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
}

// Placement procedures write into an existing matrix, so their order matters: m fills rows and
// columns 2 to 3, then column 1 becomes 7, 8, 9, and then row 1 becomes 5, 5, 5, overwriting the
// 7. That leaves 5, 8, 9 in the first column.
TEST_F(PlacementFunctionsTest, PlacementProcedures) {
  Run("matrix(3, 3) z = 0");
  Run("matplace(z, m, 2, 2)");
  Run("colplace(z, @fill(7, 8, 9), 1)");
  Run("rowplace(z, @filledrowvector(3, 5), 1)");
  ASSERT_EQ(ErrorCode(), 0);
  const auto* z = Object<Matrix>("Z");
  EXPECT_EQ(std::vector<double>(z->begin(), z->end()), (std::vector<double>{5, 8, 9, 5, 1, 3, 5, 2, 4}));
  // A 2 x 2 block starting at (3, 3) would reach row and column 4 of a 3 x 3 target, so it is
  // refused with 16.
  Run("matplace(z, m, 3, 3)");
  EXPECT_EQ(ErrorCode(), 16);
}

}  // namespace

namespace {

using DecompositionFunctionsTest = OrderingFunctionsTest;

// The size check comes first so that the loop cannot read past the shorter list. A failed ASSERT
// leaves this helper but not the calling test, which goes on with its next check.
void expect_near_all(const std::vector<double>& got, const std::vector<double>& expected, double tolerance) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tolerance) << "element " << i;
}

// Linear solving, pseudo-inverse, quadratic forms and inner products. Results that are symmetric
// by construction come back packed, with three elements for a 2 x 2.
TEST_F(DecompositionFunctionsTest, SolvePseudoInverseQuadraticFormsAndInnerProducts) {
  // numpy.linalg.solve, pinv; quadratic forms by hand with S = [[4, 2], [2, 3]].
  AddMatrix("T3", {{1, 2}, {3, 4}, {5, 7}});
  expect_near_all(Elements("@solvesystem(a, @fill(1, 2))"), {-0.8, 0.6}, 1e-14);
  expect_near_all(Elements("@pinverse(t3)"), {-2.0714285714285716, 1.5, 0.7857142857142857, -0.5, 0.14285714285714285, 0},
                  1e-12);
  // For an invertible sym the pseudo-inverse equals the inverse: (1/8) [[3, -2], [-2, 4]], packed
  // as 0.375, -0.25, 0.5.
  expect_near_all(Elements("@pinverse(pd)"), {0.375, -0.25, 0.5}, 1e-14);
  EXPECT_DOUBLE_EQ(Number("@qform(pd, @fill(1, 2))"), 24);
  // With a matrix argument the form is m' S m. The column (1, 3) gives 4 + 12 + 27 = 43, the
  // column (2, 4) gives 16 + 32 + 48 = 96, and the cross term is 10 * 2 + 11 * 4 = 64.
  expect_near_all(Elements("@qform(pd, m)"), {43, 64, 96}, 1e-12);
  expect_near_all(Elements("@inner(m)"), {10, 14, 20}, 0);
  EXPECT_DOUBLE_EQ(Number("@inner(3)"), 9);
  EXPECT_DOUBLE_EQ(Number("@inner(v)"), 55);
  struct ErrorCase { const char* expression; int error; };
  // @pinverse refuses a matrix with more columns than rows (16), which is why the transposed 2 x 3
  // fails while t3 itself works. @qform needs a sym first, so the full m gives 247.
  const ErrorCase errors[] = {{"@solvesystem(s, @fill(1, 2))", 15}, {"@solvesystem(1, v)", 202},
                              {"@solvesystem(a, v)", 127},          {"@pinverse(@transpose(t3))", 16},
                              {"@pinverse(\"x\")", 225},            {"@qform(m, m)", 247},
                              {"@qform(pd, v)", 16},                {"@solvesystem(withna, @fill(1, 2))", 265},
                              {"@inner(\"x\", v)", 601},             {"@inner(v, m)", 601}};
  for (const ErrorCase& c : errors) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
  auto bare = make_node(1621);
  dispatch_function(*bare);
  EXPECT_EQ(ErrorMessage().str(), "More arguments required in Moore-Penrose inverse.");
}

}  // namespace

namespace {

using ShapeFunctionsTest = MatrixFunctionsTest;

// @lower and @upper serve two purposes, decided by the argument type: they keep one triangle of a
// matrix, or change the case of a text.
TEST_F(ShapeFunctionsTest, TrianglesAndConcatenation) {
  Run("matrix ones3 = @filledmatrix(3, 3, 1)");
  struct Case { const char* expression; int rows; std::vector<double> elements; };
  // The offset moves the boundary of the kept triangle: -1 also clears the main diagonal, and 2
  // keeps the whole 3 x 3 matrix. An offset of 3 lies outside the matrix and is error 3143 below.
  // @vcat stacks within each column, so its stored order interleaves m and a, whereas @hcat simply
  // appends the columns of a.
  const Case cases[] = {
      {"@lower(m)", 2, {1, 3, 0, 4}},
      {"@upper(m)", 2, {1, 0, 2, 4}},
      {"@lower(ones3, -1)", 3, {0, 1, 1, 0, 0, 1, 0, 0, 0}},
      {"@lower(ones3, 2)", 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"@vcat(m, a)", 4, {1, 3, 4, 2, 2, 4, 7, 6}},
      {"@hcat(m, a)", 2, {1, 3, 2, 4, 4, 2, 7, 6}},
      {"@vcat(@fill(1, 2), @fill(3))", 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    ObjectRef r = Eval(c.expression);
    const BaseMatrix* m = as_matrix(r.obj);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Rows(), c.rows);
    EXPECT_EQ(std::vector<double>(m->begin(), m->end()), c.elements);
  }
  EXPECT_EQ(Text("@lower(\"AbC\")"), "abc");
  EXPECT_EQ(Text("@upper(\"AbC\")"), "ABC");
  EXPECT_EQ(ErrorOf("@lower(ones3, 3)"), 3143);
  EXPECT_EQ(ErrorOf("@hcat(m, v)"), 16);
}

}  // namespace

namespace {

// Element 1, counting from 0, is left unset and reads as missing. It therefore gives 1 in @eisna
// and NA in the comparison, while the other two compare normally. SetString counts from 0, unlike
// positions in the command language.
TEST_F(MatrixFunctionsTest, SvectorsElementByElement) {
  auto* texts = page.Add("SV", new vecAlpha(3, 8));
  texts->SetString(0, vstring("a"));
  texts->SetString(2, vstring("c"));
  EXPECT_EQ(Elements("@eisna(sv)"), (std::vector<double>{0, 1, 0}));
  const std::vector<double> same = Elements("@eeq(sv, \"a\")");
  ASSERT_EQ(same.size(), 3u);
  EXPECT_EQ(same[0], 1);
  EXPECT_TRUE(IsNA(same[1]));
  EXPECT_EQ(same[2], 0);
  EXPECT_EQ(ErrorOf("@log(sv)"), 2991);
}

}  // namespace

namespace {

// Adds two symmetric positive definite 2 x 2 matrices, XW with determinant 1.75 and SW with 0.96,
// as the argument and the scale of the Wishart densities.
class MultivariateFunctionsTest : public MatrixFunctionsTest {
protected:
  void SetUp() override {
    MatrixFunctionsTest::SetUp();
    Sym("XW", 2, 0.5, 1);
    Sym("SW", 1, 0.2, 1);
  }
  // Fills a 2 x 2 sym [[a, b], [b, d]] through its lower triangle; b stands for both off-diagonal
  // elements.
  void Sym(const std::string& name, double a, double b, double d) {
    auto* s = page.Add(name, new TriangularMatrix(2));
    s->At(0, 0) = a;
    s->At(1, 0) = b;
    s->At(1, 1) = d;
  }
};

TEST_F(MultivariateFunctionsTest, DensitiesAndDraws) {
  // 1 / (2 pi) at the origin; scipy.stats.wishart.pdf(X, df=4, scale=S) and invwishart.pdf.
  EXPECT_NEAR(Number("@dmvnorm(@fill(0, 0), @identity(2))"), 0.15915494309189535, 1e-14);
  EXPECT_NEAR(Number("@dwish(xw, sw, 4)"), 0.013285887758814773, 1e-12);
  EXPECT_NEAR(Number("@diwish(xw, sw, 4)"), 0.002323987835399524, 1e-12);
  // Draws are random, so shape and type are checked instead of values. A single draw has one
  // element per dimension of the covariance, and @rmvnormc puts each of the five draws in a row of
  // its own.
  ObjectRef one = Eval("@rmvnorm(sw)");
  ASSERT_NE(as_matrix(one.obj), nullptr);
  EXPECT_EQ(as_matrix(one.obj)->Length(), 2);
  ObjectRef many = Eval("@rmvnormc(sw, 5)");
  ASSERT_NE(as_matrix(many.obj), nullptr);
  EXPECT_EQ(as_matrix(many.obj)->Rows(), 5);
  EXPECT_EQ(as_matrix(many.obj)->Cols(), 2);
  EXPECT_EQ(object_ref_type(Eval("@rwish(sw, 5)")), kObjSym);
  EXPECT_EQ(object_ref_type(Eval("@riwish(sw, 5)")), kObjSym);
  // Zero draws are refused (1946), as is a covariance holding an NA (265). A point with three
  // coordinates does not fit a 2 x 2 covariance (127).
  EXPECT_EQ(ErrorOf("@rmvnorm(sw, 0)"), 1946);
  EXPECT_EQ(ErrorOf("@rmvnorm(withna)"), 265);
  EXPECT_EQ(ErrorOf("@rwish(sw, 5, 1)"), 216);
  EXPECT_EQ(ErrorOf("@dmvnorm(@fill(0, 0, 0), sw)"), 127);
}

// The percentage is trimmed from each end. At 20% of five values exactly one is dropped per side,
// leaving (2 + 3 + 4) / 3 = 3 with the outlying 100 gone. When the count is fractional, the
// outermost remaining value on each side keeps partial weight.
TEST_F(MatrixFunctionsTest, TrimmedMeans) {
  AddVector("TR", {1, 2, 3, 4, 100});
  AddVector("ALLNA", {dNA, dNA});
  EXPECT_DOUBLE_EQ(Number("@trmean(tr, 20)"), 3);
  // g = 1.5: (0.5 (2 + 4) + 3) / (5 - 3).
  EXPECT_DOUBLE_EQ(Number("@trmean(tr, 30)"), 3);
  // Four values at 10%: g = 0.4, (0.6 (1 + 4) + 2 + 3) / (4 - 0.8) = 2.5.
  EXPECT_DOUBLE_EQ(Number("@trmean(@vec(m), 10)"), 2.5);
  // With no values left after the NAs are removed, the answer is NA and not an error.
  EXPECT_TRUE(IsNA(Number("@trmean(allna, 10)")));
  // Each column is trimmed on its own: for (1, 3) at 10%, g = 0.2 and 0.8 (1 + 3) / (2 - 0.4) = 2.
  const std::vector<double> columns = Elements("@ctrmean(m, 10)");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_NEAR(columns[0], 2, 1e-15);
  EXPECT_NEAR(columns[1], 3, 1e-15);
  Eval("@trmean(tr, 50)");
  EXPECT_EQ(ErrorMessage().str(), "Trimmed mean percentile must be greater than 0 and less than 50.");
  struct Case { const char* expression; int error; };
  // Both limits are exclusive, so 0 and 50 are refused alike.
  const Case cases[] = {
      {"@trmean(tr, 0)", 3101}, {"@ctrmean(m, 50)", 3101}, {"@trmean(tr, 10, 1)", 216},
      {"@ctrmean(m)", 215},     {"@trmean(\"x\", 10)", 247},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
}

// Coefficients run from the highest power down, so (2, -1) means 2z - 1 with root 0.5. Each root
// takes a row with real part, imaginary part and modulus, stored column by column.
TEST_F(MatrixFunctionsTest, PolynomialRoots) {
  AddVector("P1", {1, -1});
  AddVector("P2", {2, -1});
  AddVector("P3", {1, 0, 1});
  AddVector("P4", {1, -6, 11, -6});
  AddVector("PNA", {1, dNA});
  EXPECT_EQ(Elements("@polyroots(p1)"), (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(Elements("@polyroots(p2)"), (std::vector<double>{0.5, 0, 0.5}));
  // z^2 + 1: the pair +-i, columns real, imaginary, modulus.
  std::vector<double> r = Elements("@polyroots(p3)");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_NEAR(r[0], 0, 1e-15);
  EXPECT_NEAR(r[1], 0, 1e-15);
  // The order within a conjugate pair is left open: the test asks for an imaginary part of size 1
  // and a sum of zero.
  EXPECT_NEAR(std::fabs(r[2]), 1, 1e-15);
  EXPECT_NEAR(r[2] + r[3], 0, 1e-15);
  EXPECT_NEAR(r[4], 1, 1e-15);
  // numpy.roots([1, -6, 11, -6]): 3, 2, 1; the text form reads the same coefficients.
  for (const char* expression : {"@polyroots(p4)", "@polyroots(\"1, -6, 11,-6\")"}) {
    SCOPED_TRACE(expression);
    r = Elements(expression);
    ASSERT_EQ(r.size(), 9u);
    // The first three elements are the real parts. They are sorted before comparison, so the test
    // does not depend on the order in which the roots are found.
    std::vector<double> real(r.begin(), r.begin() + 3);
    std::sort(real.begin(), real.end());
    EXPECT_NEAR(real[0], 1, 1e-12);
    EXPECT_NEAR(real[1], 2, 1e-12);
    EXPECT_NEAR(real[2], 3, 1e-12);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(r[static_cast<size_t>(i)], 0);
  }
  ObjectRef labelled = Eval("@polyroots(p4)");
  ASSERT_NE(as_matrix(labelled.obj), nullptr);
  EXPECT_EQ(as_matrix(labelled.obj)->ColumnLabel(2, true).str(), "Modulus");
  struct Case { const char* expression; int error; };
  // A text item that is no number is reported like an NA coefficient (265). A leading coefficient
  // of 0 is refused with 66, and a matrix with 194.
  const Case cases[] = {
      {"@polyroots(pna)", 265}, {"@polyroots(\"1, x\")", 265}, {"@polyroots(m)", 194},
      {"@polyroots(p1, p2)", 216}, {"@polyroots(@vec(@fill(0, 1)))", 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
}

TEST_F(MatrixFunctionsTest, SymmetricAndFullForms) {
  Run("sym sy = @transpose(m) * m");
  ASSERT_EQ(ErrorCode(), 0);
  // m'm = [[10, 14], [14, 20]]; @implode of m keeps its lower triangle without a symmetry test.
  ObjectRef full = Eval("@explode(sy)");
  EXPECT_EQ(object_ref_type(full), kObjMatrix);
  EXPECT_EQ(Elements("@explode(sy)"), (std::vector<double>{10, 14, 14, 20}));
  ObjectRef packed = Eval("@implode(m)");
  EXPECT_EQ(object_ref_type(packed), kObjSym);
  // Packing m keeps 1, 3, 4 and drops the upper element 2, so expanding it again gives 3 in both
  // off-diagonal places.
  EXPECT_EQ(Elements("@explode(@implode(m))"), (std::vector<double>{1, 3, 3, 4}));
  struct Case { const char* expression; int error; };
  const Case cases[] = {
      {"@explode(m)", 247}, {"@implode(sy)", 247}, {"@implode(m, m, m)", 216}, {"@convert(m)", 163},
      {"@convert(1)", 163},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
  Eval("@explode(m)");
  EXPECT_EQ(ErrorMessage().str(), "Matrix sent to function which operates on a sym.");
}

// @scale multiplies and @incr adds, with the direction taken from the orientation of the vector: a
// column vector works on rows and a row vector on columns. Both c2 and r2 hold 2 and 10 so that
// the two directions can be compared.
TEST_F(MatrixFunctionsTest, ScalingIncrementsAndRankReorderings) {
  // m = [[1, 2], [3, 4]] stored by columns as 1, 3, 2, 4.
  AddVector("C2", {2, 10});
  Run("rowvector(2) r2");
  Run("r2(1) = 2");
  Run("r2(2) = 10");
  Run("sym sy = @transpose(m) * m");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Elements("@scale(m, c2)"), (std::vector<double>{2, 30, 4, 40}));
  EXPECT_EQ(Elements("@scale(m, r2)"), (std::vector<double>{2, 6, 20, 40}));
  // The third argument of @scale is a power: -1 divides the columns by 2 and 10, and 2 multiplies
  // by the squares 4 and 100.
  EXPECT_EQ(Elements("@scale(m, r2, -1)"), (std::vector<double>{0.5, 1.5, 0.2, 0.4}));
  EXPECT_EQ(Elements("@scale(m, c2, 2)"), (std::vector<double>{4, 300, 8, 400}));
  // D S D of [[10, 14], [14, 20]] with D = diag(2, 10): packed 40, 280, 2000.
  EXPECT_EQ(Elements("@scale(sy, c2)"), (std::vector<double>{40, 280, 2000}));
  EXPECT_EQ(Elements("@incr(m, c2)"), (std::vector<double>{3, 13, 4, 14}));
  // For @incr the third argument is a multiplier and not a power: the second column grows by 2 *
  // 10 = 20, not by 100.
  EXPECT_EQ(Elements("@incr(m, r2, 2)"), (std::vector<double>{5, 7, 22, 24}));
  AddVector("ABC", {7, 8, 9});
  AddVector("RK", {2, 3, 1});
  AddVector("RKBAD", {1, 1, 2});
  AddVector("SWAP", {2, 1});
  // The index gives destinations, not sources: with ranks 2, 3, 1 the 7 goes to place 2, the 8 to
  // place 3 and the 9 to place 1. Reading the ranks as sources would give 8, 9, 7.
  EXPECT_EQ(Elements("@capplyranks(abc, rk)"), (std::vector<double>{9, 7, 8}));
  EXPECT_EQ(Elements("@rapplyranks(m, swap)"), (std::vector<double>{2, 4, 1, 3}));
  // A third argument limits the reordering to one column, here the second, and leaves the first as
  // it was.
  EXPECT_EQ(Elements("@capplyranks(m, swap, 2)"), (std::vector<double>{1, 3, 4, 2}));
  Eval("@capplyranks(m, rk)");
  EXPECT_EQ(ErrorMessage().str(), "Matrix size error - index is wrong size.");
  ClearError();
  Eval("@capplyranks(m, 1)");
  EXPECT_EQ(ErrorMessage().str(), "Operation requires a vector for the index.");
  struct Case { const char* expression; int error; };
  // The ranks must form a permutation, so the repeated 1 in rkbad is refused (1932). @incr does
  // not take a sym (1324), though @scale does. A column choice of 3 is too large for m (1503), and
  // a row choice of 0 is too small (1504).
  const Case cases[] = {
      {"@incr(sy, c2)", 1324},          {"@scale(m, abc)", 16},         {"@scale(m, sy)", 601},
      {"@scale(1, c2)", 601},           {"@incr(m)", 215},              {"@capplyranks(abc, rkbad)", 1932},
      {"@capplyranks(sy, rk)", 1934},   {"@capplyranks(m, swap, 3)", 1503}, {"@rapplyranks(m, swap, 0)", 1504},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
}

// Two families: positions whose value lies in a range, and the grouping of equal rows over one or
// more vectors.
TEST_F(MatrixFunctionsTest, RangePositionsAndDuplicateRows) {
  AddVector("X1", {5, 1, 7});
  AddVector("X2", {3, 9, 4});
  AddVector("D1", {3, 1, 3, 3});
  AddVector("DNA", {dNA, 2, dNA});
  AddVector("K1", {1, 1, 2, 1});
  AddVector("K2", {1, 2, 1, 1});
  AddVector("SHORT", {1, 2});
  EXPECT_EQ(Elements("@ibetween(x1, 2, 6)"), (std::vector<double>{1}));
  EXPECT_EQ(Elements("@iebtw(x2, 2, 6)"), (std::vector<double>{1, 3}));
  Eval("@ibetween(x1, 6, 2)");
  EXPECT_EQ(ErrorCode(), 1523);
  EXPECT_EQ(ErrorMessage().str(), "Invalid value for comparisons (low > high).");
  ClearError();
  EXPECT_EQ(ErrorOf("@ibetween(1, 0, 2)"), 194);
  EXPECT_EQ(Elements("@dupsobs(d1)"), (std::vector<double>{3, 1, 3, 3}));
  // Sorted order: the 1 forms group 1, the three 3s group 2 (numbered in row order).
  EXPECT_EQ(Elements("@dupsid(d1)"), (std::vector<double>{2, 1, 2, 2}));
  // @dupselem numbers the members of a group in row order: the 3s in rows 1, 3 and 4 become 1, 2,
  // 3, and the lone 1 is the first of its own group.
  EXPECT_EQ(Elements("@dupselem(d1)"), (std::vector<double>{1, 1, 2, 3}));
  // NAs count as equal to each other, so the two of them form a group of size 2.
  EXPECT_EQ(Elements("@dupsobs(dna)"), (std::vector<double>{2, 1, 2}));
  // Rows (1,1), (1,2), (2,1), (1,1) over two arguments.
  EXPECT_EQ(Elements("@dupsobs(k1, k2)"), (std::vector<double>{2, 1, 1, 2}));
  EXPECT_EQ(Elements("@dupsid(k1, k2)"), (std::vector<double>{1, 2, 3, 1}));
  // The arguments together form the rows, so vectors of different lengths are refused.
  EXPECT_EQ(ErrorOf("@dupsobs(k1, short)"), 2628);
}

// Statistics that make sense for text work on an svector in alphabetical order. Element 2,
// counting from 0, is unset and counts as NA, so there are 3 observations in 4 rows. Positions
// still include the gap: "fig" is at 4.
TEST_F(MatrixFunctionsTest, SvectorStatistics) {
  auto* texts = page.Add("SVS", new vecAlpha(4, 8));
  texts->SetString(0, vstring("pear"));
  texts->SetString(1, vstring("apple"));
  texts->SetString(3, vstring("fig"));
  EXPECT_EQ(Number("@rows(svs)"), 4);
  EXPECT_EQ(Number("@columns(svs)"), 1);
  EXPECT_EQ(Number("@obs(svs)"), 3);
  EXPECT_EQ(Number("@nas(svs)"), 1);
  EXPECT_EQ(Number("@imin(svs)"), 2);
  EXPECT_EQ(Number("@imax(svs)"), 1);
  EXPECT_EQ(Number("@ilast(svs)"), 4);
  EXPECT_EQ(Text("@min(svs)"), "apple");
  EXPECT_EQ(Text("@last(svs)"), "fig");
  EXPECT_EQ(Number("@valcount(svs, \"fig\")"), 1);
  EXPECT_EQ(ErrorOf("@mean(svs)"), 247);
}

// An NA argument makes the result NA and raises no error.
TEST_F(MatrixFunctionsTest, AnnuityFunctions) {
  // Rate 0: fv = pv - nper pmt; pv = nper pmt + fv gives rate 0.
  EXPECT_DOUBLE_EQ(Number("@fv(0, 10, 5, 100)"), 50);
  // The payments and the final value add up without interest, 10 * 5 + 10 = 60, so the solver must
  // arrive at a rate of 0, where the closed formula would divide by zero.
  EXPECT_NEAR(Number("@rate(10, 5, 60, 10)"), 0, 1e-10);
  EXPECT_TRUE(IsNA(Number("@rate(10, 5, 60, na)")));
  EXPECT_TRUE(IsNA(Number("@pv(na, 10, 5)")));
  // Closed form: pv of 10 payments of 100 at 5%: 100 (1 - 1.05^-10) / 0.05.
  EXPECT_NEAR(std::fabs(Number("@pv(0.05, 10, 100)")), 772.1734929184813, 1e-9);
  AddVector("RATES", {0, 0});
  // A vector of rates gives one result for each rate: 10 - 2 * 1 = 8 twice.
  EXPECT_EQ(Elements("@fv(rates, 2, 1, 10)"), (std::vector<double>{8, 8}));
  // Two arguments are too few and six too many; both report 2111 here instead of the 215 and 216
  // used elsewhere.
  EXPECT_EQ(ErrorOf("@pmt(0.1, 2)"), 2111);
  EXPECT_EQ(ErrorOf("@pmt(0.1, 2, 1, 1, 1, 1)"), 2111);
}

TEST_F(MatrixFunctionsTest, TextSearchListsAndRanges) {
  EXPECT_EQ(Number("@instr(\"abcabc\", \"bc\")"), 2);
  // The third argument is the starting position and the fourth the occurrence wanted, so the
  // second "bc" is found at 5. Occurrences below 1 are refused (194).
  EXPECT_EQ(Number("@instr(\"abcabc\", \"bc\", 1, 2)"), 5);
  EXPECT_EQ(Number("@instr(\"abc\", \"x\")"), 0);
  EXPECT_EQ(Number("@rinstr(\"abcabc\", \"bc\")"), 5);
  AddVector("STARTS", {1, 3});
  // A vector of starting positions gives one search per element: from 1 the first "bc" is at 2,
  // and from 3 the next is at 5.
  EXPECT_EQ(Elements("@instr(\"abcabc\", \"bc\", starts)"), (std::vector<double>{2, 5}));
  EXPECT_EQ(Text("@insert(\"abef\", \"cd\", 3)"), "abcdef");
  // Doubled quotes inside the command text stand for one quote, so the list has the items a, "b c"
  // and d. The quoted item counts as a whole, and therefore "b" alone is not found.
  EXPECT_EQ(Number("@inlist(\"b c\", \"a \"\"b c\"\" d\")"), 1);
  EXPECT_EQ(Number("@inlist(\"b\", \"a \"\"b c\"\" d\")"), 0);
  EXPECT_EQ(Number("@inlist(3, \"1 3 5\")"), 1);
  EXPECT_EQ(Number("@between(3, 1, 5)"), 1);
  // An NA lies outside the range and gives 0 here, not NA.
  EXPECT_EQ(Number("@ebtw(na, 1, 5)"), 0);
  EXPECT_EQ(Number("@between(\"b\", \"a\", \"c\")"), 1);
  Eval("@between(3, 5, 1)");
  EXPECT_EQ(ErrorMessage().str(), "Invalid value for comparisons (low > high).");
  ClearError();
  EXPECT_EQ(Text("@env(\"TABRIX_SURELY_UNSET_VARIABLE\")"), "");
  struct Case { const char* expression; int error; };
  const Case cases[] = {
      {"@instr(\"a\", \"a\", 1, 0)", 194}, {"@rinstr(\"a\", \"a\", 1, -1)", 194}, {"@env(\"a\", \"b\")", 216},
      {"@instr(\"a\")", 2111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.error);
  }
}

// Positions of the largest or smallest values, best first and counted from 1. The result can be
// longer than requested when equal values straddle the cut.
TEST_F(MatrixFunctionsTest, ExtremePositions) {
  AddVector("E5", {4, 9, 7, 7, 1});
  AddVector("ENA", {4, dNA, 7});
  EXPECT_EQ(Elements("@imaxes(e5, 1)"), (std::vector<double>{2}));
  // The second and third largest are equal: three positions.
  EXPECT_EQ(Elements("@imaxes(e5, 2)"), (std::vector<double>{2, 3, 4}));
  EXPECT_EQ(Elements("@imins(e5, 2)"), (std::vector<double>{5, 1}));
  // With all five requested the tied 7s fall inside the cut, so nothing is added; they keep their
  // row order, 3 before 4.
  EXPECT_EQ(Elements("@imaxes(e5, 5)"), (std::vector<double>{2, 3, 4, 1, 5}));
  // NA positions are never listed, so asking for three gives two. The count is checked against the
  // vector's length, NAs included, which is why 3 is accepted.
  EXPECT_EQ(Elements("@imins(ena, 3)"), (std::vector<double>{1, 3}));
  auto* texts = page.Add("SVX", new vecAlpha(3, 8));
  texts->SetString(0, vstring("b"));
  texts->SetString(1, vstring("c"));
  texts->SetString(2, vstring("a"));
  EXPECT_EQ(Elements("@imaxes(svx, 2)"), (std::vector<double>{2, 1}));
  EXPECT_EQ(ErrorOf("@imaxes(e5, 6)"), 33);
  EXPECT_EQ(ErrorOf("@imaxes(e5, 0)"), 33);
  EXPECT_EQ(ErrorOf("@imaxes(m, 1)"), 247);
  EXPECT_EQ(ErrorOf("@imaxes(e5, 1, 2)"), 216);
}

TEST_F(MatrixFunctionsTest, TextAndWordFunctions) {
  struct Case { const char* expression; const char* expected; };
  // Words and characters count from 1. @trim also shrinks inner runs of blanks to one, while
  // @ltrim leaves the trailing blank. @winsert trims the inserted text and puts it after the given
  // word. @stripcommas removes commas at the ends but keeps the inner one. @wunique keeps the
  // first appearance of each word.
  const Case texts[] = {
      {"@left(\"abcdef\", 2)", "ab"},        {"@mid(\"abcdef\", 3)", "cdef"},      {"@mid(\"abcdef\", 2, 3)", "bcd"},
      {"@right(\"abcdef\", 2)", "ef"},       {"@word(\"a bb c\", 2)", "bb"},       {"@wleft(\"a b c\", 2)", "a b"},
      {"@wright(\"a b c\", 1)", "c"},        {"@chr(65)", "A"},                    {"@chr(0)", ""},
      {"@chr(256)", ""},                     {"@trim(\"  a   b \")", "a b"},        {"@ltrim(\"  a \")", "a "},
      {"@stripcommas(\", a, b,\")", "a, b"}, {"@str(na)", "NA"},                  {"@str(2.5)", "2.5"},
      {"@winsert(\"a b c\", \" x \", 1)", "a x b c"}, {"@wunique(\"a b a c\")", "a b c"},
      {"@wsort(\"c a b\")", "a b c"},        {"@wsort(\"c a b\", \"d\")", "c b a"},
  };
  for (const Case& c : texts) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Text(c.expression), c.expected);
  }
  struct NumberCase { const char* expression; double expected; };
  const NumberCase numbers[] = {
      {"@len(\"abc\")", 3},  {"@strlen(\"\")", 0},     {"@wcount(\"a b c\")", 3}, {"@val(\"1.5\")", 1.5},
      {"@asc(\"A\")", 65},   {"@asc(\"\")", 0},        {"@wfind(\"a b c\", \"c\")", 3},
      {"@wfindnc(\"a b c\", \"B\")", 2}, {"@isvalidname(\"x1\")", 1}, {"@isvalidname(\"1x\")", 0},
      {"@isobject(\"m\")", 1}, {"@isobject(\"nothere\")", 0},
  };
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Number(c.expression), c.expected);
  }
  EXPECT_TRUE(IsNA(Number("@val(\"abc\")")));
  // Code 200 reads as a signed byte.
  EXPECT_EQ(Number("@asc(@chr(200))"), -56);
  auto* words = page.Add("SVW", new vecAlpha(2, 8));
  words->SetString(0, vstring("a b"));
  words->SetString(1, vstring("c d"));
  // An svector argument is handled element by element: the second word of "a b" and of "c d" gives
  // an svector of the same length.
  ObjectRef second = Eval("@word(svw, 2)");
  const auto* out = dynamic_cast<const vecAlpha*>(second.obj);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Get(0).str(), "b");
  EXPECT_EQ(out->Get(1).str(), "d");
  // Elements containing blanks are quoted when joined, so each stays a single item in the
  // resulting list.
  EXPECT_EQ(Text("@wjoin(svw)"), "\"a b\" \"c d\"");
  ObjectRef split = Eval("@wsplit(\"x y z\")");
  const auto* parts = dynamic_cast<const vecAlpha*>(split.obj);
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->Count(), 3);
  EXPECT_EQ(ErrorOf("@left(\"a\")"), 2111);
  EXPECT_EQ(ErrorOf("@wjoin(m)"), 247);
  EXPECT_EQ(ErrorOf("@wsplit(\"a\", \"b\")"), 216);
}

TEST_F(MatrixFunctionsTest, EnvironmentWithoutAWorkfilePage) {
  // The fixture's page is no workfile page: counts are 0 and page texts need one.
  EXPECT_EQ(Number("@obsrange"), 0);
  EXPECT_EQ(Number("@obssmpl"), 0);
  EXPECT_EQ(Number("@ispanel"), 0);
  EXPECT_EQ(Number("@vernum"), 14);
  EXPECT_GT(Number("@pid"), 0);
  // Asking for the page's name fails with 20, the same code as evaluating with no page at all,
  // while the counts above quietly return 0.
  EXPECT_EQ(ErrorOf("@pagename"), 20);
  EXPECT_EQ(ErrorOf("@pagesmplidx"), 20);
}

// The argument count is checked before the object: the first call is complete and fails because m
// is no table (209), while the second names the same m but reports missing arguments (215).
TEST_F(MatrixFunctionsTest, SetcellRefusesWhatIsNoTableCell) {
  ClearError();
  Run("setcell(m, 1, 1, 2)");
  EXPECT_EQ(ErrorCode(), 209);
  ClearError();
  Run("setcell(m, 1)");
  EXPECT_EQ(ErrorCode(), 215);
  ClearError();
}

}  // namespace
