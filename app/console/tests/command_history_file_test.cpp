// The command history between sessions: the last lines, oldest first, secrets masked.
#include "app/console/command_history_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/console/command_editor.h"
#include "app/console/command_history.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own, named by process id, so that two test processes running
// at once do not touch each other's history file.
struct CommandHistoryFileTest : ::testing::Test {
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tabrix-history-" + std::to_string(getpid()));
    // A leftover folder from an earlier process with the same id would pass create_directories
    // unnoticed, and its old file would break the test that expects no file.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Only the name is worked out here; the file itself appears with the first successful write.
    path = command_history_path(folder.string());
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Contents() const {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder;
  std::string path;
};

TEST_F(CommandHistoryFileTest, KeepsTheLastLinesOldestFirst) {
  FixedPopupList history("CMDHISTORY", kCommandHistoryCapacity);
  // Five lines more than the list holds: "= 1" to "= 5" fall out, which is why the file has to
  // start with "= 6".
  for (int i = 1; i <= kCommandHistoryCapacity + 5; ++i) history.Add("= " + std::to_string(i), false);
  std::string why;
  ASSERT_TRUE(write_command_history(history, path, why)) << why;
  const std::vector<std::string> lines = read_command_history(path);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kCommandHistoryCapacity));
  EXPECT_EQ(lines.front(), "= 6");
  EXPECT_EQ(lines.back(), "= " + std::to_string(kCommandHistoryCapacity + 5));
  // The mask drops bits outside the rwx groups, leaving the check that the owner alone can read
  // and write the file.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Read into a new list, the newest is recalled first.
  FixedPopupList again("CMDHISTORY", kCommandHistoryCapacity);
  // Adding in file order makes the last line of the file the most recent entry, so item 0 of the
  // new list must equal lines.back().
  for (const std::string& line : lines) again.Add(line, false);
  ASSERT_NE(again.Older(), nullptr);
  EXPECT_EQ(*again.ItemText(0), lines.back());
}

TEST_F(CommandHistoryFileTest, SecretsAreNotWritten) {
  FixedPopupList history("CMDHISTORY", kCommandHistoryCapacity);
  // Two shapes of secret: one is the argument of a command, the other an option inside a longer
  // line. The raw file text is searched, so a secret left anywhere in it fails the test.
  history.Add("dbpassword hunter2", false);
  history.Add("wfopen(type=odbc) x password=hunter2", false);
  std::string why;
  ASSERT_TRUE(write_command_history(history, path, why)) << why;
  EXPECT_EQ(Contents().find("hunter2"), std::string::npos) << Contents();
}

TEST_F(CommandHistoryFileTest, NoFileNoLines) {
  EXPECT_TRUE(read_command_history(path).empty());
  EXPECT_TRUE(read_command_history("").empty());
  FixedPopupList history("CMDHISTORY", kCommandHistoryCapacity);
  std::string why;
  // Without a folder there is nowhere to write: the call has to fail and say why, while reading in
  // the same situation just gives no lines.
  EXPECT_FALSE(write_command_history(history, command_history_path(""), why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
