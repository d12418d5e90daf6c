/*
 * Drives the idle loop by hand through its process-wide state: a runner that stores lines stands
 * in for the real one, and the result of each pass tells whether the session is to end.
 */
#include "lang/session_commands/idle_processing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ran;

TEST(IdleProcessing, QueuedProgramRunsOnceAsOneQuotedArgument) {
  ran.clear();
  set_idle_command_runner([](const std::string& line) { ran.push_back(line); });
  queue_program("/tmp/my programs/run me.prg");
  EXPECT_FALSE(run_idle_work());
  EXPECT_FALSE(run_idle_work());
  EXPECT_EQ(ran, (std::vector<std::string>{"RUN \"/tmp/my programs/run me.prg\""}));
  set_idle_command_runner(nullptr);
}

TEST(IdleProcessing, ExitRequestsEndTheSessionUntilCancelled) {
  // An exit request outlives a test, so any earlier one is dropped before the first pass.
  cancel_exit();
  EXPECT_FALSE(run_idle_work());
  EXPECT_TRUE(is_idle());
  note_activity();
  EXPECT_FALSE(is_idle());
  EXPECT_EQ(request_exit(false), 1);
  EXPECT_TRUE(run_idle_work());
  EXPECT_EQ(request_exit(true), 2);
  cancel_exit();
  EXPECT_EQ(exit_request(), 0);
  EXPECT_FALSE(run_idle_work());
}

}  // namespace
