/*
 * Checks how executed commands are recorded: which are captured, echoed, masked, dropped when the
 * store is full, filtered, and written to a file. The first test goes through record_command and
 * works on the capture and the ini setting shared by the whole process, so it empties the one and
 * restores the other before it ends. The remaining tests each use a CaptureStore of their own.
 */
#include "lang/command/command_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/settings/tabrix_ini.h"
#include "lang/command/command_entry.h"
#include "lang/command/execution_handler.h"
#include "lang/command/execution_handler_context.h"
#include "lang/command/recording_command_host.h"

namespace {

// Recorded commands join the session's captured lines; the setting echoes them on the command
// window's output; programs record nothing.
TEST(RecordCommandTest, CapturesAndEchoesUnderTheSetting) {
  RecordingCommandHost session;
  ExecutionContext context{session};
  const int saved = tabrix_ini().commandCapture.addToCommandWindow;
  clear_command_capture();
  struct Case {
    bool inProgram;
    int echo;
    const char* text;
    bool captured;
    const char* echoed;
  } cases[] = {
      {false, 0, "pagedelete", true, ""},
      {false, 1, "pagedelete", true, "pagedelete\n"},
      {true, 1, "pagedelete", false, ""},
      {false, 1, "   ", false, ""},
  };
  for (const Case& c : cases) {
    clear_command_capture();
    // Echoed text piles up in the session, so it is emptied for each case to be compared alone.
    session.text.clear();
    tabrix_ini().commandCapture.addToCommandWindow = c.echo;
    ExecutionHandler handler(context, c.inProgram);
    record_command(handler, c.text);
    EXPECT_EQ(!command_capture().empty(), c.captured) << c.text << " program " << c.inProgram;
    EXPECT_EQ(session.text, c.echoed) << c.text << " echo " << c.echo;
  }
  tabrix_ini().commandCapture.addToCommandWindow = saved;
  clear_command_capture();
}

TEST(CaptureStoreTest, KeepsTheLast150InOrderAndCountsAll) {
  CaptureStore store;
  for (int i = 1; i <= 160; ++i) store.AddCommand("genr x" + std::to_string(i) + " = 1", i % 2 == 0);
  // Count goes on past the limit and gives the lines added, not the lines kept. Of 160 lines the
  // oldest 10 are gone, which makes x11 the first in the list.
  EXPECT_EQ(store.Count(), 160);
  const std::vector<std::string> all = store.ListCommands(false);
  ASSERT_EQ(all.size(), 150u);
  EXPECT_EQ(all.front(), "genr x11 = 1");
  EXPECT_EQ(all.back(), "genr x160 = 1");
  // Even numbers were added with the flag set, and true lists just those: 12, 14 and so on to 160
  // are 75 lines.
  EXPECT_EQ(store.ListCommands(true).size(), 75u);
}

TEST(CaptureStoreTest, MasksPasswordsAndSkipsBlankLines) {
  CaptureStore store;
  store.AddCommand("   ", false);
  store.AddCommand("dbopen(type=odbc, p=secret) mydb", false);
  store.AddCommand("wfopen file.wf1 password=hunter2", false);
  ASSERT_EQ(store.Count(), 2);
  const std::string text = store.Text();
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("*****"), std::string::npos);
}

TEST(CaptureStoreTest, ListsCommandsSinceAChangeTime) {
  CaptureStore store;
  store.AddCommand("a", true, 100);
  store.AddCommand("b", true, 200);
  store.AddCommand("c", true, 0);
  // Only b, at 200, is later than 150; a is at 100 and c carries the time 0.
  EXPECT_EQ(store.ListCommands(true, 150), (std::vector<std::string>{"b"}));
}

TEST(CaptureStoreTest, WritesTheCaptureFileOwnerOnly) {
  // The process id in the folder name keeps test processes that run in parallel out of each
  // other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("tabrix-capture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  CaptureStore store;
  store.AddCommand("smpl @all", false);
  const std::string path = capture_file_path(folder.string());
  ASSERT_TRUE(store.WriteFile(path, nullptr));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "smpl @all\n");
  // The mask leaves just the group read bit, so equality with none means the group cannot read the
  // file.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::group_read, std::filesystem::perms::none);
  std::filesystem::remove_all(folder);
}

}  // namespace
