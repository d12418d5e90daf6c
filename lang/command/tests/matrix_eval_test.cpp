/*
 * Exercises the matrix language evaluator from plain arithmetic to object references, argument
 * access and display output. Each test parses text through the fixture, evaluates it against
 * objects on a test page, and checks the value together with the pending error code. Because the
 * error state outlives a call, tests clear it between a provoked failure and the next evaluation.
 */
#include <cmath>

#include "core/errors/error_codes.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

using MatrixEvaluatorTest = MatrixEvalTest;

TEST_F(MatrixEvaluatorTest, ScalarArithmetic) {
  EXPECT_EQ(Number("1 + 2 * 3"), 7);
  EXPECT_EQ(Number("(1 + 2) * 3"), 9);
  EXPECT_EQ(Number("2 ^ 10"), 1024);
  // Subtraction groups from the left: (7 - 2) - 1 is 4, where grouping from the right would give
  // 6.
  EXPECT_EQ(Number("7 - 2 - 1"), 4);
  EXPECT_EQ(Number("-2 ^ 2"), 4);  // the prefix minus binds tighter than ^
  EXPECT_EQ(Number("3 - -1"), 4);
  // NA passes through arithmetic quietly, as the error check at the end confirms.
  EXPECT_TRUE(IsNA(Number("-na")));
  EXPECT_TRUE(IsNA(Number("2 ^ na")));
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(MatrixEvaluatorTest, DivisionByZeroAndPermissiveMath) {
  EXPECT_TRUE(IsNA(Number("1 / 0")));
  EXPECT_EQ(ErrorCode(), 66);
  ClearError();
  // The result is NA in both modes; the permissive flag only keeps error 66 from being raised. The
  // host belongs to this test's fixture, so the flag needs no reset.
  host.permissive = true;
  ObjectRef r = Eval("1 / 0");
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_EQ(object_ref_type(r), kObjScalar);
  EXPECT_TRUE(IsNA(object_ref_scalar(r)));
}

// A numeric text next to a number is converted, so "2" + 3 is 5. Two texts are joined instead,
// giving "23" for "2" + "3", and have no subtraction (171). A text that is no number raises 170 on
// either side of the number.
TEST_F(MatrixEvaluatorTest, TextsNextToNumbers) {
  struct Case { const char* expression; double number; const char* text; int error; };
  const Case cases[] = {
      {"\"2\" + 3", 5, nullptr, 0},
      {"2 - \"1\"", 1, nullptr, 0},
      {"\"2\" + \"3\"", 0, "23", 0},
      {"\"a\" + \"b\"", 0, "ab", 0},
      {"\"2\" - \"1\"", 0, nullptr, 171},
      {"\"a\" + 1", 0, nullptr, 170},
      {"1 + \"a\"", 0, nullptr, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    ObjectRef r = Eval(c.expression);
    EXPECT_EQ(ErrorCode(), c.error);
    if (c.error) continue;
    if (c.text) EXPECT_EQ(object_ref_text(r), c.text);
    else EXPECT_EQ(object_ref_scalar(r), c.number);
  }
}

// Expected elements are listed column by column: doubling {{1, 2}, {3, 4}} reads 2, 6, 4, 8. m * m
// is the matrix product, whose first column is 1*1 + 2*3 = 7 and 3*1 + 4*3 = 15. A scalar may
// stand on the left of + and *, but not of - or /.
TEST_F(MatrixEvaluatorTest, ScalarMatrixMixing) {
  AddMatrix("M", {{1, 2}, {3, 4}});
  struct Case { const char* expression; std::vector<double> byColumns; int error; };
  const Case cases[] = {
      {"m * 2", {2, 6, 4, 8}, 0},
      {"2 * m", {2, 6, 4, 8}, 0},
      {"m + 1", {2, 4, 3, 5}, 0},
      {"1 + m", {2, 4, 3, 5}, 0},
      {"m - 1", {0, 2, 1, 3}, 0},
      {"m / 2", {0.5, 1.5, 1, 2}, 0},
      {"m * m", {7, 15, 10, 22}, 0},
      {"m - m", {0, 0, 0, 0}, 0},
      {"1 - m", {}, 171},
      {"1 / m", {}, 173},
      {"m ^ 2", {}, 115},
      {"m / m", {}, 173},
      {"-m", {-1, -3, -2, -4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    ClearError();
    ObjectRef r = Eval(c.expression);
    EXPECT_EQ(ErrorCode(), c.error);
    if (c.error) continue;
    // Ownership shows that the result is a separate object and not a reference to M.
    ASSERT_EQ(r.owned, 1);
    const BaseMatrix* m = as_matrix(r.obj);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::vector<double>(m->begin(), m->end()), c.byColumns);
  }
  EXPECT_EQ(Object<Matrix>("M")->At(0, 1), 2);  // operands untouched
}

// The matrix is reported in name and the other operand in detail, even when the matrix stands on
// the right as in 1 - m.
TEST_F(MatrixEvaluatorTest, OperandTypeErrorTexts) {
  AddMatrix("M", {{1}});
  Eval("1 - m");
  EXPECT_EQ(ErrorCode(), 171);
  EXPECT_EQ(CurrentErrorState().name, "Matrix");
  EXPECT_EQ(CurrentErrorState().detail, "scalar");
  ClearError();
  Eval("m * \"x\"");
  EXPECT_EQ(ErrorCode(), 172);
  EXPECT_EQ(CurrentErrorState().name, "Matrix");
  EXPECT_EQ(CurrentErrorState().detail, "string");
}

TEST_F(MatrixEvaluatorTest, KroneckerThroughTheOperatorHandler) {
  AddMatrix("A", {{1, 2}});
  AddMatrix("B", {{1}, {10}});
  ObjectRef r = Eval("@kronecker(a, b)");
  ASSERT_EQ(ErrorCode(), 0);
  const BaseMatrix* k = as_matrix(r.obj);
  ASSERT_TRUE(k);
  EXPECT_EQ(k->Rows(), 2);
  // Each element of A scales a whole copy of B: 1 times {1, 10} fills the first column and 2 times
  // {1, 10} the second.
  EXPECT_EQ(std::vector<double>(k->begin(), k->end()), (std::vector<double>{1, 10, 2, 20}));
  EXPECT_EQ(Number("@kronecker(2, 3)"), 6);
}

// Indexes are one-based with the row first, so m(2, 1) is 3. A label can replace the row number.
// An index out of range, an NA index and an unknown label each raise their own error.
TEST_F(MatrixEvaluatorTest, ElementReferences) {
  Matrix* m = AddMatrix("M", {{1, 2}, {3, 4}});
  m->SetRowLabels("A B");
  EXPECT_EQ(Number("m(2, 1)"), 3);
  EXPECT_EQ(Number("m(\"B\", 2)"), 4);
  EXPECT_TRUE(IsNA(Number("m(2, 3)")));
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  ClearError();
  Number("m(na, 1)");
  EXPECT_EQ(ErrorCode(), 2102);
  ClearError();
  Number("m(\"Z\", 1)");
  EXPECT_EQ(ErrorCode(), kErrNotFound);
  ClearError();
  // A vector takes a single index; slot 2 of the zero-based C++ access is r(3) in the language.
  auto* row = page.Add("R", new Vector(3, false));
  (*row)[2] = 9;
  EXPECT_EQ(Number("r(3)"), 9);
}

// The error carries the name in upper case, however it was typed. A program variable set by one
// statement is visible to later ones, and reading one that was never assigned raises the same
// error 6 as an unknown object.
TEST_F(MatrixEvaluatorTest, NamesAndProgramVariables) {
  Number("nothing + 1");
  EXPECT_EQ(ErrorCode(), 6);
  EXPECT_EQ(CurrentErrorState().name, "NOTHING");
  ClearError();
  Run("!x = 4");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Number("!x * 2"), 8);
  Number("!y + 1");
  EXPECT_EQ(ErrorCode(), 6);
}

// The same name must give the value from whichever page the host reports at that moment, so a
// binding made on one page may not be reused on another.
TEST_F(MatrixEvaluatorTest, BindingFollowsThePage) {
  page.Add("S", new Scalar(1.0));
  EXPECT_EQ(Number("s"), 1);
  TestPage other;
  other.Add("S", new Scalar(2.0));
  host.SetPage(&other);
  EXPECT_EQ(Number("s"), 2);
  host.SetPage(&page);
  EXPECT_EQ(Number("s"), 1);
  // The second page is destroyed at the end of this test body, before the fixture's symbols.
  // Bindings to its objects have to go first, or they would be left dangling.
  symbols.ClearBindingsInto(&other);
}

TEST_F(MatrixEvaluatorTest, ScalarRingKeepsSixtyFourValues) {
  Scalar* first = scalar_ring_next(1.0);
  EXPECT_TRUE(in_scalar_ring(first));
  // With the first value, these 63 fill the ring without touching the first slot. A pointer from
  // the ring therefore holds its value for 63 further calls.
  for (int i = 0; i < 63; ++i) scalar_ring_next(2.0);
  EXPECT_EQ(first->Value(), 1.0);
  scalar_ring_next(3.0);
  EXPECT_EQ(first->Value(), 3.0);  // the 65th value reuses the slot
  Scalar free(1.0);
  EXPECT_FALSE(in_scalar_ring(&free));
}

// The 7 is the caller's default, which comes back whenever conversion fails. Fractions are cut
// toward zero, so 2147483647.9 still fits an int and -0.5 gives 0, while 2147483648 is one too
// large and raises 2028. Numeric text is accepted.
TEST_F(MatrixEvaluatorTest, ArgumentAccessors) {
  struct Case { const char* literal; int value; int error; const char* name; };
  const Case cases[] = {
      {"2147483647.9", 2147483647, 0, ""},
      {"-0.5", 0, 0, ""},
      {"2147483648", 7, 2028, "2147483648"},
      {"na", 7, 2028, "NA"},
      {"\"12\"", 12, 0, ""},
      {"\"x\"", 7, 193, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    ClearError();
    Node* root = Parse(std::string("= ") + c.literal);
    ASSERT_TRUE(root);
    EXPECT_EQ(eval_arg_int(*root, 0, 7, true), c.value);
    EXPECT_EQ(ErrorCode(), c.error);
    if (c.error) {
      EXPECT_EQ(CurrentErrorState().name, c.name);
    }
  }
  ClearError();
  Node* root = Parse("= 1");
  // Argument positions count from zero in code but from one in messages, so position 1 is reported
  // as argument 2. When the argument is not required, its absence gives the default without an
  // error.
  eval_arg(*root, 1, true);
  EXPECT_EQ(ErrorCode(), 214);
  EXPECT_EQ(ErrorMessage().str(), "Required argument 2 missing.");
  ClearError();
  EXPECT_EQ(eval_arg_double(*root, 1, 5.0, false), 5.0);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(justify_code("right"), 2);
  EXPECT_EQ(justify_code("c"), 4);
  // An unknown word returns the same code as "c", so only error 109 tells the two apart.
  EXPECT_EQ(justify_code("x"), 4);
  EXPECT_EQ(ErrorCode(), 109);
}

// A missing object and an object without a text value raise different errors, 284 and 283. The
// second names the object, or uses a fixed phrase when it has no name.
TEST_F(MatrixEvaluatorTest, TextAccessorErrors) {
  AddMatrix("M", {{1}});
  EXPECT_EQ(object_ref_text(ObjectRef{}), "");
  EXPECT_EQ(ErrorCode(), 284);
  ClearError();
  ObjectRef m = Eval("m");
  object_ref_text(m);
  EXPECT_EQ(ErrorCode(), 283);
  EXPECT_EQ(CurrentErrorState().name, "M");
  ClearError();
  Matrix unnamed(1, 1);
  // The owned mark is 0 because the matrix lives on the stack and must not be deleted through the
  // reference.
  object_ref_text(ObjectRef{&unnamed, 0});
  EXPECT_EQ(CurrentErrorState().name, "An unnamed object");
}

TEST_F(MatrixEvaluatorTest, SampleArguments) {
  AddMatrix("M", {{1}});
  Node* root = Parse("= m");
  eval_arg_sample(*root, 0, true);
  EXPECT_EQ(ErrorCode(), 601);
  EXPECT_EQ(ErrorMessage().str(), "Matrix \"M\" sent to a function which is expecting a sample.");
  ClearError();
  Node* text = Parse("= \"@all\"");
  EXPECT_EQ(eval_arg_sample(*text, 0, true).obj, nullptr);
  EXPECT_EQ(ErrorCode(), kErrNotForThisType);  // no sample layer behind the default host
}

// A single numeric index is normalized: spaces are dropped and 2.6 is rounded to 3. A name without
// an index, or with two arguments, comes back unchanged.
TEST_F(MatrixEvaluatorTest, IndexedNames) {
  EXPECT_EQ(normalize_indexed_name("EQ.@COEFS( 3 )"), "EQ.@COEFS(3)");
  EXPECT_EQ(normalize_indexed_name("EQ.@COEFS(2.6)"), "EQ.@COEFS(3)");
  EXPECT_EQ(normalize_indexed_name("PLAIN"), "PLAIN");
  EXPECT_EQ(normalize_indexed_name("F(1, 2)"), "F(1, 2)");
}

// These lines go through Run, which evaluates the whole statement, because the display step is
// what sends text to the host. A named object shows its type and name, a literal only its type.
TEST_F(MatrixEvaluatorTest, DisplayLine) {
  page.Add("S", new Scalar(2.5));
  Run("= s");
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_FALSE(host.status.empty());
  EXPECT_EQ(host.status.back(), "Scalar S = 2.5");
  Run("= \"\"");
  EXPECT_EQ(host.status.back(), "Empty string");
  Run("= \"ab\"");
  EXPECT_EQ(host.status.back(), "String = ab");
}

}  // namespace
