/*
 * Checks that ConsoleLogStream sends text both to the stream it is given and to a log file in the
 * given folder, where a second stream adds to the log.
 */
#include "app/shell/console_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TEST(ConsoleLogStreamTest, WritesToTheConsoleAndAppendsToTheLog) {
  const auto folder = std::filesystem::temp_directory_path() / ("tabrix-console-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ostringstream console;
  {
    // The inner scope ends this stream before the next one opens the same log.
    ConsoleLogStream out(console, folder.string());
    out << "Usage: tabrix" << '\n';
  }
  {
    ConsoleLogStream out(console, folder.string());
    out << "again\n";
  }
  EXPECT_EQ(console.str(), "Usage: tabrix\nagain\n");
  const std::string log = (folder / "TabrixLog.out").string();
  std::ifstream in(log);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "Usage: tabrix\nagain\n");
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::others_read, std::filesystem::perms::none);
  std::filesystem::remove_all(folder);
  // With its folder gone, the stream must still accept text and must not create the folder again.
  ConsoleLogStream noFolder(console, (folder / "missing").string());
  noFolder << "x";
  noFolder.flush();
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
