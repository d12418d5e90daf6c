/*
 * Checks how progress is worded, how often it is drawn and which thread draws it, using a host
 * that records what it receives. Updates on the interface thread reach the host directly once
 * their interval has passed. Those from a worker are dropped, or queued for
 * serve_interface_requests when serving is switched on. ParallelProgress is tested for its
 * counters and for the placeholders that turn them into text.
 */
#include "lang/command/status_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/errors/thread_context.h"
#include "lang/command/interface_requests.h"
#include "platform/ui/ui_host.h"

namespace {

// The status texts and progress the UI host receives.
struct ProgressFixture : ::testing::Test {
  void SetUp() override {
    // The mark belongs to the current thread, so workers started by a test do not carry it.
    CurrentThreadContext().isInterfaceThread = 1;
    SetUiHost(&host);
  }
  // The host is a member of the fixture and dies with it, so the global pointer must not outlast
  // the test.
  void TearDown() override { SetUiHost(nullptr); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& [text, immediate] : host.statusTexts) texts.push_back(text);
    return texts;
  }
  RecordingUiHost host;
};

// The index counts from 0, so 11 is shown as 12, but the percentage uses the 11 finished units:
// 489 of 500 is 97.8, cut to 97.
TEST(ProgressText, CountOfTotalWithPercentRemaining) {
  EXPECT_EQ(progress_text(11, 500, "Iteration ", "", true), "Iteration 12 of 500 (97% remaining)");
  EXPECT_EQ(progress_text(11, 500, "Iteration ", " ...", false), "Iteration 12 ...");
  EXPECT_EQ(progress_text(4, 0, "Step ", "", true), "Step 5");  // no total: only the count
}

TEST_F(ProgressFixture, UpdateDrawsOnlyAfterTheInterval) {
  ProgressScope scope;
  progress_begin(scope);
  int64_t last = progress_clock_ms();
  progress_update(&scope, 1, 10, last, "R ", "", true);
  EXPECT_TRUE(Texts().empty());
  // Moving the last draw back by 1000 ms makes the next update due without sleeping.
  last -= 1000;
  progress_update(&scope, 1, 10, last, "R ", "", true);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "R 2 of 10 (90% remaining)");
  EXPECT_EQ(host.progress, std::vector<int>{10});
  EXPECT_TRUE(scope.rangeSet);
  progress_end(scope);
  EXPECT_FALSE(scope.active);
}

TEST_F(ProgressFixture, WorkerThreadsDrawNothing) {
  std::thread worker([] {
    int64_t last = 0;
    progress_update(nullptr, 1, 10, last, "W ", "", true);
    progress_percent(1, 10, last, "W ");
    // A dropped update must not move the caller's clock either.
    EXPECT_EQ(last, 0);
  });
  worker.join();
  EXPECT_TRUE(Texts().empty());
}

// A worker's texts wait, in order, for the interface thread's next serve; the worker never
// waits for the interface thread.
TEST_F(ProgressFixture, WorkerTextsArePostedToTheServingInterfaceThread) {
  set_interface_requests_served(true);
  std::thread worker([] {
    int64_t last = 0;
    progress_update(nullptr, 1, 10, last, "W ", "", true);
    EXPECT_GT(last, 0);
    // Zero makes the next call due at once, whatever the time of the previous one.
    last = 0;
    progress_percent(1, 4, last, "P ");
    check_user_break(true);
  });
  worker.join();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(serve_interface_requests(), 3);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"W 2 of 10 (90% remaining)", "P 25% done", ""}));
  EXPECT_EQ(host.progress, (std::vector<int>{10, 25, -1}));  // the cleared status line hides the progress
  // Serving is global and would change what later tests see from their workers.
  set_interface_requests_served(false);
}

TEST_F(ProgressFixture, PercentDone) {
  int64_t last = 0;
  progress_percent(1, 3, last, "Done ");
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "Done 33.3% done");
  EXPECT_EQ(host.progress, std::vector<int>{33});
  // With the interval out of the way, only the zero total can keep this call from drawing.
  last = 0;
  progress_percent(1, 0, last, "Done ");  // a zero total does nothing
  EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(ProgressFixture, SingleLevelPlaceholders) {
  ParallelProgress p(200, "Draws ", "", true, true, true, false);
  EXPECT_EQ(p.Format(), "Draws %UD of %UN (%PD%% done)");
  p.Add(0, 150);
  EXPECT_EQ(p.Expand(), "Draws 150 of 200 (75% done)");
  EXPECT_EQ(ParallelProgress(1, "", "", false, false, false, true).Format(), "%PR%% remaining");
}

// %UP1 shows the finished units plus one, at most the size: 150 gives 151, but 200 stays 200. %PD1
// uses finished units only, so 199 gives 99.5.
TEST_F(ProgressFixture, UnitInProgressStopsAtTheSize) {
  struct Case {
    int64_t added;
    const char* want;
  } cases[] = {{150, "151 75"}, {199, "200 99.5"}, {200, "200 100"}};
  for (const Case& c : cases) {
    ParallelProgress p(5, 200, false, "%UP1 %PD1");
    p.Add(1, c.added);
    EXPECT_EQ(p.Expand(), c.want) << c.added;
  }
}

// Ten units fill the inner level of size 10, which returns to 0 and adds 1 to the outer level. The
// overall %UD is still 10. With false as third argument the levels are added, so the total is 5 +
// 10.
TEST_F(ProgressFixture, TwoLevelCarry) {
  ParallelProgress p(5, 10, true, "%UD0/%UN0 %UD1 %UD");
  for (int i = 0; i < 10; ++i) p.Add(1, 1);
  EXPECT_EQ(p.Counter(0), 1);
  EXPECT_EQ(p.Counter(1), 0);
  EXPECT_EQ(p.Expand(), "1/5 0 10");
  ParallelProgress sum(5, 10, false, "%UN");
  EXPECT_EQ(sum.Expand(), "15");
}

// Expansion stops at a placeholder it does not know and keeps the text before it.
TEST_F(ProgressFixture, UnknownPlaceholderEndsTheText) {
  ParallelProgress p(5, 10, true, "done %UD then %XY more");
  EXPECT_EQ(p.Expand(), "done 0 then ");
  ParallelProgress bad(5, 10, true, "a %UD7 b");  // level past the grand total
  EXPECT_EQ(bad.Expand(), "a ");
}

}  // namespace
