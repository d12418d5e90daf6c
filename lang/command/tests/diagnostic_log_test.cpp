// The diagnostic log writer: its time stamps, the line to the session host and the copy in the
// log file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "lang/command/diagnostic_log.h"
#include "lang/command/recording_command_host.h"

namespace {

// The log writer takes a plain function for its folder, and such a function cannot capture a
// fixture member, so the path is kept at namespace scope.
std::string g_folder;
std::string test_folder() { return g_folder; }

class DiagnosticLogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    g_folder = (std::filesystem::temp_directory_path() / ("tabrix_diag_log_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(g_folder);
    std::filesystem::create_directories(g_folder);
    set_diagnostic_log_folder(test_folder);
  }
  void TearDown() override {
    // The callback is withdrawn before the folder is deleted, so no later log line is directed at
    // a path that is gone.
    set_diagnostic_log_folder(nullptr);
    std::filesystem::remove_all(g_folder);
  }
  std::string LogFile() const { return g_folder + "/TabrixLog.out"; }
  // A log file that does not exist reads as empty text.
  std::string LogText() const {
    std::ifstream in(LogFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST(DiagnosticTimeStamp, CtimeTextWithMillisecondsAndYear) {
  // The stamp follows local time, so the zone is fixed to make the expected hours hold on every
  // machine.
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-12-19 14:05:09 and 2027-01-04 09:00:00 UTC (seconds counted independently).
  EXPECT_EQ(diagnostic_time_stamp(1797689109, 7), "Sat Dec 19 14:05:09.7 2026 ");
  // Milliseconds are written without leading zeros: 7 appears as .7 and 250 as .250.
  EXPECT_EQ(diagnostic_time_stamp(1797689109, 250), "Sat Dec 19 14:05:09.250 2026 ");
  // ctime pads a one-digit day with a blank.
  EXPECT_EQ(diagnostic_time_stamp(1799053200, 0), "Mon Jan  4 09:00:00.0 2027 ");
}

TEST_F(DiagnosticLogTest, LinesGoToTheHostAndAreAppendedToTheLog) {
  RecordingCommandHost console;
  write_log_line(console, false, "first");
  write_log_line(console, false, "second");
  EXPECT_EQ(console.text, "first\nsecond\n");
  EXPECT_EQ(LogText(), "first\nsecond\n");
  struct stat st;
  ASSERT_EQ(::stat(LogFile().c_str(), &st), 0);
  // The mask removes the file type bits, leaving read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DiagnosticLogTest, StampedLineStartsWithTheTimeOfDay) {
  RecordingCommandHost console;
  write_log_line(console, true, "stamped");
  const std::string line = console.text;
  // "Www Mmm dd hh:mm:ss.m yyyy stamped\n"
  ASSERT_GT(line.size(), 27u);
  // Weekday, month, day and their blanks fill positions 0 to 10, so the first colon is at 13 and
  // the point before the milliseconds at 19.
  EXPECT_EQ(line[13], ':');
  EXPECT_EQ(line[19], '.');
  // The blank, the seven letters and the line end make nine characters.
  EXPECT_EQ(line.substr(line.size() - 9), " stamped\n");
  EXPECT_EQ(LogText(), line);
}

// A missing folder is not recreated, and the line still reaches the host. Withdrawing the callback
// has the same result.
TEST_F(DiagnosticLogTest, MissingFolderOrNoSettingsLeaveOnlyTheHost) {
  RecordingCommandHost console;
  std::filesystem::remove_all(g_folder);
  write_log_line(console, false, "a");
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
  set_diagnostic_log_folder(nullptr);
  write_log_line(console, false, "b");
  EXPECT_EQ(console.text, "a\nb\n");
}

}  // namespace
