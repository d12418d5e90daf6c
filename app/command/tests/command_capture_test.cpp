/*
 * Checks the capture store through its own calls: how many commands it keeps and counts, what it
 * masks or drops, how it filters by flag and time, and what it writes to disk. Each test builds
 * its own store, so none depends on another. The file test works in a folder named after the
 * process id and removes it at the end.
 */
#include "app/command/command_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(CaptureStoreTest, KeepsTheLast150InOrderAndCountsAll) {
  CaptureStore store;
  for (int i = 1; i <= 160; ++i) store.AddCommand("genr x" + std::to_string(i) + " = 1", i % 2 == 0);
  // The count covers all 160 commands while the list holds numbers 11 to 160, of which the 75 even
  // ones carry the flag.
  EXPECT_EQ(store.Count(), 160);
  const std::vector<std::string> all = store.ListCommands(false);
  ASSERT_EQ(all.size(), 150u);
  EXPECT_EQ(all.front(), "genr x11 = 1");
  EXPECT_EQ(all.back(), "genr x160 = 1");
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
  // Only 200 passes the limit of 150; a time of 0 falls below it.
  store.AddCommand("c", true, 0);
  EXPECT_EQ(store.ListCommands(true, 150), (std::vector<std::string>{"b"}));
}

TEST(CaptureStoreTest, WritesTheCaptureFileOwnerOnly) {
  const auto folder = std::filesystem::temp_directory_path() / ("tabrix-capture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  CaptureStore store;
  store.AddCommand("smpl @all", false);
  const std::string path = capture_file_path(folder.string());
  ASSERT_TRUE(store.WriteFile(path, nullptr));
  std::ifstream in(path, std::ios::binary);
  // The stored line ends in CR LF, hence the binary read.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "smpl @all\r\n");
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::group_read, std::filesystem::perms::none);
  std::filesystem::remove_all(folder);
}

}  // namespace
