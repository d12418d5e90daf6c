/*
 * Runs the utility commands by name through the dispatcher and checks the state they change:
 * window size, file reader switch, stored settings and captured commands. That state belongs to
 * the process and not to the fixture, so the tests first bring it to a known value. Those that
 * write settings do so in a folder of their own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "core/errors/error_codes.h"
#include "core/settings/tabrix_ini.h"
#include "core/settings/tests/test_settings_folder.h"
#include "lang/command/command_entry.h"
#include "lang/object_commands/tests/object_command_fixture.h"
#include "lang/session_commands/session_command_registration.h"
#include "lang/session_commands/utility_commands.h"
#include "platform/settings/profile_file.h"

namespace {

class UtilityTest : public ObjectCommandFixture {
protected:
  void SetUp() override {
    ObjectCommandFixture::SetUp();
    register_session_commands();
  }
};

TEST_F(UtilityTest, SetSizeTakesOnlySizesFromOneTo5000) {
  ASSERT_EQ(Run("SETSIZE 800 600"), 0);
  EXPECT_EQ(main_window_size().width, 800);
  EXPECT_EQ(main_window_size().height, 600);
  // Three refusals follow: a width below 1, a height above 5000 and a missing height. None may
  // change the 800 by 600 set above, not even the half that is valid.
  Run("SETSIZE 0 600");
  Run("SETSIZE 800 6000");
  Run("SETSIZE 700");
  EXPECT_EQ(main_window_size().width, 800);
  EXPECT_EQ(main_window_size().height, 600);
}

TEST_F(UtilityTest, UseFileBufferSwitches) {
  Run("USEFILEBUFFER(FALSE)");
  EXPECT_FALSE(buffered_file_reader_enabled());
  Run("USEFILEBUFFER");
  EXPECT_TRUE(buffered_file_reader_enabled());
  Run("USEFILEBUFFER(false)");
  EXPECT_FALSE(buffered_file_reader_enabled());
}

TEST_F(UtilityTest, UseLocalWfSaveSwitchesTheStoredSetting) {
  {
    // A settings file of this process's own: tests run in parallel processes.
    TestSettingsFolder settings("tabrix_localsave_test_" + std::to_string(::getpid()));
    settings.UseAsSettings(settings.path());
    tabrix_ini().InitFolders();
    // Starts from off, because the command writes nothing when the setting already has the wanted
    // value, and the first stored() check would then find no entry.
    tabrix_ini().options.useLocalWfSave = 0;
    // Reads the file and not the memory copy; the default of -1 tells a missing entry from a
    // stored 0.
    const auto stored = [] { return ProfileReadInt(tabrix_ini().FilePath(), "Options", "UseLocalWFSave", -1); };
    ASSERT_EQ(Run("USELOCALWFSAVE"), 0) << Message();
    EXPECT_EQ(tabrix_ini().options.useLocalWfSave, 1);
    EXPECT_EQ(stored(), 1);
    ASSERT_EQ(Run("USELOCALWFSAVE(false)"), 0) << Message();
    EXPECT_EQ(tabrix_ini().options.useLocalWfSave, 0);
    EXPECT_EQ(stored(), 0);
  }
  // The temporary settings object has gone out of scope by now, so the folders are worked out
  // again without it.
  tabrix_ini().InitFolders();
}

TEST_F(UtilityTest, CommandCapRecordsWithoutRunning) {
  // The capture list is shared by the process; emptying it makes back() the line of this test.
  clear_command_capture();
  ASSERT_EQ(Run("COMMANDCAP DELETE X \"Keep Case\""), 0);
  ASSERT_FALSE(command_capture().empty());
  // The command word itself is cut off, the rest is put in lower case, and only the quoted part
  // keeps its capitals.
  EXPECT_EQ(command_capture().back(), "delete x \"Keep Case\"");
}

TEST_F(UtilityTest, SmartRefreshTurnsOffWithFalseOrZero) {
  {
    TestSettingsFolder settings("tabrix_smartrefresh_test_" + std::to_string(::getpid()));
    settings.UseAsSettings(settings.path());
    tabrix_ini().InitFolders();
    for (const char* off : {"USESMARTREFRESH(0)", "USESMARTREFRESH(FALSE)"}) {
      // Turned on again in each round, so that both spellings of off have something to change.
      ASSERT_EQ(Run("USESMARTREFRESH"), 0) << Message();
      EXPECT_EQ(tabrix_ini().options.useSmartRefresh, 1);
      ASSERT_EQ(Run(off), 0) << Message();
      EXPECT_EQ(tabrix_ini().options.useSmartRefresh, 0) << off;
    }
  }
  tabrix_ini().InitFolders();
}

// A session command refuses a word it does not take before it does anything: EXIT(now) does not
// end the session, USEFILEBUFFER(off) leaves the reader as it was.
TEST_F(UtilityTest, SessionCommandsRefuseWordsTheyDoNotTake) {
  // The reader is switched on first, so the check after the loop would notice if the refused
  // USEFILEBUFFER(off) had turned it off.
  ASSERT_EQ(Run("USEFILEBUFFER"), 0);
  const char* lines[] = {
      "USEFILEBUFFER(off)", "USELOCALWFSAVE(no)", "USESMARTREFRESH(1)", "SETSIZE(x) 10 10", "GETSIZE(x)",
      "COMMANDCAP(x) y",    "CD(x) .",            "HELP(x) series",     "MODE(x) quiet",    "OPTSET(x) d",
      "OPTSAVE(logins) d",  "CLOUDCACHECLEAR(x) f", "SUPPORTINFO(x)",   "EXIT(now)",
  };
  for (const char* line : lines) {
    EXPECT_EQ(Run(line), kErrUnknownOption) << line;
    EXPECT_NE(Message().find("is an unrecognized option for"), std::string::npos) << line << ": " << Message();
  }
  EXPECT_TRUE(buffered_file_reader_enabled());
}

}  // namespace
