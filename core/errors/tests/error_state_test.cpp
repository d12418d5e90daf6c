/*
 * Tests the life of a thread's error state: how codes and texts are set, replaced, extended,
 * cleared, saved and merged, and which codes resist. Tests on the fixture start with no error and
 * with the interface-thread flag set, so the cases that need a worker either clear that flag or
 * start a real thread.
 */
#include "core/errors/error_state.h"

#include <gtest/gtest.h>

#include <bit>
#include <thread>

#include "core/errors/tests/error_test_support.h"
#include "core/errors/error_codes.h"

using ErrorStateTest = ErrorProtocolTest;

// Runs without the fixture, so it has to zero the code itself at the end; no clearing call would
// do it, and the code would leak into other tests that also run without the fixture.
TEST(ErrorState, StickyCodeIgnoresSetAndClear) {
  ClearError();
  SetError(kErrSticky);
  SetError(6);
  EXPECT_EQ(ErrorCode(), kErrSticky);
  SetErrorText(8, "X", "");
  EXPECT_EQ(ErrorCode(), kErrSticky);
  ClearError();
  ClearReportedError();
  ClearErrorUnlessBreak();
  EXPECT_EQ(ErrorCode(), kErrSticky);
  CurrentErrorState().code = 0;  // only the owner of a sticky code may drop it
}

TEST_F(ErrorStateTest, SetReplacesAndClearEmptiesTexts) {
  SetErrorText(6, "X", "D");
  EXPECT_EQ(ErrorCode(), 6);
  // Setting a bare code also drops the old texts, so the name X cannot end up attached to code 8.
  SetError(8);
  EXPECT_EQ(ErrorCode(), 8);
  EXPECT_TRUE(CurrentErrorState().name.isNull());
  EXPECT_TRUE(CurrentErrorState().detail.isNull());
  SetErrorText(6, "X", "D");
  ErrorLineText() = "x = 1/0";
  ClearError();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(CurrentErrorState().name.isNull());
  EXPECT_TRUE(ErrorLineText().isNull());
}

// The line text is wiped only on the interface thread; elsewhere the code goes and the line text
// stays.
TEST_F(ErrorStateTest, ClearReportedErrorKeepsLineTextOffTheInterfaceThread) {
  CurrentThreadContext().isInterfaceThread = 0;
  SetError(6);
  ErrorLineText() = "line";
  ClearReportedError();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ErrorLineText(), "line");
  CurrentThreadContext().isInterfaceThread = 1;
  SetError(6);
  ClearReportedError();
  EXPECT_TRUE(ErrorLineText().isNull());
}

// Only the break survives this call; an ordinary code such as 15 is cleared.
TEST_F(ErrorStateTest, ClearErrorUnlessBreakKeepsTheBreak) {
  SetError(kErrUserBreak);
  ClearErrorUnlessBreak();
  EXPECT_EQ(ErrorCode(), kErrUserBreak);
  SetError(15);
  ClearErrorUnlessBreak();
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ErrorStateTest, SetErrorFromNATakesTheLowWordOnlyWhenNothingIsPending) {
  // The value is a quiet NaN with 52 in its low 32 bits, so it spreads through arithmetic as a NaN
  // while carrying an error code.
  const double coded = std::bit_cast<double>(0xFFF8000000000000ULL | 52u);
  EXPECT_EQ(SetErrorFromNA(coded), 52);
  EXPECT_EQ(SetErrorFromNA(std::bit_cast<double>(0xFFF8000000000000ULL | 15u)), 52);  // no overwrite
  ClearError();
  // A low word of all ones is not taken as a code, so nothing becomes pending.
  EXPECT_EQ(SetErrorFromNA(std::bit_cast<double>(0xFFF80000FFFFFFFFULL)), 0);
  SetErrorText(6, "N", "D");
  ClearError();
  // Planted by hand with no code pending, to show that taking a code from an NA leaves the texts
  // alone.
  CurrentErrorState().name = "kept";
  SetErrorFromNA(coded);
  EXPECT_EQ(CurrentErrorState().name, "kept");  // texts unchanged
}

