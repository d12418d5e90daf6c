// The process port: captured output and exit codes, the start folder, programs that cannot start
// and programs left running.
#include "platform/process/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the words captured and waits for their end.
ChildProcess& run(ChildProcess& child, const std::vector<std::string>& words, const std::string& folder = "") {
  std::string why;
  EXPECT_TRUE(child.Start(words, folder, true, why)) << why;
  for (int i = 0; i < 200 && !child.Wait(50); ++i) {
  }
  return child;
}

TEST(ChildProcess, CapturesOutputAndTheExitCode) {
  const struct {
    const char* script;
    const char* output;
    const char* errors;
    int exitCode;
  } cases[] = {
      {"echo out; echo err >&2", "out\n", "err\n", 0},
      {"printf 'a b'; exit 3", "a b", "", 3},
      {"kill -TERM $$", "", "", 128 + 15},
  };
  for (const auto& c : cases) {
    ChildProcess child;
    run(child, {"/bin/sh", "-c", c.script});
    ASSERT_TRUE(child.Ended()) << c.script;
    EXPECT_EQ(child.Output(), c.output) << c.script;
    EXPECT_EQ(child.Errors(), c.errors) << c.script;
    EXPECT_EQ(child.ExitCode(), c.exitCode) << c.script;
  }
}

TEST(ChildProcess, StartsInTheFolderAndReadsNoInput) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  ChildProcess child;
  run(child, {"/bin/sh", "-c", "pwd; cat"}, folder);
  ASSERT_TRUE(child.Ended());
  EXPECT_EQ(child.Output(), std::filesystem::canonical(folder).string() + "\n");
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhy) {
  ChildProcess child;
  std::string why;
  EXPECT_FALSE(child.Start({"/nonexistent/tabrix-no-such-program"}, "", true, why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(child.Wait(0));  // nothing to wait for
  EXPECT_FALSE(child.Ended());
}

TEST(ChildProcess, AProgramLeftRunningIsNotWaitedFor) {
  std::string why;
  {
    ChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/sleep", "5"}, "", true, why)) << why;
    EXPECT_FALSE(child.Wait(10));
    EXPECT_FALSE(child.Ended());
  }  // left running: reaped when a later program starts
  ChildProcess next;
  run(next, {"/bin/true"});
  EXPECT_TRUE(next.Ended());
  EXPECT_EQ(next.ExitCode(), 0);
}

}  // namespace
