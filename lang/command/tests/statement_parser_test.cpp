/*
 * Parses single statements and compares the resulting node tree, written as text, together with
 * the pending error code. The table goes through the fixture's Tree; tests that look at node
 * fields call SetLine, Reset, Parse and TakeResult in that order, the last of which hands the tree
 * to the caller. Errors stay pending between calls and make node building drop children, so tests
 * clear them before the next statement. The last tests call the node functions directly, without
 * scanner or parser.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "lang/command/tests/language_fixture.h"

namespace {

class ParserTest : public LanguageTest {
protected:
  // Only registered names can be assigned to: "m(2,3) = 5" parses, while "x = 1" fails with 169.
  void SetUp() override {
    LanguageTest::SetUp();
    env.AddObject("M", 41);
    env.AddObject("V", 42);
    env.AddObject("EQ1", 3);
    // This fixes the class of M.@BAR for the table, where it is accepted with two arguments and
    // rejected with one.
    env.members["M.@BAR"] = kTokFMember;
  }
};

// In the tree text a node is its kind number followed by its children in brackets, while names and
// numbers stand bare. A star marks a name that a statement may create, and a number after a colon
// is its declared type.
struct TreeCase {
  const char* text;
  const char* tree;  // "FAIL" when the parse fails
  int error;         // pending error code afterwards
};

class ParserCases : public ParserTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(ParserCases, TreeAndError) {
  EXPECT_EQ(Tree(GetParam().text), GetParam().tree) << GetParam().text;
  // Checked apart from the tree, because a statement can be accepted with an error pending: an
  // unclosed string gives "(267)" and leaves 102.
  EXPECT_EQ(ErrorCode(), GetParam().error) << GetParam().text;
}

// Binary operators group from the left, powers too: 2^3^2 is (2^3)^2, or 64, not 512. Unary minus
// binds tighter than the power, NOT tighter than comparison, and AND tighter than OR, so "not a =
// b" compares (not a) with b. Inside an expression "=" and "==" build the same node 271. For a
// member the member name comes first, then the object, then the arguments. Brackets that follow a
// complete value wrap it in an index node 259, so "= eq1.@r2(1)(2)" has the 1 as argument and the
// 2 as index.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParserCases,
    ::testing::Values(
        TreeCase{"", "(290)", 0},
        TreeCase{"  ' comment only", "(290)", 0},
        TreeCase{"m", "M*", 0},
        TreeCase{"newname", "NEWNAME*", 0},
        TreeCase{"!x = 1", "(61 !X* 1)", 0},
        TreeCase{"MATRIX(2,3) m", "(279 M*:1406 2 3)", 0},
        TreeCase{"vector(4) w", "(279 W*:1402 4)", 0},
        TreeCase{"MATRIX m = 1", "(61 M*:1406 1)", 0},
        TreeCase{"MATRIX(2) v = 3", "(61 (279 V*:1406 2) 3)", 0},
        TreeCase{"string s = \"x\"", "(61 S*:1428 \"x\")", 0},
        // The value comes before the indices.
        TreeCase{"m(2,3) = 5", "(61 M* 5 2 3)", 0},
        TreeCase{"v(2) = -1", "(61 V* (1624 1) 2)", 0},
        TreeCase{"m(2)", "FAIL", 14},
        // Without the rewrite of prepared lines a leading minus binds tighter than the power.
        TreeCase{"= -2^2", "(267 (94 (1624 2) 2))", 0},
        TreeCase{"= 1+2*3", "(267 (43 1 (42 2 3)))", 0},
        TreeCase{"= 8/2/2", "(267 (47 (47 8 2) 2))", 0},
        TreeCase{"= 8-2-2", "(267 (45 (45 8 2) 2))", 0},
        TreeCase{"= 2^3^2", "(267 (94 (94 2 3) 2))", 0},
        TreeCase{"= 1 < 2 < 3", "(267 (274 (274 1 2) 3))", 0},
        TreeCase{"= a = b", "(267 (271 A B))", 0},
        TreeCase{"!x = a == b", "(61 !X* (271 A B))", 0},
        TreeCase{"= not a = b", "(267 (271 (277 A) B))", 0},
        TreeCase{"= a or b and c", "(267 (275 A (276 B C)))", 0},
        TreeCase{"= a and b or c", "(267 (275 (276 A B) C))", 0},
        TreeCase{"= a + b > c * d", "(267 (273 (43 A B) (42 C D)))", 0},
        TreeCase{"= a >= b <> c", "(267 (272 (269 A B) C))", 0},
        TreeCase{"= -x(2)", "(267 (1624 (259 X 2)))", 0},
        TreeCase{"= +x", "(267 X)", 0},
        TreeCase{"= - - x", "(267 (1624 (1624 X)))", 0},
        TreeCase{"= 2*-3", "(267 (42 2 (1624 3)))", 0},
        TreeCase{"= m(1,2)(3)", "(267 (259 (259 M 1 2) 3))", 0},
        TreeCase{"= (1+2)(3)", "(267 (259 (43 1 2) 3))", 0},
        TreeCase{"= @abs(x, y)", "(267 (700 X Y))", 0},
        TreeCase{"= @abs(1, 2, 3)(1)", "(267 (259 (700 1 2 3) 1))", 0},
        TreeCase{"= @abs()", "FAIL", 14},
        TreeCase{"= @abs", "FAIL", 14},
        TreeCase{"= @pi", "(267 (845))", 0},
        TreeCase{"= \"ab\"\"c\"", "(267 \"ab\"c\")", 0},
        TreeCase{"FOR !i = 1 TO 10 STEP 2", "(282 !I 1 10 2)", 0},
        TreeCase{"FOR !i = 1 TO 10", "(282 !I 1 10)", 0},
        TreeCase{"FOR !i = 1 TO 10 x", "FAIL", 14},
        TreeCase{"FOR !i = 1 STEP 2 TO 10", "FAIL", 14},
        TreeCase{"FOR %s a b", "(282 \"%s\" \"a b\")", 0},
        TreeCase{"FOR %s", "FAIL", 14},
        TreeCase{"IF x > 0 THEN", "(283 (273 X 0))", 0},
        TreeCase{"IF x > 0", "FAIL", 14},
        TreeCase{"IF x > 0 THEN y = 1", "FAIL", 14},
        TreeCase{"WHILE !i < 3", "(289 (274 !I 3))", 0},
        TreeCase{"ELSE", "(1201)", 0},
        TreeCase{"endif", "(1202)", 0},
        TreeCase{"NEXT", "(1206)", 0},
        TreeCase{"CALL f", "(281 F)", 0},
        TreeCase{"CALL f(1, 2)", "(281 F 1 2)", 0},
        TreeCase{"CALL f()", "FAIL", 14},
        TreeCase{"rnorm(m)", "(626 M)", 0},
        TreeCase{"matplace(m, v, 1, 1)", "(634 M V 1 1)", 0},
        TreeCase{"rnorm", "FAIL", 14},
        TreeCase{"= eq1.@coefs(2)", "(267 (259 (264 @COEFS EQ1) 2))", 0},
        // A name followed by "." cannot begin a statement.
        TreeCase{"eq1.@coefs(2)", "FAIL", 14},
        TreeCase{"= eq1.@r2", "(267 (263 @R2 EQ1))", 0},
        TreeCase{"= eq1.@r2(1)", "(267 (263 @R2 EQ1 1))", 0},
        TreeCase{"= eq1.@r2(1)(2)", "(267 (259 (263 @R2 EQ1 1) 2))", 0},
        TreeCase{"= eq1.@r2(1, 2)", "FAIL", 14},
        TreeCase{"= m.foo(3)", "(267 (263 FOO M 3))", 0},
        TreeCase{"= m.foo", "FAIL", 14},
        TreeCase{"= m.@bar(1, 2)", "(267 (265 @BAR M 1 2))", 0},
        TreeCase{"= m.@bar(1)", "FAIL", 14},
        TreeCase{"= @coefs", "(267 (264 @COEFS))", 0},
        TreeCase{"(1)", "FAIL", 14},
        TreeCase{"= 1 2", "FAIL", 14},
        TreeCase{"= 1 +", "FAIL", 14},
        TreeCase{"x = 1", "FAIL", 169},
        TreeCase{"m = nrnd", "FAIL", 14},
        TreeCase{"= (1", "FAIL", 23},
        TreeCase{"= 1; 2", "FAIL", 14},
        // The scan error stays pending: the statement is accepted but its tree is incomplete.
        TreeCase{"= \"abc", "(267)", 102},
        TreeCase{"= 1\n= 2", "FAIL", 14}));

// The prepared line reads "= 0-2^2", so the power is taken first: 0 - 4 is -4. After "*" no zero
// is added and the minus stays with the 2, giving 3 * (-2)^2, or 12.
TEST_F(ParserTest, PreparedDisplayOfMinusPowerIsMinusFour) {
  EXPECT_EQ(Tree("= -2^2", true), "(267 (45 0 (94 2 2)))");
  EXPECT_EQ(Tree("=3*-2^2", true), "(267 (42 3 (94 (1624 2) 2)))");
}

// A brace reference that cannot be resolved (unmatched, or a name too long for its buffer) is
// reported by the substitution; the statement then fails with that error, never silently.
TEST_F(ParserTest, BraceSubstitutionErrorStopsTheStatement) {
  env.braceError = 2119;
  EXPECT_EQ(Tree("= {%a} + 1", true), "FAIL");
  // The code must still be the substitution's own; the failed parse may not replace it with a
  // syntax error.
  EXPECT_EQ(ErrorCode(), 2119);
}

TEST_F(ParserTest, ForLoopMarksItsVariableAsHavingAValue) {
  ASSERT_EQ(Tree("FOR !i = 1 TO 3"), "(282 !I 1 3)");
  const SymbolRecord* s = symbols.FindSymbol(vstring("!I"));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->flags & kSymbolHasValue);
  EXPECT_FALSE(symbols.FindSymbol(vstring("!J")));
}

TEST_F(ParserTest, NameLeafFields) {
  scanner.SetLine(vstring("m"), false);
  scanner.Reset();
  ASSERT_EQ(parser.Parse(&scanner), 0);
  // Ownership of the tree passes to the caller here, so the parser has nothing left to give on the
  // second call below.
  std::unique_ptr<Node> root = parser.TakeResult();
  EXPECT_EQ(root->kind, kNodeName);
  EXPECT_EQ(root->create_flag, 1);
  // Without a declaration word the declared type repeats the node kind; "MATRIX m = 1" would carry
  // 1406 instead.
  EXPECT_EQ(root->declared_type, kNodeName);
  EXPECT_EQ(root->symbol, symbols.FindSymbol(vstring("M")));
  EXPECT_EQ(parser.TakeResult(), nullptr);  // taken once
}

// Depth 2 gives "= ((1))".
std::string nested_display(int depth) {
  return "= " + std::string(static_cast<size_t>(depth), '(') + "1" + std::string(static_cast<size_t>(depth), ')');
}

// Each open parenthesis occupies room on the parser's own stack until it is closed, so depth is
// bounded there. Parentheses leave no node behind, which is why the tree at depth 146 is the same
// as for "= 1". A change to the grammar or the stack size can move this limit.
TEST_F(ParserTest, StackLimitAllows146NestedParenthesesAndNot147) {
  EXPECT_EQ(Tree(nested_display(146)), "(267 1)");
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Tree(nested_display(147)), "FAIL");
  EXPECT_EQ(ErrorCode(), kErrSyntax);
  ClearError();
  // Far deeper input fails the same way instead of exhausting the machine stack.
  EXPECT_EQ(Tree(nested_display(100000)), "FAIL");
}

// The count belongs to the latest parse, not to the parser's lifetime: it is 1 after the bad
// statement and 0 after the good one.
TEST_F(ParserTest, SyntaxErrorIsCountedAndTheNextStatementParsesAfresh) {
  EXPECT_EQ(Tree("= 1 +"), "FAIL");
  EXPECT_EQ(parser.ErrorCount(), 1);
  // With the error still pending, make_node would drop the children and the next tree would come
  // out incomplete.
  ClearError();
  EXPECT_EQ(Tree("= 1 + 2"), "(267 (43 1 2))");
  EXPECT_EQ(parser.ErrorCount(), 0);
  // Overflow is no syntax error of the statement's form.
  EXPECT_EQ(Tree(std::string("= ") + std::string(200, '(') + "1" + std::string(200, ')')), "FAIL");
  EXPECT_EQ(parser.ErrorCount(), 0);
}

// A null scanner must come back as a failed parse with a pending error, so the caller can go on.
TEST_F(ParserTest, NoScannerIsAnErrorNotAnExit) {
  EXPECT_EQ(parser.Parse(nullptr), 1);
  EXPECT_EQ(ErrorCode(), kErrInternal);
}

TEST(NodeOperations, ChildrenAreDroppedWhileAnErrorIsPending) {
  // There is no fixture here to reset state, so an error left by an earlier test has to be cleared
  // first.
  ClearError();
  SetError(23);
  std::unique_ptr<Node> n = make_node('+', make_number_node(1), make_number_node(2));
  EXPECT_EQ(n->ChildCount(), 0);
  EXPECT_EQ(n->children, nullptr);
  // The child is handed over by value and does not appear in the node, so the caller cannot get it
  // back after such a failure.
  std::unique_ptr<Node> m = make_member_node(kNodeMatrixMember, nullptr, make_leaf(kNodeName, nullptr, 0, 0));
  EXPECT_EQ(m->children, nullptr);
  ClearError();
  m = make_member_node(kNodeMatrixMember, nullptr, nullptr);
  ASSERT_NE(m->children, nullptr);  // a member node always has its array
  EXPECT_EQ(m->ChildCount(), 0);
}

// Arguments arrive as links nested to the left, ((1, 2), 3), and attach_arguments must flatten
// them into children in source order. The list is moved in, so the call node owns them afterwards.
TEST(NodeOperations, TakeChildAndArguments) {
  ClearError();
  std::unique_ptr<Node> list = make_node(kNodeArgumentLink, make_node(kNodeArgumentLink, make_number_node(1),
                                                                      make_number_node(2)),
                                         make_number_node(3));
  std::unique_ptr<Node> call = make_node(700);
  attach_arguments(*call, std::move(list));
  ASSERT_EQ(call->ChildCount(), 3);
  EXPECT_EQ(node_text(*call), "(700 1 2 3)");
  // The child is moved out and its slot stays behind as null, so the other arguments keep their
  // positions.
  std::unique_ptr<Node> second = take_child(*call, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->number, 2);
  EXPECT_EQ(call->Child(1), nullptr);
  // Indices start at 0 but the error names arguments from 1: index 3 of a three-argument call is
  // reported as "Argument 4".
  EXPECT_EQ(take_child(*call, 3), nullptr);
  EXPECT_EQ(ErrorCode(), 214);
  EXPECT_EQ(CurrentErrorState().name, "Argument 4");
  ClearError();
}

}  // namespace