// The first addition to an empty detail gets no leading blank; later ones are separated by one.
TEST_F(ErrorStateTest, AddErrorContextAppendsOnlyToAPendingError) {
  AddErrorContext("ignored");
  EXPECT_TRUE(CurrentErrorState().detail.isNull());
  SetError(15);
  AddErrorContext("in estimation");
  EXPECT_EQ(CurrentErrorState().detail, "in estimation");
  AddErrorContextIn("EQ01");
  EXPECT_EQ(CurrentErrorState().detail, "in estimation in \"EQ01\"");
}

TEST_F(ErrorStateTest, SaveClearsAndRestoreIsUnconditional) {
  SetErrorText(6, "X", "D");
  ErrorState saved;
  SaveError(saved);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(saved.code, 6);
  SetError(15);
  RestoreError(saved);
  EXPECT_EQ(ErrorCode(), 6);
  EXPECT_EQ(CurrentErrorState().name, "X");
  // Restoring an empty state overwrites too, so it clears the pending 6.
  RestoreError(ErrorState());
  EXPECT_EQ(ErrorCode(), 0);
}

// The holder sets the pending error aside, so cleanup starts with code 0. When its scope ends it
// puts back code, name and line text, and the 46 raised in between is lost.
TEST_F(ErrorStateTest, ErrorHolderKeepsTheFirstError) {
  SetErrorText(6, "X", "");
  ErrorLineText() = "line 3";
  {
    ErrorHolder hold;
    EXPECT_EQ(ErrorCode(), 0);
    SetError(46);  // cleanup fails as well
  }
  EXPECT_EQ(ErrorCode(), 6);
  EXPECT_EQ(CurrentErrorState().name, "X");
  EXPECT_EQ(ErrorLineText(), "line 3");
}

// With nothing to put back, the holder leaves the scope's own error pending.
TEST_F(ErrorStateTest, ErrorHolderWithoutErrorLetsTheScopesErrorSurvive) {
  {
    ErrorHolder hold;
    SetError(46);
  }
  EXPECT_EQ(ErrorCode(), 46);
}

// Each collecting call takes the pending error and clears it, so a loop can go on after a failure.
// Codes 64 and 67 merge into 65 without a name, while two 68 stay 68 and lose their name only when
// the names differ.
TEST_F(ErrorStateTest, ErrorCollectorMergesErrors) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> steps;  // code (0: step succeeds), name
    int code;
    const char* name;
  };
  const Case cases[] = {
      {"no error", {{0, ""}, {0, ""}}, 0, ""},
      {"one error", {{0, ""}, {64, ""}, {0, ""}}, 64, ""},
      {"same code keeps the first texts", {{15, "A"}, {15, "B"}}, 15, "A"},
      {"different codes give 65", {{64, "A"}, {67, ""}}, 65, ""},
      {"two 68 from different functions", {{68, "ARCSIN"}, {68, "LOG10"}}, 68, "More than one"},
      {"two 68 from one function", {{68, "ARCSIN"}, {68, "ARCSIN"}}, 68, "ARCSIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearError();
    {
      // The merged error appears only when the collector is destroyed, so its block has to end
      // before the checks.
      ErrorCollector collect;
      for (auto [code, name] : c.steps) {
        if (code) SetErrorText(code, name, "");
        collect.Collect();
        EXPECT_EQ(ErrorCode(), 0);  // the loop goes on
      }
    }
    EXPECT_EQ(ErrorCode(), c.code);
    EXPECT_EQ(CurrentErrorState().name, c.name);
  }
}

TEST_F(ErrorStateTest, WorkerThreadsHaveTheirOwnState) {
  SetError(6);
  int workerSaw = -1, workerAfter = -1;
  std::thread worker([&] {
    // Gives the thread a context of its own, so its error state starts at 0 and its 15 never
    // reaches the main thread's 6.
    ThreadContextScope scope;
    workerSaw = ErrorCode();
    SetError(15);
    workerAfter = ErrorCode();
    EXPECT_TRUE(scope.ownsContext());
  });
  worker.join();
  EXPECT_EQ(workerSaw, 0);
  EXPECT_EQ(workerAfter, 15);
  EXPECT_EQ(ErrorCode(), 6);
}
