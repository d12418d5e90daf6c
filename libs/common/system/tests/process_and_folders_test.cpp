/*
 * Runs the command line splitter on quoted text, starts real programs such as true, false and
 * sleep, and checks the folder lookup by changing environment variables. Those changes stay in
 * force for the rest of the process.
 */
#include <unistd.h>
#include "libs/common/system/process_and_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tabrix::common {
namespace {

TEST(CommandLine, SplitsWithoutAShell) {
  using v = std::vector<std::string>;
  EXPECT_EQ(split_command_line("prog a  b"), (v{"prog", "a", "b"}));
  EXPECT_EQ(split_command_line("\"my prog\" \"x y\" z"), (v{"my prog", "x y", "z"}));
  // The escaped quotes become part of the argument, and the empty pair at the end still counts as
  // an argument.
  EXPECT_EQ(split_command_line("echo \\\"q\\\" \"\""), (v{"echo", "\"q\"", ""}));
  EXPECT_EQ(split_command_line("a;rm -rf x"), (v{"a;rm", "-rf", "x"}));  // no shell syntax
}

TEST(RunProgram, StartsAndWaits) {
  EXPECT_TRUE(run_program("true", false, true, 2000));
  EXPECT_FALSE(run_program("false", false, true, 2000));
  EXPECT_FALSE(run_program("/no/such/program", false, true, 500));
  EXPECT_TRUE(run_program("sleep 1", false, true, 50));  // still running: started
  const auto marker = std::filesystem::temp_directory_path() / ("tabrix-run-marker-" + std::to_string(::getpid()));
  std::filesystem::remove(marker);
  // The ';' touches the closing quote and joins that argument, so sh gets "exit 0;" as its script,
  // with touch and the path as mere parameters.
  EXPECT_TRUE(run_program("sh -c \"exit 0\"; touch " + marker.string(), false, true, 2000));
  EXPECT_FALSE(std::filesystem::exists(marker));  // the ';' never reached a shell
}

TEST(ShellFolder, XdgFolders) {
  setenv("XDG_CONFIG_HOME", "/tmp/tabrix-xdg-config", 1);
  std::string path;
  ASSERT_TRUE(shell_folder_path(0x1A, path));
  EXPECT_EQ(path, "/tmp/tabrix-xdg-config");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/tmp/tabrix-xdg-home", 1);
  ASSERT_TRUE(shell_folder_path(0x1A, path));
  EXPECT_EQ(path, "/tmp/tabrix-xdg-home/.config");
  ASSERT_TRUE(shell_folder_path(0x05, path));
  // This home folder is never created, so it has no Documents and the home path itself comes back.
  EXPECT_EQ(path, "/tmp/tabrix-xdg-home");
  EXPECT_FALSE(shell_folder_path(0x99, path));
}

}  // namespace
}  // namespace tabrix::common
