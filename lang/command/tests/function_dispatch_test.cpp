/*
 * Builds function nodes by hand and sends them to the dispatcher, which lets the tests use ids and
 * argument counts directly without going through the parser. The checks cover constants, ids that
 * give no value, argument limits, ids that nobody serves, and handlers registered from outside.
 * Results come back as references whose owned field tells whether the caller has to release them.
 */
#include <cmath>
#include <numbers>

#include "core/errors/error_codes.h"
#include "lang/command/function_dispatch.h"
#include "lang/command/tests/matrix_eval_fixture.h"

namespace {

using FunctionDispatchTest = MatrixEvalTest;

// The arguments are the numbers 1 to n, enough to test counts without any objects on the page.
std::unique_ptr<Node> call(int id, int arguments) {
  std::unique_ptr<Node> node = make_node(id);
  for (int i = 0; i < arguments; ++i) append_child(*node, make_number_node(i + 1));
  return node;
}

TEST_F(FunctionDispatchTest, Constants) {
  const double pi = Number("@pi");
  EXPECT_EQ(pi, std::numbers::pi);
  ObjectRef r = Eval("@pi");
  // The number sits in the shared scalar ring and is not owned, so the caller has nothing to
  // release.
  EXPECT_EQ(r.owned, 0);
  EXPECT_TRUE(in_scalar_ring(r.obj));
  // 845 is the id of @pi; surplus arguments to a constant are ignored, not counted as an error.
  auto withArguments = call(845, 2);
  EXPECT_EQ(object_ref_scalar(dispatch_function(*withArguments)), std::numbers::pi);
  EXPECT_NEAR(object_ref_scalar(dispatch_function(*call(806, 0))), std::log(2 * std::numbers::pi), 1e-15);
}

// A null object with error code 0 is a valid outcome for these ids, so callers cannot take null
// alone as a sign of failure.
TEST_F(FunctionDispatchTest, IdsWithoutValue) {
  for (int id : {1382, 1434, 1748, 1749, 1750, 1772, 1784, 1787}) {
    SCOPED_TRACE(id);
    ObjectRef r = dispatch_function(*call(id, 0));
    EXPECT_EQ(r.obj, nullptr);
    EXPECT_EQ(ErrorCode(), 0);
  }
  EXPECT_EQ(Eval("@runpath").obj, nullptr);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(FunctionDispatchTest, ArgumentCountErrors) {
  struct Case { int id; int arguments; int error; };
  // Error 215 means too few and 216 too many. Together the rows show that 1204 takes exactly one
  // argument and 1730 exactly three, that 1728 needs at least two and 1731 at least one, and that
  // 1729 accepts no more than two.
  const Case cases[] = {
      {1204, 0, 215}, {1204, 2, 216}, {1731, 0, 215}, {1728, 1, 215}, {1729, 3, 216},
      {1730, 2, 215}, {1730, 4, 216}, {1204, 1, 0},   {1728, 2, 0},   {1730, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " with " << c.arguments);
    ClearError();
    auto node = call(c.id, c.arguments);
    ObjectRef r = dispatch_function(*node);
    EXPECT_EQ(ErrorCode(), c.error);
    object_ref_release(r);
  }
  ClearError();
  auto node = call(1204, 2);
  dispatch_function(*node);
  EXPECT_EQ(ErrorMessage().str(), "Too many arguments");
  ClearError();
  auto few = call(1730, 1);
  dispatch_function(*few);
  EXPECT_EQ(ErrorMessage().str(), "More arguments required");
}

// Operators and element references go through evaluate_node but report surplus children with the
// same 216 as functions do.
TEST_F(FunctionDispatchTest, TooManyOperands) {
  auto node = call('+', 3);
  evaluate_node(*node);
  EXPECT_EQ(ErrorCode(), 216);
  ClearError();
  auto element = call(kNodeElementRef, 4);
  evaluate_node(*element);
  EXPECT_EQ(ErrorCode(), 216);
}

// 1406 belongs to the word MATRIX in the statement keywords, which is no function. The detail text
// carries the id so that the message shows which node was met.
TEST_F(FunctionDispatchTest, UnservedIdsAreInvalidNodes) {
  auto declarationWord = call(1406, 0);
  dispatch_function(*declarationWord);
  EXPECT_EQ(ErrorCode(), kErrInvalidNode);
  EXPECT_EQ(CurrentErrorState().detail, "- node type(1406)");
  EXPECT_EQ(ErrorMessage().str(), "Matrix parse tree contains invalid node - node type(1406).");
  ClearError();
  dispatch_function(*call(1201, 1));  // ELSE reaching evaluation
  EXPECT_EQ(ErrorCode(), kErrInvalidNode);
}

// Answers with the number of arguments it received, which proves that the node reached this
// handler intact. The value lives in the scalar ring, hence owned is 0.
ObjectRef fixed_answer(Node& node) { return ObjectRef{scalar_ring_next(node.ChildCount()), 0}; }

TEST_F(FunctionDispatchTest, RegisteredFamiliesReceiveTheirIds) {
  dispatch_function(*call(1406, 0));  // the built-in families are in place from here on
  ClearError();
  // The registrations outlast this test, so both handlers are saved here and put back at the end.
  // They are saved separately because the two ids may have different ones.
  const FunctionHandler rowPctiles = registered_function_handler(1649);
  const FunctionHandler rowRanks = registered_function_handler(1651);
  register_function_family({1649, 1651}, fixed_answer);
  EXPECT_EQ(object_ref_scalar(dispatch_function(*call(1649, 2))), 2);
  // This goes through the parser as well, so it also ties the written name to id 1651.
  EXPECT_EQ(Number("@rowranks(1, 2, 3)"), 3);
  // A null handler withdraws the family, and its ids then fail like any id that nobody serves.
  register_function_family({1649, 1651}, nullptr);
  dispatch_function(*call(1649, 1));
  EXPECT_EQ(ErrorCode(), kErrInvalidNode);
  ClearError();
  register_function_family({1649}, rowPctiles);
  register_function_family({1651}, rowRanks);
}

}  // namespace
