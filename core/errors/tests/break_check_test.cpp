/*
 * Tests how a break reported by the UI host becomes the pending error of the interface thread,
 * unless a skip count, the pump guard, a deferred section or an earlier error stands in the way.
 */
#include "core/errors/break_check.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/errors/tests/error_test_support.h"
#include "core/errors/error_codes.h"

using BreakCheckTest = ErrorProtocolTest;

TEST_F(BreakCheckTest, ABreakBecomesCodeOne) {
  EXPECT_EQ(CheckBreak(), 0);
  host.breakNext = true;
  EXPECT_EQ(CheckBreak(), kErrUserBreak);
  EXPECT_EQ(ErrorCode(), kErrUserBreak);
  EXPECT_EQ(PumpGuard, 0);
}

TEST_F(BreakCheckTest, OnlyTheInterfaceThreadPolls) {
  // Starting from -1 lets the final 0 prove that the worker really made the call.
  int result = -1;
  std::thread worker([&] {
    ThreadContextScope scope;
    result = CheckBreak();
  });
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(host.breakPolls, 0);
}

TEST_F(BreakCheckTest, SkipCountAndGuardPreventPolling) {
  BreakSkipCount = 2;
  host.breakNext = true;
  // Each call uses up one skip (2, 1, 0) without asking the host, so the break armed above is
  // still waiting for the last call.
  EXPECT_EQ(CheckBreak(), 0);
  EXPECT_EQ(CheckBreak(), 0);
  EXPECT_EQ(host.breakPolls, 0);
  EXPECT_EQ(BreakSkipCount, 0);
  PumpGuard = 1;
  EXPECT_EQ(CheckBreak(), 0);
  EXPECT_EQ(host.breakPolls, 0);
  PumpGuard = 0;
  EXPECT_EQ(CheckBreak(), kErrUserBreak);
}

TEST_F(BreakCheckTest, PassesTheAllowedMessage) {
  CheckBreak(15);
  EXPECT_EQ(host.lastAllowedMessage, 15);
}

TEST_F(BreakCheckTest, DeferredSectionsRaiseTheBreakWhenTheyEnd) {
  {
    // The break is only noted while the depth is above zero; leaving the inner scope must not
    // raise it, leaving the outer one does.
    BreakDeferScope outer;
    {
      BreakDeferScope inner;
      host.breakNext = true;
      EXPECT_EQ(CheckBreak(), 0);
      EXPECT_EQ(BreakPending, 1);
    }
    EXPECT_EQ(ErrorCode(), 0) << "still inside the outer section";
  }
  EXPECT_EQ(ErrorCode(), kErrUserBreak);
  EXPECT_EQ(BreakPending, 0);
}

TEST_F(BreakCheckTest, ABreakWhileAnErrorIsPendingChangesNothing) {
  SetError(15);
  host.breakNext = true;
  EXPECT_EQ(CheckBreak(), 15);
  ++BreakDeferDepth;
  host.breakNext = true;
  CheckBreak();
  // With 15 pending the deferred break is not even noted, so ending the section has nothing to
  // raise.
  EXPECT_EQ(BreakPending, 0);
  BreakDeferEnd();
  EXPECT_EQ(ErrorCode(), 15);
}

TEST_F(BreakCheckTest, ABreakStopsIdleParallelWorkers) {
  ErrorState idle, failed;
  failed.code = 15;
  WorkerErrorStates[0] = &idle;
  WorkerErrorStates[3] = &failed;
  ParallelRegionCount = 1;
  host.breakNext = true;
  CheckBreak();
  // The fixture does not reset the region count or the worker slots, and the slots point at locals
  // of this test.
  ParallelRegionCount = 0;
  WorkerErrorStates[0] = nullptr;
  WorkerErrorStates[3] = nullptr;
  EXPECT_EQ(idle.code, kErrUserBreak);
  EXPECT_EQ(failed.code, 15);
  EXPECT_EQ(ErrorCode(), kErrUserBreak);
}
