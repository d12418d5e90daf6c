// The TIC/TOC stopwatches on hand-driven clocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lang/command/command_timer.h"

namespace {

int64_t g_clockMs = 0;
int64_t g_cpuUs = 0;
int64_t fake_clock() { return g_clockMs; }
int64_t fake_cpu() { return g_cpuUs; }

class CommandTimerTest : public ::testing::Test {
protected:
  void SetUp() override { g_clockMs = g_cpuUs = 0; }
  CommandTimer timer{fake_clock, fake_cpu};
  vstring status;
};

TEST_F(CommandTimerTest, BeforeAnyStartReportsNoStartTime) {
  g_clockMs = 5000;
  EXPECT_EQ(timer.Elapsed(status), 0);
  EXPECT_EQ(status.str(), "No Start Time");
  EXPECT_EQ(timer.ElapsedProcess(status), 0);
  EXPECT_EQ(status.str(), "No Start Time");
  // TIC starts only the clock timer: TOC1 still has no start.
  timer.Start();
  EXPECT_EQ(timer.ElapsedProcess(status), 0);
  EXPECT_EQ(status.str(), "No Start Time");
}

TEST_F(CommandTimerTest, TocGivesSecondsSinceTheLastTic) {
  // A start at clock 0 is a real start, not "unset".
  timer.Start();
  g_clockMs = 1250;
  EXPECT_DOUBLE_EQ(timer.Elapsed(status), 1.25);
  EXPECT_EQ(status.str(), "Elapsed time in seconds = 1.25");
  // TOC does not reset; a second TIC does.
  g_clockMs = 3000;
  EXPECT_DOUBLE_EQ(timer.Elapsed(status), 3.0);
  timer.Start();
  g_clockMs = 3001;
  EXPECT_DOUBLE_EQ(timer.Elapsed(status), 0.001);
  EXPECT_EQ(status.str(), "Elapsed time in seconds = 0.001");
}

TEST_F(CommandTimerTest, Toc1GivesProcessAndClockSeconds) {
  g_clockMs = 100;
  g_cpuUs = 2000000;
  timer.StartProcess();
  g_clockMs = 2600;
  g_cpuUs = 2750000;
  EXPECT_DOUBLE_EQ(timer.ElapsedProcess(status), 0.75);
  EXPECT_EQ(status.str(), "Elapsed process time = 0.75, clock time = 2.5");
  // TIC1 leaves the TIC timer alone.
  EXPECT_EQ(timer.Elapsed(status), 0);
}

}  // namespace
