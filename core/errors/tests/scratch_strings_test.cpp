/*
 * Tests the per-thread scratch strings and text buffer, and the status line functions. The scratch
 * tests each run on a new thread, so that the ring position and the buffer size start from their
 * initial values whatever ran before.
 */
#include "core/errors/scratch_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/errors/status_line.h"
#include "core/errors/tests/error_test_support.h"
#include "core/errors/thread_context.h"

namespace {
// Waits for the thread to end, so f may refer to the caller's locals.
template <class F>
void on_fresh_thread(F f) {
  std::thread t([&] {
    ThreadContextScope scope;
    f();
  });
  t.join();
}
}  // namespace

TEST(ScratchStrings, TheRingWrapsAfter96) {
  on_fresh_thread([] {
    std::vector<vstring*> handed;
    // The position moves on before a string is handed out, so call n returns ring[n mod 96]: call
    // 1 gives ring[1] and call 96 gives ring[0].
    for (int i = 0; i < 97; ++i) handed.push_back(&temp_vstring());
    ThreadContext& ctx = CurrentThreadContext();
    EXPECT_EQ(handed[0], &ctx.scratchRing[1]) << "the first call returns ring[1]";
    EXPECT_EQ(handed[95], &ctx.scratchRing[0]) << "the 96th returns ring[0]";
    EXPECT_EQ(handed[96], handed[0]) << "the 97th is the 1st again";
  });
}

TEST(ScratchStrings, AKeptStringIsOverwrittenAfterTheRingWraps) {
  on_fresh_thread([] {
    vstring& kept = temp_vstring();
    kept = "result";
    // These 95 calls take up the other slots; the next one comes back to the kept string.
    for (int i = 0; i < 95; ++i) temp_vstring() = "other";
    EXPECT_EQ(kept, "result");
    temp_vstring() = "later user";
    EXPECT_EQ(kept, "later user");
  });
}

TEST(ScratchStrings, ReserveFollowsItsGrowthRule) {
  on_fresh_thread([] {
    EXPECT_EQ(scratch_capacity(), 131040);
    std::strcpy(scratch_text(), "keep me");
    EXPECT_EQ(scratch_reserve(100, 0), 1);
    EXPECT_EQ(scratch_capacity(), 131040);
    // Needing exactly the capacity already forces growth, since the buffer must hold more than
    // that. A quarter, 131040 / 4 = 32760, beats the requested 0.
    EXPECT_EQ(scratch_reserve(131040, 0), 1);
    EXPECT_EQ(scratch_capacity(), 131040 + 32760);
    EXPECT_STREQ(scratch_text(), "keep me");
    // Growth is added to the needed size, not to the old capacity: 200000 + 1048576 = 1248576.
    EXPECT_EQ(scratch_reserve(200000, 1048576), 1);
    EXPECT_EQ(scratch_capacity(), 200000 + 1048576);
  });
}

TEST(ScratchStrings, ReserveBeyondTheLimitFailsAndKeepsTheBuffer) {
  on_fresh_thread([] {
    char* before = scratch_text();
    // One byte above the limit fails, and the same pointer afterwards shows that the old buffer
    // was kept.
    EXPECT_EQ(scratch_reserve(64000001, 0), 0);
    EXPECT_EQ(scratch_text(), before);
    EXPECT_EQ(scratch_capacity(), 131040);
  });
}

using StatusLineTest = ErrorProtocolTest;

namespace {
bool updates_allowed = true;
bool allowed() { return updates_allowed; }
}  // namespace

TEST_F(StatusLineTest, MessagesReachTheHostFromTheInterfaceThreadOnly) {
  show_status_message("Estimating");
  show_status_progress("50%", 0.5);
  ASSERT_EQ(host.statusTexts.size(), 2u);
  EXPECT_EQ(host.statusTexts[0], (std::pair<std::string, bool>{"Estimating", false}));
  EXPECT_EQ(host.statusTexts[1], (std::pair<std::string, bool>{"50%", true}));
  // The new thread's context is not marked as the interface thread, so both texts are dropped.
  on_fresh_thread([] {
    show_status_message("from a worker");
    show_status_progress("from a worker", 0);
  });
  EXPECT_EQ(host.statusTexts.size(), 2u);
}

TEST_F(StatusLineTest, FrozenScreenStopsMessagesButNotProgress) {
  set_screen_update_allowed_hook(allowed);
  updates_allowed = false;
  show_status_message("hidden");
  show_status_progress("shown", 0);
  // The hook is global and the fixture does not reset it; left installed, it would go on hiding
  // messages in later tests.
  set_screen_update_allowed_hook(nullptr);
  ASSERT_EQ(host.statusTexts.size(), 1u);
  EXPECT_EQ(host.statusTexts[0].first, "shown");
}
