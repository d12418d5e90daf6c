// The built tabrix under Ctrl+C, at a terminal and in scripts: a running program stops at its
// next break check with the user break, the workfile stays and the prompt comes back; a
// program-only run ends with a failure status; only a break left untaken for a while ends the
// process. A typed session ends with 0 after errors and keeps its history for the next one.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/session/spawned_tabrix.h"

namespace {

using std::chrono::seconds;

// Marks that it runs, then loops until it is stopped.
constexpr const char* kLoopProgram =
    "shell touch started.flag\n"
    "!i = 0\n"
    "while 1\n"
    "  !i = !i + 1\n"
    "wend\n";

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SessionBreak, ProgramOnlyRunStopsWithAFailure) {
  SpawnedTabrix tabrix("programonly");
  tabrix.WriteFile("loop.prg", kLoopProgram);
  tabrix.StartPiped({"/programonly", "loop.prg"}, "");
  ASSERT_TRUE(tabrix.WaitForFile("started.flag", seconds(60)));
  tabrix.Signal(SIGINT);
  int status = -1;
  ASSERT_TRUE(tabrix.WaitForExit(seconds(30), status)) << "the loop was not stopped";
  EXPECT_EQ(status, 1);
  const std::string errors = tabrix.Errors();
  EXPECT_NE(errors.find("Error: User Break"), std::string::npos) << errors;
  EXPECT_NE(errors.find("of loop.prg"), std::string::npos) << errors;
}

TEST(SessionBreak, PipedCommandsGoOnWithTheWorkfile) {
  SpawnedTabrix tabrix("piped");
  tabrix.WriteFile("loop.prg", kLoopProgram);
  tabrix.StartPiped({}, "wfcreate u 10\nseries x = @trend\nrun loop\n= @sum(x)\n");
  ASSERT_TRUE(tabrix.WaitForFile("started.flag", seconds(60)));
  tabrix.Signal(SIGINT);
  int status = -1;
  ASSERT_TRUE(tabrix.WaitForExit(seconds(30), status)) << "the loop was not stopped";
  EXPECT_EQ(status, 1) << "an error was shown";
  EXPECT_NE(tabrix.Errors().find("Error: User Break"), std::string::npos) << tabrix.Errors();
  EXPECT_NE(tabrix.Output().find("= 45"), std::string::npos) << "the series outlived the break: " << tabrix.Output();
}

TEST(SessionBreak, TerminalPromptComesBackAndTheSessionEndsWell) {
  SpawnedTabrix tabrix("terminal");
  tabrix.WriteFile("loop.prg", kLoopProgram);
  tabrix.StartTerminal({});
  ASSERT_TRUE(tabrix.WaitForOutput("> ", seconds(60))) << tabrix.TerminalOutput();
  tabrix.Type("wfcreate u 10\r");
  tabrix.Type("series x = @trend\r");
  tabrix.Type("run loop\r");
  ASSERT_TRUE(tabrix.WaitForFile("started.flag", seconds(60))) << tabrix.TerminalOutput();
  const size_t before = tabrix.TerminalOutput().size();
  tabrix.Type("\x03");  // Ctrl+C: the terminal sends SIGINT
  ASSERT_TRUE(tabrix.WaitForOutputAfter(before, "User Break", seconds(30))) << tabrix.TerminalOutput();
  const size_t broken = tabrix.TerminalOutput().find("User Break", before);
  ASSERT_TRUE(tabrix.WaitForOutputAfter(broken, "> ", seconds(30))) << tabrix.TerminalOutput();
  tabrix.Type("= @sum(x)\r");
  ASSERT_TRUE(tabrix.WaitForOutputAfter(broken, "= 45", seconds(30))) << tabrix.TerminalOutput();

  // A question is asked at the terminal and the answer taken: No keeps the saved file.
  tabrix.Type("wfsave kept\r");
  ASSERT_TRUE(tabrix.WaitForFile("kept.wf1", seconds(30))) << tabrix.TerminalOutput();
  tabrix.Type("series y = 2\r");
  tabrix.Type("wfsave kept\r");
  ASSERT_TRUE(tabrix.WaitForOutputAfter(broken, "Overwrite? (yes/no) [yes]: ", seconds(30))) << tabrix.TerminalOutput();
  const auto savedSize = std::filesystem::file_size(tabrix.Work() / "kept.wf1");
  tabrix.Type("n\r");
  tabrix.Type("= 7\r");
  ASSERT_TRUE(tabrix.WaitForOutputAfter(broken, "= 7", seconds(30))) << tabrix.TerminalOutput();
  EXPECT_EQ(std::filesystem::file_size(tabrix.Work() / "kept.wf1"), savedSize) << "the answer No was ignored";

  tabrix.Type("nosuchcommand\r");
  ASSERT_TRUE(tabrix.WaitForOutputAfter(broken, "NOSUCHCOMMAND", seconds(30))) << tabrix.TerminalOutput();
  tabrix.Type("exit\r");
  int status = -1;
  ASSERT_TRUE(tabrix.WaitForExit(seconds(30), status)) << tabrix.TerminalOutput();
  EXPECT_EQ(status, 0) << "errors typed at the terminal do not fail the session";

  // The history is kept for the next session, oldest first.
  const std::string history = file_text(tabrix.Settings() / "CommandHistory.txt");
  EXPECT_EQ(history,
            "wfcreate u 10\nseries x = @trend\nrun loop\n= @sum(x)\nwfsave kept\nseries y = 2\nwfsave kept\n= 7\n"
            "nosuchcommand\nexit\n");
}

TEST(SessionBreak, OnlyABreakLeftUntakenEndsTheProcess) {
  SpawnedTabrix tabrix("untaken");
  // SLEEP never looks for a break while it waits.
  tabrix.WriteFile("wait.prg", "shell touch started.flag\nsleep 60000\n");
  tabrix.StartPiped({"/programonly", "wait.prg"}, "");
  ASSERT_TRUE(tabrix.WaitForFile("started.flag", seconds(60)));
  tabrix.Signal(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  tabrix.Signal(SIGINT);  // soon after the first: ignored
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(tabrix.Errors().empty()) << tabrix.Errors();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  tabrix.Signal(SIGINT);  // the first is still untaken after the grace period
  int status = -1;
  ASSERT_TRUE(tabrix.WaitForExit(seconds(30), status));
  EXPECT_EQ(status, 130);
  EXPECT_NE(tabrix.Errors().find("The break was not taken"), std::string::npos) << tabrix.Errors();
}

}  // namespace
