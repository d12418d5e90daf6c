/*
 * Checks the loop test and the call and flow stacks directly, then runs whole small programs
 * through the fixture's RunText. Output is compared in session.text and errors in box.messages,
 * and RunText answers false when a program met an error. The programs cover loop forms, returns
 * out of loops, argument passing, error counting and local subroutines.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "lang/command/control_flow.h"
#include "lang/command/tests/program_run_fixture.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The limit itself still belongs to the loop, in both directions. With a step of 0 the loop goes
// on only while the value equals the limit: 3 to 3 continues, 2 to 3 is done.
TEST(NumericForDone, ComparesInTheDirectionOfTheStep) {
  const struct {
    double value, limit, step;
    bool done;
  } cases[] = {
      {1, 3, 1, false}, {3, 3, 1, false}, {4, 3, 1, true},   {5, 3, -1, false},
      {3, 3, -1, false}, {2, 3, -1, true}, {3, 3, 0, false}, {2, 3, 0, true},
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(numeric_for_done(c.value, c.limit, c.step), c.done) << c.value << " " << c.limit << " " << c.step;
    EXPECT_EQ(ErrorCode(), 0);
  }
}

TEST(NumericForDone, MissingValuesEndTheLoopWithAnError) {
  for (const auto& [v, l, s] : {std::tuple{dNA, 3.0, 1.0}, std::tuple{1.0, dNA, 1.0}, std::tuple{1.0, 3.0, dNA},
                                std::tuple{1.0, std::nan(""), 1.0}}) {
    ClearError();
    // A missing start, limit or step must end the loop, since comparing it would give no usable
    // answer; a plain NaN is treated like dNA.
    EXPECT_TRUE(numeric_for_done(v, l, s));
    EXPECT_EQ(ErrorCode(), kErrIllegalLoopCounter);
  }
  ClearError();
}

TEST(CallStack, PopFreesOwnedArgumentsAndLocalObjects) {
  CallStack calls;
  CallRecord& call = calls.Push();
  auto* owned = new Scalar(2.0);
  call.arguments.push_back(ObjectRef{owned, 1});
  call.localObjects.push_back(new Scalar(3.0));
  EXPECT_EQ(calls.Count(), 1);
  calls.Pop();  // must not leak (checked by the sanitizer build)
  EXPECT_EQ(calls.Count(), 0);
  // Top gives null on an empty stack, so callers have to test it before use.
  EXPECT_EQ(calls.Top(), nullptr);
}

TEST(FlowStack, PushPopOrder) {
  FlowStack flow;
  FlowEntry a;
  a.kind = kStmtFor;
  FlowEntry b;
  b.kind = kStmtIf;
  flow.Push(a);
  flow.Push(b);
  EXPECT_EQ(flow.Top()->kind, kStmtIf);
  flow.Pop();
  EXPECT_EQ(flow.Top()->kind, kStmtFor);
  flow.Clear();
  EXPECT_EQ(flow.Count(), 0);
}

using ControlFlowRun = ProgramRunTest;

// The cases sit at the edges. A loop that never runs leaves its start value, 3. With two variables
// each pass takes two words, so r has no partner and %b is empty. After 1 to 3 the counter stands
// at 4, the first value past the limit, also when it is a scalar object.
TEST_F(ControlFlowRun, LoopForms) {
  const struct {
    const char* program;
    const char* output;
  } cases[] = {
      {"for !i = 3 to 1\nlogmsg x\nnext\nlogmsg end {!i}\n", "end 3\n"},
      {"for !i = 2 to 3 step 0\nlogmsg x\nnext\nlogmsg done\n", "done\n"},
      {"for !i = 1 to 2 step 0.5\nlogmsg {!i}\nnext\n", "1\n1.5\n2\n"},
      {"for %a %b p q r\nlogmsg [{%a}][{%b}]\nnext\n", "[p][q]\n[r][]\n"},
      {"!i = 0\nwhile !i < 5\n!i = !i + 1\nif !i = 3 then\nexitloop\nendif\nwend\nlogmsg {!i}\n", "3\n"},
      {"scalar k = 0\nfor k = 1 to 3\nnext\n= k\n", "Scalar K = 4\n"},
  };
  for (const auto& c : cases) {
    // Output piles up across runs, so it is emptied before each program.
    session.text.clear();
    EXPECT_TRUE(RunText(c.program)) << c.program;
    EXPECT_EQ(session.text, c.output) << c.program;
  }
  EXPECT_TRUE(box.messages.empty());
}

// RETURN leaves a FOR and a WHILE unfinished. They must not disturb the caller's own loop, which
// still makes its two passes and ends with !j at 3.
TEST_F(ControlFlowRun, ReturnFromNestedLoopsGoesBackToTheCaller) {
  const char* program =
      "subroutine s\nfor !i = 1 to 3\nwhile 1\nreturn\nwend\nnext\nendsub\n"
      "call s\nlogmsg back\nfor !j = 1 to 2\ncall s\nnext\nlogmsg j {!j}\n";
  EXPECT_TRUE(RunText(program));
  EXPECT_EQ(session.text, "back\nj 3\n");
}

// Both arguments are computed values without a name. The expression inside the subroutine makes
// another such value, 300, which must not overwrite the 2 and the 10.
TEST_F(ControlFlowRun, TemporaryScalarArgumentsKeepTheirValues) {
  const char* program =
      "subroutine show(scalar !a, scalar !b)\n= 100 + 200\nlogmsg {!a} {!b}\nendsub\ncall show(1 + 1, 2 * 5)\n";
  EXPECT_TRUE(RunText(program));
  EXPECT_EQ(session.text, "Scalar  = 300\n2 10\n");
}

TEST_F(ControlFlowRun, ArgumentErrors) {
  const struct {
    const char* program;
    int code;
    const char* text;
  } cases[] = {
      {"subroutine s(scalar !a)\nendsub\ncall s\n", kErrMoreArguments, "More arguments required"},
      {"subroutine s(scalar !a)\nendsub\ncall s(1, 2)\n", kErrTooManyArguments, "Too many arguments"},
      {"subroutine s(matrix m)\nendsub\ncall s(1)\n", kErrTypeMismatch, "at argument 1"},
      {"subroutine s(%t)\nendsub\nmatrix(1,1) m\ncall s(m)\n", kErrTypeMismatch, "at argument 1"},
      {"call missing\n", kErrUndefinedRoutine, "MISSING"},
      {"exitloop\n", kErrExitOutsideLoop, "Break encountered"},
      {"for !i = 1 to 2\n", kErrUnterminated, "For"},
      {"!n = NA\nfor !i = 1 to !n\nnext\n", kErrIllegalLoopCounter, "Illegal loop counter"},
  };
  for (const auto& c : cases) {
    box.messages.clear();
    EXPECT_FALSE(RunText(c.program)) << c.program;
    // An assertion rather than an expectation, because the next line reads the first message.
    ASSERT_EQ(box.messages.size(), 1u) << c.program;
    EXPECT_NE(box.messages[0].find(c.text), std::string::npos) << box.messages[0];
  }
}

TEST_F(ControlFlowRun, ErrorsBelowTheMaximumAreCountedAndTheRunGoesOn) {
  // The first error is counted and "on" is still logged; the second reaches 2 and stops the run
  // before "off". RunText answers false.
  EXPECT_FALSE(RunText("setmaxerrs 2\nx = nothing\nlogmsg on\ny = nothing\nlogmsg off\n"));
  EXPECT_EQ(session.text, "on\n");
  // Each error is shown; the second reaches the maximum and stops the run.
  ASSERT_EQ(box.messages.size(), 2u);
  // The box also records the program line of each error, here in upper case.
  EXPECT_NE(box.lines[0].find("X = NOTHING"), std::string::npos);
  EXPECT_NE(box.lines[1].find("Y = NOTHING"), std::string::npos);
}

TEST_F(ControlFlowRun, LocalSubroutineVariablesAndObjectsStayInside) {
  const char* program =
      "subroutine local s\n!v = 5\nscalar inner = 2\nlogmsg {!v}\nendsub\n!v = 1\ncall s\nlogmsg {!v}\n";
  EXPECT_TRUE(RunText(program));
  // The subroutine sees its own !v, 5, and the caller's !v is still 1 after the call.
  EXPECT_EQ(session.text, "5\n1\n");
  EXPECT_EQ(context.Page().FindObject("INNER"), nullptr);
}

TEST_F(ControlFlowRun, ProgramArguments) {
  // %0 is the first argument, not the name of the program.
  EXPECT_TRUE(RunText("logmsg {%0}-{%1}\n", {"first", "second"}));
  EXPECT_EQ(session.text, "first-second\n");
}

}  // namespace
