// The typed argument list, the value conversions and the element-wise argument table.
#include <memory>
#include <string>

#include "lang/command/element_args.h"
#include "lang/command/function_args.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

class FunctionArgsTest : public MatrixEvalTest {
protected:
  // The function node of "@abs(arguments)" (any function id would do).
  Node& Call(const std::string& arguments) {
    // The text is only parsed, not evaluated, so each test decides how the arguments are read. The
    // function node is the first child of the root.
    Node* root = Parse("= @abs(" + arguments + ")");
    return *root->Child(0);
  }
  // Returns the error code if the reader threw, otherwise the negated code. A positive expectation
  // therefore proves both that the error was set and that the exception was raised.
  template <class F>
  int Thrown(F read) {
    ClearError();
    try {
      read();
    } catch (const NodeArgumentError&) {
      return ErrorCode();
    }
    return -ErrorCode();
  }
};

// Text that is wholly a number converts, so "12" is accepted and "12a" is not. Integer reading
// refuses fractions and NA with the same code. Indices count from 0 but messages count from 1, so
// index 5 is reported as argument 6.
TEST_F(FunctionArgsTest, NumbersAndIntegers) {
  ArgList args(Call("3, \"12\", 2.5, na, \"12a\""));
  EXPECT_EQ(args.IntArg(0), 3);
  EXPECT_EQ(args.NumberArg(1), 12);
  EXPECT_EQ(Thrown([&] { args.IntArg(2); }), 288);
  EXPECT_EQ(ErrorMessage().str(), "2.5 supplied where an integer is needed.  Consider using @ceiling, @floor, or @round.");
  EXPECT_EQ(Thrown([&] { args.IntArg(3); }), 288);
  EXPECT_EQ(CurrentErrorState().name.str(), "NA");
  EXPECT_EQ(Thrown([&] { args.NumberArg(4); }), 193);
  EXPECT_EQ(Thrown([&] { args.NumberArg(5); }), 214);
  EXPECT_EQ(ErrorMessage().str(), "Required argument 6 missing.");
  ClearError();
}

// A sym passes as a base matrix but not as a full matrix, so a function must ask for the base kind
// if it accepts both.
TEST_F(FunctionArgsTest, MatrixKinds) {
  AddMatrix("M", {{1, 2}, {3, 4}});
  page.Add("S", new TriangularMatrix(2));
  ArgList args(Call("m, s, 1"));
  EXPECT_NE(args.MatrixArg(0), nullptr);
  EXPECT_EQ(Thrown([&] { args.MatrixArg(1); }), 247);
  EXPECT_EQ(ErrorMessage().str(), "Sym sent to function which operates on a matrix.");
  ClearError();
  EXPECT_NE(args.BaseMatrixArg(1), nullptr);
  EXPECT_NE(args.SymArg(1), nullptr);
  EXPECT_EQ(Thrown([&] { args.VectorArg(0); }), 247);
  EXPECT_EQ(Thrown([&] { args.TextArg(2); }), 247);
  EXPECT_EQ(ErrorMessage().str(), "Scalar sent to function which operates on a string.");
  ClearError();
}

TEST_F(FunctionArgsTest, ElementTableClassifiesAndChecks) {
  auto* v = page.Add("V", new Vector(3, true));
  (*v)[0] = 1;
  (*v)[1] = 2;
  (*v)[2] = 3;
  {
    // The three elements of V set the table length. The text "12" is turned into a number because
    // its position asks for one, and "ab" stays text.
    ElementArgs table(Call("v, \"12\", \"ab\""), {kSpecNumber, kSpecNumber, kSpecText}, 1);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_EQ(table.Length(), 3);
    EXPECT_TRUE(table.IsVectorLike(0));
    EXPECT_TRUE(table.IsNumeric(1));
    EXPECT_EQ(table.Number(1), 12);
    EXPECT_TRUE(table.IsText(2));
    EXPECT_EQ(table.IntAt(2), kElementIntNA);
    // Loading row 2 moves the vector argument to its third element, so argument 0 now reads 3.
    table.Load(2);
    EXPECT_EQ(table.Number(0), 3);
    // There is no argument 5, so the fallback is returned.
    EXPECT_EQ(table.TextOr(5, "x").str(), "x");
  }
  struct Case { const char* arguments; int error; };
  // Two arguments against one specification, text that is not a number, and a matrix each have
  // their own code. These failures are left in the error state for the caller to check after
  // construction.
  const Case cases[] = {{"1, 2", 2111}, {"\"a\"", 194}, {"m", 500}};
  AddMatrix("M", {{1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ClearError();
    ElementArgs table(Call(c.arguments), {kSpecNumber}, 1);
    EXPECT_EQ(ErrorCode(), c.error);
  }
  ClearError();
}

}  // namespace
